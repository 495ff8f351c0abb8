import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The app's button: "filled" (maroon, light gold text), "outlined" (maroon text, gold outline) or
// "text" (maroon text only). At least 48 × 48, corners of 12, labels as written.
Button {
    id: control

    property string kind: "filled"
    property string iconName: ""
    property bool iconOutlined: false

    readonly property color _fg: !enabled ? Brand.alpha(Brand.ink, 0.38)
                                          : kind === "filled" ? Brand.lightGold : Brand.maroon

    font.capitalization: Font.MixedCase
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.letterSpacing: 0.1
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    padding: 12
    leftPadding: kind === "text" ? 12 : 24
    rightPadding: kind === "text" ? 12 : 24
    implicitWidth: Math.max(Brand.buttonMinSize, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Brand.buttonMinSize, implicitContentHeight + topPadding + bottomPadding)
    Material.elevation: 0
    hoverEnabled: true
    // Qt 6.4 buttons ignore the accessibility Press action unless it is handled.
    // Enter activates a focused button as Space does.
    Keys.onReturnPressed: _activate()
    Keys.onEnterPressed: _activate()
    Accessible.onPressAction: _activate()

    function _activate() {
        if (!enabled)
            return;
        if (checkable)
            toggle();
        clicked();
    }

    contentItem: Item {
        // From the label's natural width, not its laid-out one: a button narrower than its text
        // elides the text instead of drawing it past its edges.
        implicitWidth: (iconLoader.active ? iconLoader.implicitWidth + row.spacing : 0)
                       + label.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            // Made only for a button with an icon: laying out even a hidden one loads the icon font.
            Loader {
                id: iconLoader
                active: control.iconName !== ""
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Icon {
                    name: control.iconName
                    outlined: control.iconOutlined
                    size: 18
                    color: control._fg
                }
            }
            Text {
                id: label
                objectName: "brandButtonLabel"
                width: Math.min(implicitWidth, control.availableWidth
                                - (iconLoader.active ? iconLoader.width + row.spacing : 0))
                text: control.text
                font: control.font
                color: control._fg
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitWidth: Brand.buttonMinSize
        implicitHeight: Brand.buttonMinSize
        radius: Brand.buttonRadius
        color: control.kind !== "filled" ? "transparent"
                                         : control.enabled ? Brand.maroon : Brand.alpha(Brand.ink, 0.12)
        border.width: control.kind === "outlined" ? Brand.buttonOutlineWidth : 0
        border.color: control.enabled ? Brand.gold : Brand.alpha(Brand.ink, 0.12)

        // Hover and press states as a tint of the text colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control._fg
            opacity: control.down ? 0.14 : control.hovered || control.visualFocus ? 0.08 : 0
        }

        FocusRing {
            shown: control.visualFocus
            controlRadius: parent.radius
        }
    }
}
