#pragma once
// The app's side of the engine. The engine creates the toolkit (QGuiApplication, with the
// project's arguments), loads the app library and, when the host creates the view controller,
// calls the app's entry point with a runner. The app checks its settings, builds its state and
// asks the runner to run its root QML file; the engine then owns the event loop and the view.

#include <QUrl>
#include <memory>

namespace engine {

class AppRunner {
 public:
  // Loads `root` (a Window, or an Item that the engine shows in a view) as the app's view. `keep`
  // is what the app needs while it runs: it is destroyed after the view and its QML engine, and
  // before the toolkit. False when the root could not be created.
  virtual bool runApp(const QUrl& root, std::shared_ptr<void> keep = {}) = 0;

 protected:
  ~AppRunner() = default;
};

// The entry point's type; the default entry point is "corvane_app_main". It returns false when
// the app cannot run.
using AppEntry = bool (*)(AppRunner& runner);

}  // namespace engine
