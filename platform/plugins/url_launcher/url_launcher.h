#pragma once

#include <QUrl>
#include <functional>

#include "url_launcher_plugin.h"

// The URL launcher plug-in: hands links (web pages, "mailto:") to the desktop's default
// application. The app asks through `url_launcher::launch`; what actually opens links is the
// opener installed by the plug-in's registration (the desktop) or by a test.
namespace url_launcher {

// Opens a URL; true when it was handed on. Failures are the caller's to ignore.
using Opener = std::function<bool(const QUrl&)>;

// Installs the desktop opener (QDesktopServices). Called once at start-up; calling it again, or
// after a test installed its own opener, changes nothing.
CORVANE_URL_LAUNCHER_API void registerUrlLauncher();

// Replaces the opener (tests capture the links this way); an empty opener removes it.
CORVANE_URL_LAUNCHER_API void setOpener(Opener opener);

// True once an opener is installed (by the registration or a test).
CORVANE_URL_LAUNCHER_API bool hasOpener();

// Opens an http, https or mailto `url` through the installed opener. False when none is
// installed, the URL is not valid or of another scheme, or the opener refused it.
CORVANE_URL_LAUNCHER_API bool launch(const QUrl& url);

}  // namespace url_launcher
