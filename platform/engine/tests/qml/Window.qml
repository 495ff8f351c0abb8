import QtQuick

// The test app's root: a window that shows itself, as an app's root usually does.
Window {
    objectName: "testRoot"
    width: 300
    height: 200
    visible: true
    color: "#5c011d"
    Text { anchors.centerIn: parent; text: "CORVANE"; color: "white" }
}
