# The performance pages and the chart views Bars and Legend (shared with the mock pages).
list(APPEND APP_SOURCES
  features/analytics/chart_rules.h features/analytics/chart_rules.cpp
  features/analytics/analytics_rules.h features/analytics/analytics_rules.cpp
  features/analytics/performance_controller.h features/analytics/performance_controller.cpp
  features/analytics/pages.cpp)
list(APPEND APP_QML
  features/analytics/Bars.qml
  features/analytics/Legend.qml
  features/analytics/PerformancePage.qml
  features/analytics/TopicPerformancePage.qml)
