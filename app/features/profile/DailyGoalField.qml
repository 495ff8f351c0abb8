import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// "Daily goal: 30 questions" over a slider from 10 to 150 in steps of 10.
ColumnLayout {
    id: root

    property var editor: null

    Layout.fillWidth: true
    spacing: 0

    Text {
        objectName: "dailyLine"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: root.editor ? root.editor.dailyLine : ""
        font.pixelSize: 15
        font.bold: true
        color: Brand.ink
    }
    Slider {
        id: slider
        objectName: "dailySlider"
        Accessible.name: "Daily goal"
        Layout.fillWidth: true
        from: 10
        to: 150
        stepSize: 10
        snapMode: Slider.SnapAlways
        value: root.editor ? root.editor.sliderValue : 30
        Material.accent: Brand.maroon
        onMoved: root.editor.slide(value)

        // Room above the track for the value bubble, so it never covers the line above.
        topPadding: 40

        // The value above the handle while it is held or has the keyboard's focus.
        Rectangle {
            objectName: "valueBubble"
            parent: slider.handle
            visible: slider.pressed || slider.visualFocus
            width: Math.max(36, bubbleText.implicitWidth + 16)
            height: 28
            radius: 14
            x: (parent.width - width) / 2
            y: -height - 6
            color: Brand.maroon
            Text {
                id: bubbleText
                anchors.centerIn: parent
                text: Math.round(slider.value)
                font.pixelSize: 13
                font.bold: true
                color: Brand.lightGold
            }
        }
        FocusRing {
            parent: slider.handle
            shown: slider.visualFocus
            controlRadius: slider.handle ? slider.handle.width / 2 : 0
        }
    }
}
