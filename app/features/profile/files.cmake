# Onboarding, the profile page and their shared goal controls.
list(APPEND APP_SOURCES
  features/profile/pages.cpp
  features/profile/profile_texts.h
  features/profile/goals_rules.h features/profile/goals_rules.cpp
  features/profile/goals_editor.h features/profile/goals_editor.cpp
  features/profile/date_picker_controller.h features/profile/date_picker_controller.cpp
  features/profile/onboarding_controller.h features/profile/onboarding_controller.cpp
  features/profile/profile_controller.h features/profile/profile_controller.cpp)
list(APPEND APP_QML
  features/profile/ExamDateDialog.qml
  features/profile/GradeField.qml
  features/profile/DailyGoalField.qml
  features/profile/IntroPage.qml
  features/profile/OnboardingScreen.qml
  features/profile/ProfileScreen.qml)
