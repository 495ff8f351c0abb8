import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Corvane

// A bar chart drawn with plain items: one bar per value, side by side, bottom-aligned, the
// tallest value filling the chart (the scale is relative to it). Gold bars at 55 %, with an
// optional maroon inner bar on the same scale; labels in a row 4 px below.
//
//   Bars {
//       values: [12, 0, 34]            // whole numbers, one bar each, left to right
//       overlay: [10, 0, 20]           // optional inner bars, same length as values
//       labels: ({0: "1/3", 2: "3/3"}) // optional bar index → text (an array works too)
//       names: ["1 March: 12 answered", ...] // optional: what each bar announces
//       chartHeight: 120               // height of the bar row; the item adds the label row
//       name: "Answers per day"        // the chart's own accessible name
//   }
//
// The item is as tall as chartHeight plus, when any label is given, 4 px and one line of
// labels; set its width and leave its height alone. The chart is one Tab stop: Left/Right,
// Home/End move between bars; the bar with focus (or under the mouse) shows its name in a
// tooltip, and a screen reader announces it. Without names a bar reads "Bar 2 of 3: 0".
FocusScope {
    id: root

    property var values: []
    property var overlay: null
    property var labels: ({})
    property var names: []
    property real chartHeight: 100
    property string name: ""
    // The bar that takes the focus when the chart does.
    property int current: 0

    readonly property int count: values ? values.length : 0
    readonly property real slotWidth: count > 0 ? width / count : 0
    readonly property var geometry: Charts.layout(values, overlay, width, chartHeight, Screen.devicePixelRatio)
    readonly property var labelTexts: Charts.labelTexts(labels, count)
    readonly property var barNames: Charts.barNames(values, names)

    implicitWidth: 300
    implicitHeight: chartHeight + (labelTexts.length > 0 ? 4 + labelRow.height : 0)
    height: implicitHeight
    activeFocusOnTab: count > 0

    Accessible.role: Accessible.Chart
    Accessible.name: name

    onCountChanged: current = Math.max(0, Math.min(current, count - 1))

    function _move(to) {
        if (count > 0) current = Math.max(0, Math.min(count - 1, to));
    }
    // The focus goes on to the current bar whenever the chart has it.
    function _focusCurrent() {
        const item = bars.itemAt(current);
        if (item && activeFocus && !item.activeFocus) item.forceActiveFocus();
    }
    onActiveFocusChanged: _focusCurrent()
    onCurrentChanged: _focusCurrent()
    Keys.onLeftPressed: _move(current - 1)
    Keys.onRightPressed: _move(current + 1)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home) { _move(0); event.accepted = true; }
        else if (event.key === Qt.Key_End) { _move(count - 1); event.accepted = true; }
    }

    Repeater {
        id: bars
        model: root.count
        Item {
            id: slot
            required property int index
            readonly property var geo: root.geometry[index] || {x: 0, width: 0, height: 0, inner: 0}

            objectName: "bar" + index
            x: index * root.slotWidth
            width: root.slotWidth
            height: root.chartHeight
            focus: index === root.current

            Accessible.role: Accessible.ListItem
            Accessible.name: root.barNames[index] || ""
            Accessible.focusable: true
            Accessible.focused: activeFocus

            Rectangle {
                objectName: "barFill"
                x: slot.geo.x - slot.x
                y: slot.height - height
                width: slot.geo.width
                height: slot.geo.height
                radius: 3
                color: Brand.alpha(Brand.gold, 0.55)
            }
            Rectangle {
                objectName: "barOverlay"
                visible: slot.geo.inner > 0
                x: slot.geo.x - slot.x
                y: slot.height - height
                width: slot.geo.width
                height: slot.geo.inner
                radius: 3
                color: Brand.maroon
            }
            // The keyboard focus ring.
            Rectangle {
                visible: slot.activeFocus
                anchors.fill: parent
                color: "transparent"
                radius: 3
                border.width: 1.5
                border.color: Brand.maroon
            }

            HoverHandler { id: hover }
            TapHandler { onTapped: root.current = slot.index }

            ToolTip.visible: hover.hovered || slot.activeFocus
            ToolTip.text: Accessible.name
            ToolTip.delay: slot.activeFocus ? 0 : 300
        }
    }

    Item {
        id: labelRow
        visible: root.labelTexts.length > 0
        y: root.chartHeight + 4
        width: root.width
        height: 14
        Repeater {
            model: root.labelTexts
            Text {
                required property int index
                required property string modelData
                x: index * root.slotWidth
                width: root.slotWidth
                height: parent.height
                text: modelData
                font.pixelSize: 10
                color: Brand.grey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
        }
    }
}
