// corvane.exe: the window, the engine embedded in it and the message loop.
#include <objbase.h>
#include <windows.h>

#include <memory>

#include "engine_project.h"
#include "host_functions.h"
#include "host_window.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // A console only when there is one to show it in (the parent's) or someone to read it.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) attachConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  const EngineProject project = EngineProject::inDirectory("data", commandLineArguments());
  auto window = std::make_unique<HostWindow>(project);
  if (!window->createWindow(L"CORVANE", {10, 10}, {1280, 720})) {
    window.reset();
    return 1;
  }
  window->setQuitOnClose(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  window.reset();
  return 0;
}
