// A probe app for the Linux host's test: it runs in place of the real app, looks at what the host
// did once its window is shown, prints that and ends.
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "corvane_app.h"
#include "deep_link.h"
#include "url_launcher.h"

namespace {

std::atomic<int> gFramesRendered{0};

void report(QQuickWindow* window) {
  std::printf("frames before shown: %d\n", gFramesRendered.load());
  std::printf("size: %dx%d\n", window->width(), window->height());
  std::printf("url launcher: %s\n", url_launcher::hasOpener() ? "registered" : "missing");
  for (const QUrl& link : deep_link::DeepLinks::instance()->take()) {
    const deep_link::AuthLink auth = deep_link::parseAuthLink(link);
    std::printf("link: %s -> %d %s\n", qPrintable(link.toString()), int(auth.kind),
                qPrintable(auth.email));
  }
  std::fflush(stdout);
  QCoreApplication::exit(0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool corvane_app_main(engine::AppRunner& runner) {
  if (!runner.runApp(QUrl::fromLocalFile(QStringLiteral(PROBE_QML)))) return false;
  for (QWindow* w : QGuiApplication::topLevelWindows()) {
    auto* window = qobject_cast<QQuickWindow*>(w);
    if (!window || window->objectName() != u"probe") continue;
    QObject::connect(
        window, &QQuickWindow::afterRendering, window, [] { ++gFramesRendered; },
        Qt::DirectConnection);
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
      if (visible) QTimer::singleShot(0, window, [window] { report(window); });
    });
  }
  return true;
}
