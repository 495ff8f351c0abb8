# Settings and account deletion.
list(APPEND APP_SOURCES
  features/settings/pages.cpp
  features/settings/settings_controller.h features/settings/settings_controller.cpp)
list(APPEND APP_QML
  features/settings/SettingsScreen.qml
  features/settings/AccountDeletionScreen.qml)
