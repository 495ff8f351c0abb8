#pragma once
// The program's window: the engine's view as its content, the native plug-ins registered, shown
// once the engine has drawn its first frame.

#include <memory>

#include "engine_project.h"
#include "view_controller.h"
#include "win32_window.h"

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const EngineProject& project);
  ~HostWindow() override;

 protected:
  LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool onCreated() override;
  void onDestroyed() override;

 private:
  EngineProject _project;
  std::unique_ptr<ViewController> _controller;
};
