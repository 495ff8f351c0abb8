/*
 * Linux side of the engine's platform layer: finds the program through /proc/self/exe, leaves
 * child-window setup and window messages alone because the view is the top-level window, reports
 * the primary screen's DPI and makes fontconfig reread its configuration.
 */
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <cmath>

#include "engine_platform.h"

namespace engine_platform {

std::string programPath() {
  char buf[PATH_MAX];
  // One byte is held back so n stays below the buffer size; failure gives the fallback name.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("corvane");
}

std::string programDir() {
  const std::string path = programPath();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void prepareChildView(QQuickWindow*) {}

bool handleTopLevelMessage(QQuickWindow*, void*, unsigned, uintptr_t, intptr_t, intptr_t*) {
  return false;
}

unsigned monitorDpi(void*) {
  // Without a monitor handle: the primary screen, in physical dots per inch.
  const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return 96;
  // Physical DPI: logical 96 at ratio 2 gives 192.
  const double dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
  return dpi > 0 ? static_cast<unsigned>(std::lround(dpi)) : 96;
}

void refreshSystemFonts() { FcInitBringUptoDate(); }

void reopenConsoleStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace engine_platform
