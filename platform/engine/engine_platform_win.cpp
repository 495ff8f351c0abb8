#include <io.h>
#include <windows.h>

#include <QQuickWindow>
#include <QString>
#include <QWindow>
#include <cstdio>
#include <iterator>

#include "engine_platform.h"

namespace engine_platform {

std::string programPath() {
  wchar_t buf[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  return QString::fromWCharArray(buf, static_cast<int>(n)).toStdString();
}

std::string programDir() {
  const std::string path = programPath();
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void prepareChildView(QQuickWindow* view) {
  view->setFlags(Qt::FramelessWindowHint);
  // The host makes this window a child of its own (SetParent); give it a child's style first.
  const HWND hwnd = reinterpret_cast<HWND>(view->winId());
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE,
                    (style & ~(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD | WS_CLIPSIBLINGS);
}

bool handleTopLevelMessage(QQuickWindow* view, void* window, unsigned message, uintptr_t, intptr_t,
                           intptr_t*) {
  // Once the view sits in the host's window, Qt is told about that parent so that it places,
  // focuses and exposes the view as a child.
  if (window && !view->parent()) {
    if (QWindow* host = QWindow::fromWinId(reinterpret_cast<WId>(window))) {
      view->setParent(host);
      view->setVisible(true);
    }
  }
  if (message == WM_SIZE && view->parent()) {
    RECT r;
    GetClientRect(static_cast<HWND>(window), &r);
    const qreal ratio = view->devicePixelRatio() > 0 ? view->devicePixelRatio() : 1.0;
    view->setGeometry(0, 0, qRound((r.right - r.left) / ratio), qRound((r.bottom - r.top) / ratio));
  }
  return false;
}

unsigned monitorDpi(void* monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  unsigned dpi = 0;
  if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
    if (auto get = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
      UINT x = 0, y = 0;
      if (monitor && SUCCEEDED(get(static_cast<HMONITOR>(monitor), 0 /* effective */, &x, &y)))
        dpi = x;
    }
    FreeLibrary(shcore);
  }
  if (dpi == 0) {
    // Older systems: the screen's DPI.
    HDC dc = GetDC(nullptr);
    dpi = static_cast<unsigned>(GetDeviceCaps(dc, LOGPIXELSX));
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi : 96;
}

void refreshSystemFonts() {}

void reopenConsoleStreams() {
  // This library may use a C runtime of its own: point its standard streams at the console too.
  if (!GetConsoleWindow()) return;
  FILE* f = nullptr;
  if (_fileno(stdout) < 0 || _get_osfhandle(_fileno(stdout)) < 0)
    freopen_s(&f, "CONOUT$", "w", stdout);
  if (_fileno(stderr) < 0 || _get_osfhandle(_fileno(stderr)) < 0)
    freopen_s(&f, "CONOUT$", "w", stderr);
}

}  // namespace engine_platform
