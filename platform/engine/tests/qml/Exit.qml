import QtQuick

// Ends the app with code 3 as soon as it runs.
Window {
    Component.onCompleted: Qt.exit(3)
}
