import QtQuick
import Corvane

// An indeterminate circular progress indicator with a chosen colour and stroke width.
Item {
    id: root

    property color color: Brand.maroon
    property real strokeWidth: 4
    property bool running: visible

    implicitWidth: 36
    implicitHeight: 36

    SpinnerArc {
        anchors.fill: parent
        color: root.color
        strokeWidth: root.strokeWidth
        running: root.running
    }
}
