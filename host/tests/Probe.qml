import QtQuick

// The probe app's window: something to draw.
Window {
    objectName: "probe"
    visible: true
    color: "#5c011d"
    Text { anchors.centerIn: parent; text: "CORVANE"; color: "white" }
}
