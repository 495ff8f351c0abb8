import QtQuick
import QtQuick.Controls
import Corvane

// A round 48 × 48 button showing one icon.
AbstractButton {
    id: control

    property string iconName
    property bool outlined: false
    property color color: Brand.maroon
    property real iconSize: 24
    property string tip: ""

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    Accessible.name: tip

    contentItem: Icon {
        name: control.iconName
        outlined: control.outlined
        size: control.iconSize
        color: control.enabled ? control.color : Brand.alpha(control.color, 0.38)
    }
    background: Rectangle {
        radius: width / 2
        color: control.color
        opacity: control.down ? 0.16 : control.hovered ? 0.08 : 0
    }
    ToolTip.visible: tip !== "" && hovered
    ToolTip.text: tip
    ToolTip.delay: 600
}
