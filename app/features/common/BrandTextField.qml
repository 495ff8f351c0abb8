import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// A text field: filled white with an outline of corner radius 12. An optional `label` floats
// above the text once the field has focus or content.
TextField {
    id: field

    property string label: ""
    readonly property bool _raised: activeFocus || text.length > 0 || preeditText.length > 0

    font.pixelSize: 16
    color: Brand.ink
    selectionColor: Brand.alpha(Brand.maroon, 0.3)
    selectedTextColor: Brand.ink
    placeholderTextColor: Brand.grey
    leftPadding: 16
    rightPadding: 16
    topPadding: label !== "" ? 24 : 16
    bottomPadding: label !== "" ? 8 : 16
    topInset: 0
    bottomInset: 0
    implicitHeight: 56
    verticalAlignment: TextInput.AlignVCenter
    Material.accent: Brand.maroon
    // Named by its label. Qt 6.4 reports no name for a field whose accessible passwordEdit flag is
    // set; the echo mode alone still makes it a password field for assistive tools (its role), so
    // the flag is cleared whenever the control sets it.
    Accessible.name: label
    Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false
    Component.onCompleted: Accessible.passwordEdit = false

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: Brand.fieldRadius
        color: Brand.white
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Brand.maroon : field.hovered ? Brand.ink : Brand.alpha(Brand.ink, 0.38)

        Text {
            visible: field.label !== ""
            text: field.label
            x: field.leftPadding
            y: field._raised ? 7 : (parent.height - height) / 2
            font.pixelSize: field._raised ? 12 : 16
            color: field.activeFocus ? Brand.maroon : Brand.grey
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
        }
    }
}
