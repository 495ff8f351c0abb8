// A small app library for the engine's tests: entry points for each way an app can start, and a
// record of what happened to what it keeps.
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <string>
#include <vector>

#include "corvane_app.h"

#define TEST_APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QUrl qml(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(TEST_QML_DIR "/") + QLatin1String(name));
}

// What the app keeps: reports, when the engine lets it go, whether its window was gone by then.
struct Kept {
  QPointer<QWindow> root;
  ~Kept();
};

}  // namespace

TEST_APP_EXPORT std::vector<std::string>& test_app_events() {
  static std::vector<std::string> events;
  return events;
}

Kept::~Kept() {
  test_app_events().push_back(root ? "kept released before the window"
                                   : "kept released after the window");
}

TEST_APP_EXPORT bool corvane_app_main(engine::AppRunner& runner) {
  test_app_events().push_back("started");
  auto kept = std::make_shared<Kept>();
  if (!runner.runApp(qml("Window.qml"), kept)) return false;
  const auto windows = QGuiApplication::topLevelWindows();
  for (QWindow* w : windows)
    if (w->objectName() == u"testRoot") kept->root = w;
  return true;
}

TEST_APP_EXPORT bool item_root(engine::AppRunner& runner) { return runner.runApp(qml("Item.qml")); }
TEST_APP_EXPORT bool exits(engine::AppRunner& runner) { return runner.runApp(qml("Exit.qml")); }
TEST_APP_EXPORT bool broken(engine::AppRunner& runner) { return runner.runApp(qml("Broken.qml")); }
TEST_APP_EXPORT bool refuses(engine::AppRunner&) { return false; }
