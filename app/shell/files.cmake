# The window, the router, the gate and the home shell.
list(APPEND APP_SOURCES
  shell/router.h shell/router.cpp
  shell/gate_controller.h shell/gate_controller.cpp
  shell/app_start.h shell/app_start.cpp
  shell/pages.cpp)
list(APPEND APP_QML
  shell/Main.qml
  shell/Gate.qml
  shell/HomeShell.qml
  shell/RouterStack.qml
  shell/EmptyTab.qml)
