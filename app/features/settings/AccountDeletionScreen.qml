import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// Deletes the account once the user has typed DELETE.
ScrollPage {
    id: page
    objectName: "accountDeletionScreen"

    readonly property alias controller: ctl
    readonly property color warning: "#C62828"

    title: "Delete account"
    maxWidth: 560

    function pageClosed() { ctl.close() }

    AccountDeletionController {
        id: ctl
        confirmation: confirmField.text
    }

    Icon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 16
        name: "warning_amber"
        size: 64
        color: page.warning
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 12
        horizontalAlignment: Text.AlignHCenter
        text: "This cannot be undone"
        font: Brand.headlineSmall
        color: Brand.maroon
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: ["Your account, profile and goals are deleted.",
                "Every answer, mock result, revision schedule, bookmark and note is deleted."]
        // The bullet hangs: wrapped lines keep the text's indent.
        RowLayout {
            required property string modelData
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 0
            Text {
                Layout.alignment: Qt.AlignTop
                text: "\u2022  "
                font.pixelSize: 15
                font.bold: true
                color: page.warning
            }
            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: modelData
                font.pixelSize: 15
                color: Brand.ink
                wrapMode: Text.WordWrap
            }
        }
    }
    BrandTextField {
        id: confirmField
        objectName: "confirmField"
        Layout.fillWidth: true
        Layout.topMargin: 24
        label: "Type DELETE to confirm"
        inputMethodHints: Qt.ImhNoPredictiveText
    }
    Button {
        id: deleteButton
        objectName: "deleteButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: ctl.deleteText
        enabled: ctl.armed
        onClicked: ctl.deleteAccount()
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        font.capitalization: Font.MixedCase
        font.pixelSize: 14
        font.weight: Font.DemiBold
        topInset: 0
        bottomInset: 0
        implicitHeight: 48
        Material.elevation: 0
        contentItem: Text {
            text: deleteButton.text
            font: deleteButton.font
            color: deleteButton.enabled ? "white" : Brand.alpha(Brand.ink, 0.38)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: Brand.buttonRadius
            color: deleteButton.enabled ? page.warning : Brand.alpha(Brand.ink, 0.12)
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "white"
                opacity: deleteButton.down ? 0.16 : deleteButton.hovered ? 0.08 : 0
            }
            FocusRing {
                shown: deleteButton.visualFocus
                controlRadius: Brand.buttonRadius
            }
        }
    }
}
