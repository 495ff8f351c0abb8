import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// A modal sheet rising from the bottom of the window; tapping outside closes it. Its content is
// padded 16 at the top and sides, and at the bottom 16 plus any on-screen keyboard.
Drawer {
    id: sheet

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    dim: true
    interactive: true
    dragMargin: 0
    // The second press of the double click that opened the sheet lands outside it: that does
    // not close it at once.
    property bool _justOpened: false
    closePolicy: _justOpened ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        _justOpened = true;
        justOpened.restart();
    }
    Timer {
        id: justOpened
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: sheet._justOpened = false
    }
    // The drawer spans the window so that the whole page is dimmed; the sheet itself is at most
    // 640 wide, centred.
    readonly property real sheetWidth: Math.min(width, 640)
    readonly property real _side: (width - sheetWidth) / 2

    width: parent ? parent.width : 640
    topPadding: 16
    leftPadding: _side + 16
    rightPadding: _side + 16
    bottomPadding: 16 + Qt.inputMethod.keyboardRectangle.height / Screen.devicePixelRatio
    Material.elevation: 1

    background: Item {
        // The drawer spans the window: a press beside the sheet is a press outside it.
        MouseArea {
            anchors.fill: parent
            onPressed: mouse => {
                if (mouse.x < sheet._side || mouse.x > sheet._side + sheet.sheetWidth) {
                    if (!sheet._justOpened)
                        sheet.close();
                } else {
                    mouse.accepted = false;
                }
            }
        }
        Rectangle {
            x: sheet._side
            width: sheet.sheetWidth
            height: parent.height
            color: Brand.cream
            radius: 28
            // Only the top corners are rounded.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
            // The drag handle.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: 32
                height: 4
                radius: 2
                color: Brand.alpha(Brand.ink, 0.4)
            }
        }
    }

    Overlay.modal: Rectangle {
        color: Brand.alpha("black", 0.32)
    }
}
