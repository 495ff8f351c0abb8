import QtQuick
import Corvane

// The pull-to-refresh control of a Flickable: pulling the list down past the threshold and
// letting go runs `refresh`; the spinner shows while `refreshing`. F5 does the same.
Item {
    id: root

    property Flickable flickable
    property bool refreshing: false
    readonly property real threshold: 72
    readonly property real pull: flickable ? Math.max(0, -flickable.contentY - flickable.topMargin) : 0
    signal refresh()

    anchors.horizontalCenter: parent.horizontalCenter
    y: refreshing ? 12 : Math.min(pull, threshold) - 40
    width: 40
    height: 40
    visible: refreshing || pull > 4
    z: 10

    Connections {
        target: root.flickable
        function onDragEnded() {
            if (root.pull >= root.threshold && !root.refreshing) root.refresh();
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Brand.white
        border.color: Brand.cardOutline
        Spinner {
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2.5
            color: Brand.maroon
            running: root.refreshing
            opacity: root.refreshing ? 1 : Math.min(1, root.pull / root.threshold)
        }
    }
}
