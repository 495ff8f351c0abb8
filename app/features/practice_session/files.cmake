# The practice page and openPractice.
list(APPEND APP_SOURCES
  features/practice_session/pages.cpp
  features/practice_session/practice_rules.h features/practice_session/practice_rules.cpp
  features/practice_session/practice_controller.h features/practice_session/practice_controller.cpp)
list(APPEND APP_QML
  features/practice_session/PracticeSession.qml)
