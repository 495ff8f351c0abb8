# The dashboard (Home tab) and the Me page.
list(APPEND APP_SOURCES
  features/home/home_rules.h features/home/home_rules.cpp
  features/home/home_controller.h features/home/home_controller.cpp)
list(APPEND APP_QML
  features/home/Dashboard.qml
  features/home/MePage.qml
  features/home/PullToRefresh.qml)
