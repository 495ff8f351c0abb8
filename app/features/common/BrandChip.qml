import QtQuick
import QtQuick.Controls
import Corvane

// A filter chip: gold outline at 60 %; when selected, filled with gold at 35 % and ticked.
AbstractButton {
    id: chip

    checkable: true
    hoverEnabled: true
    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    font.pixelSize: 14
    font.weight: Font.Medium
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: _activate()
    Accessible.onToggleAction: _activate()
    Keys.onReturnPressed: _activate()
    Keys.onEnterPressed: _activate()

    function _activate() {
        if (!enabled)
            return;
        // A chip whose state its page binds is not checkable: toggling would break the binding.
        if (checkable)
            toggle();
        clicked();
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon {
                visible: chip.checked
                name: "check"
                size: 18
                color: Brand.maroon
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: chip.text
                font: chip.font
                color: Brand.ink
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: chip.checked ? Brand.chipFill : "transparent"
        border.width: 1
        border.color: Brand.chipOutline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Brand.maroon
            opacity: chip.down ? 0.12 : chip.hovered ? 0.06 : 0
        }
        FocusRing {
            shown: chip.visualFocus
            controlRadius: parent.radius
        }
    }
}
