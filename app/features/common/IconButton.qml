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
    // Reached with Tab; a click leaves the keyboard focus where it was, so that Enter and Space
    // go on doing what the page or field in focus does (not press this button again).
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: tip
    // A user's own Accessible.onPressAction would run as well as this one: they add none.
    Accessible.onPressAction: _activate()
    // Enter activates a focused button as Space does.
    Keys.onReturnPressed: _activate()
    Keys.onEnterPressed: _activate()

    function _activate() {
        if (!enabled)
            return;
        if (checkable)
            toggle();
        clicked();
    }

    contentItem: Icon {
        name: control.iconName
        outlined: control.outlined
        size: control.iconSize
        color: control.enabled ? control.color : Brand.alpha(control.color, 0.38)
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.color
            opacity: control.down ? 0.16 : control.hovered ? 0.08 : 0
        }
        FocusRing {
            shown: control.visualFocus
            controlRadius: width / 2
        }
    }

    BrandToolTip {
        x: (control.width - width) / 2
        y: control.height + 6
        visible: control.tip !== "" && (control.hovered || control.visualFocus)
        text: control.tip
    }
}
