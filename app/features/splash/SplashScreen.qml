import QtQuick
import QtQuick.Controls
import Corvane

// Shown while the service session opens: the icon, the name and a spinner on maroon.
Page {
    id: splash

    background: Rectangle { color: Brand.maroon }

    Column {
        anchors.centerIn: parent
        spacing: 0

        RoundedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128
            height: 128
            source: "qrc:/qt/qml/Corvane/assets/brand/icon.png"
            radius: 28
        }
        Item { width: 1; height: 20 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "CORVANE"
            color: Brand.lightGold
            font.family: Brand.serif
            font.pixelSize: 30
            font.bold: true
            font.letterSpacing: 1.5
        }
        Item { width: 1; height: 6 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TALMERE Part 1 · Single best answer"
            color: "white"
            opacity: 0.7
            font.pixelSize: 14
        }
        Item { width: 1; height: 28 }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            color: Brand.lightGold
            strokeWidth: 2.4
        }
    }
}
