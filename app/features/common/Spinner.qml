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
        id: arc
        anchors.fill: parent
        color: root.color
        strokeWidth: root.strokeWidth
        sweep: 90

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
            running: root.running
        }
        SequentialAnimation on sweep {
            loops: Animation.Infinite
            running: root.running
            NumberAnimation { from: 30; to: 270; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 270; to: 30; duration: 700; easing.type: Easing.InOutQuad }
        }
    }
}
