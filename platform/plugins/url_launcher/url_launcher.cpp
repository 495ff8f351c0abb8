#include "url_launcher.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlLauncher, "corvane.url_launcher")

namespace url_launcher {

namespace {

Opener& current() {
  static Opener opener;
  return opener;
}

}  // namespace

void registerUrlLauncher() {
  if (current()) return;
  current() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void setOpener(Opener opener) { current() = std::move(opener); }

bool hasOpener() { return static_cast<bool>(current()); }

bool launch(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty()) {
    qCWarning(lcUrlLauncher) << "not a link:" << url.toString();
    return false;
  }
  // Only web pages and e-mail: links can come from service data, and other schemes (file:,
  // custom handlers) would let that data start local programs.
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
    qCWarning(lcUrlLauncher) << "refused a" << scheme << "link";
    return false;
  }
  if (!current()) {
    qCWarning(lcUrlLauncher) << "no launcher registered";
    return false;
  }
  const bool ok = current()(url);
  if (!ok) qCWarning(lcUrlLauncher) << "could not open" << url.scheme() << "link";
  return ok;
}

}  // namespace url_launcher

void corvane_url_launcher_register(CorvanePluginRegistrarRef registrar) {
  if (!registrar) return;
  url_launcher::registerUrlLauncher();
}
