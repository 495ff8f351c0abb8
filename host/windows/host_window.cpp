#include "host_window.h"

#include "host_functions.h"

namespace {

void showWhenDrawn(void* window) { static_cast<HostWindow*>(window)->showWindow(); }

}  // namespace

HostWindow::HostWindow(const EngineProject& project) : _project(project) {}

// The engine goes before this object does, while its window may still send messages here (the
// loop can end on a quit that did not come from closing the window).
HostWindow::~HostWindow() { destroyWindow(); }

bool HostWindow::onCreated() {
  if (!Win32Window::onCreated()) return false;

  const RECT frame = clientRect();
  _controller = std::make_unique<ViewController>(frame.right - frame.left, frame.bottom - frame.top,
                                                 _project);
  if (!_controller->engine() || !_controller->view()) return false;

  registerPlugins(_controller->engine());
  attachContent(_controller->nativeWindow());
  corvane_engine_on_next_frame(_controller->engine(), showWhenDrawn, this);
  _controller->forceRedraw();
  return true;
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
  if (_controller) {
    if (const auto result = _controller->handleTopLevelMessage(window, message, wparam, lparam))
      return *result;
    if (message == WM_FONTCHANGE) corvane_engine_reload_system_fonts(_controller->engine());
  }
  return Win32Window::handleMessage(window, message, wparam, lparam);
}

void HostWindow::onDestroyed() { _controller.reset(); }
