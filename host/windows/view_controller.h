#pragma once
// The engine and its view, owned together: destroying the controller shuts the engine down.

#include <windows.h>

#include <optional>

#include "corvane_engine.h"
#include "engine_project.h"

class ViewController {
 public:
  // Creates the engine for `project` and its view of width × height. On failure the text
  // "Failed to create view controller." goes to standard error and there is no engine or view.
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  CorvaneEngineRef engine() const { return corvane_view_controller_engine(_controller); }
  CorvaneViewRef view() const { return corvane_view_controller_view(_controller); }
  HWND nativeWindow() const { return static_cast<HWND>(corvane_view_native_window(view())); }
  void forceRedraw() { corvane_view_controller_force_redraw(_controller); }
  // The engine's answer to a message of the top-level window, when it handled it.
  std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam);

 private:
  CorvaneViewControllerRef _controller = nullptr;
};
