import QtQuick
import QtQuick.Controls
import Corvane

// The bar that shows the message queued in Toast, at the bottom of the window, above every page,
// sheet and dialog (the window puts it in the popup layer). It takes no clicks: whatever lies
// under it stays usable.
Item {
    id: root

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.bottomMargin: Toast.bottomInset
    height: bar.height + 24
    z: 1000000
    // Never a target for the mouse: clicks go to whatever is under the message.
    enabled: false
    visible: bar.opacity > 0

    Rectangle {
        id: bar
        objectName: "toastBar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width - 32, Math.max(280, text.implicitWidth + 32))
        height: Math.max(48, text.implicitHeight + 28)
        y: Toast.showing ? 0 : 24
        opacity: Toast.showing ? 1 : 0
        radius: 4
        color: "#322F35"

        Behavior on opacity { NumberAnimation { duration: 200 } }
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Text {
            id: text
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: Math.min(implicitWidth, root.width - 64)
            text: Toast.message
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: "#F5EFF7"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: Toast.message
        }
    }
}
