#include "view_controller.h"

#include <cstdio>

ViewController::ViewController(int width, int height, const EngineProject& project) {
  std::vector<const char*> arguments;
  const CorvaneProject description = engineProject(project, arguments);
  if (CorvaneEngineRef engine = corvane_engine_create(&description))
    _controller = corvane_view_controller_create(width, height, engine);
  if (!_controller || !view()) std::fputs("Failed to create view controller.\n", stderr);
}

ViewController::~ViewController() { corvane_view_controller_destroy(_controller); }

std::optional<LRESULT> ViewController::handleTopLevelMessage(HWND window, UINT message,
                                                             WPARAM wparam, LPARAM lparam) {
  intptr_t result = 0;
  if (_controller && corvane_view_controller_handle_top_level_message(_controller, window, message,
                                                                      wparam, lparam, &result))
    return static_cast<LRESULT>(result);
  return std::nullopt;
}
