list(APPEND APP_QML features/legal/HelpScreen.qml features/legal/LegalScreen.qml)
list(APPEND APP_SOURCES features/legal/pages.cpp)
