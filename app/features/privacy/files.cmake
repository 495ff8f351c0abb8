list(APPEND APP_QML features/privacy/PrivacyScreen.qml)
list(APPEND APP_SOURCES features/privacy/pages.cpp)
