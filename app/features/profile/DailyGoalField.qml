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
        Layout.fillWidth: true
        from: 10
        to: 150
        stepSize: 10
        snapMode: Slider.SnapAlways
        value: root.editor ? root.editor.sliderValue : 30
        Material.accent: Brand.maroon
        onMoved: root.editor.slide(value)

        // The value label above the handle while it is held.
        ToolTip {
            parent: slider.handle
            visible: slider.pressed || slider.visualFocus
            text: Math.round(slider.value)
            y: -height - 8
            Material.background: Brand.maroon
            Material.foreground: Brand.lightGold
        }
    }
}
