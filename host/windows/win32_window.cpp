#include "win32_window.h"

#include "corvane_engine.h"
#include "host_functions.h"
#include "resource.h"

namespace {

constexpr const wchar_t kWindowClass[] = L"CORVANE_HOST_WINDOW";

// Touched only on the main thread.
int gWindowCount = 0;
bool gClassRegistered = false;

int scaled(unsigned logical, double scale) { return static_cast<int>(logical * scale); }

}  // namespace

Win32Window::Win32Window() { ++gWindowCount; }

Win32Window::~Win32Window() {
  --gWindowCount;
  destroyWindow();
}

int Win32Window::windowCount() { return gWindowCount; }

bool Win32Window::createWindow(const std::wstring& title, const Point& origin, const Size& size) {
  destroyWindow();

  if (!gClassRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    gClassRegistered = true;
  }

  const POINT at{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  const unsigned dpi = corvane_monitor_dpi(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST));
  const double scale = dpi / 96.0;

  const HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                      scaled(origin.x, scale), scaled(origin.y, scale),
                                      scaled(size.width, scale), scaled(size.height, scale),
                                      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;

  applyTheme(window);
  return onCreated();
}

void Win32Window::showWindow() { ShowWindow(_window, SW_SHOWNORMAL); }

void Win32Window::destroyWindow() {
  onDestroyed();
  if (_window) {
    DestroyWindow(_window);
    _window = nullptr;
  }
  _content = nullptr;  // went with the window
  if (gWindowCount == 0) {
    // The class was registered for this module: unregistered for it too.
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
    gClassRegistered = false;
  }
}

void Win32Window::attachContent(HWND child) {
  _content = child;
  SetParent(child, _window);
  const RECT frame = clientRect();
  MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
             TRUE);
  SetFocus(child);
}

RECT Win32Window::clientRect() const {
  RECT frame{};
  GetClientRect(_window, &frame);
  return frame;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Scaled title bar and borders on systems that have it (per-monitor DPI, first version).
    if (HMODULE user32 = LoadLibraryA("User32.dll")) {
      using EnableFn = BOOL(WINAPI*)(HWND);
      if (auto enable = reinterpret_cast<EnableFn>(
              reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
      FreeLibrary(user32);
    }
    self->_window = window;
  } else if (auto* self =
                 reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return self->handleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      _window = nullptr;
      destroyWindow();
      if (_quitOnClose) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (_content) {
        const RECT frame = clientRect();
        MoveWindow(_content, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (_content) SetFocus(_content);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      applyTheme(window);
      return 0;
  }
  return DefWindowProcW(_window, message, wparam, lparam);
}

bool Win32Window::onCreated() { return true; }

void Win32Window::onDestroyed() {}
