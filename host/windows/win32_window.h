#pragma once
// The top-level window: creation at the monitor's DPI, the light or dark title bar, and a child
// window (the engine's view) kept filling the client area.

#include <windows.h>

#include <string>

class Win32Window {
 public:
  struct Point {
    unsigned x;
    unsigned y;
  };
  struct Size {
    unsigned width;
    unsigned height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window hidden, at `origin` and `size` in logical pixels scaled to the DPI of the
  // monitor at `origin`. False when it could not be created or `onCreated` refused it.
  bool createWindow(const std::wstring& title, const Point& origin, const Size& size);
  void showWindow();
  void destroyWindow();
  // Makes `child` this window's content: it fills the client area and has the focus.
  void attachContent(HWND child);

  void setQuitOnClose(bool quitOnClose) { _quitOnClose = quitOnClose; }
  HWND handle() const { return _window; }
  RECT clientRect() const;

  // Live window objects in this process.
  static int windowCount();

 protected:
  virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool onCreated();
  virtual void onDestroyed();

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;

  bool _quitOnClose = false;
  HWND _window = nullptr;
  HWND _content = nullptr;
};
