import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The 6-digit code entry. The page supplies `actions` (what verifying and resending do).
ColumnLayout {
    id: root

    property alias actions: form.actions
    readonly property alias controller: form

    Layout.fillWidth: true
    spacing: 12

    CodeFormController {
        id: form
        onCodeChanged: if (codeField.text !== form.code) codeField.text = form.code
    }

    BrandTextField {
        id: codeField
        objectName: "codeField"
        Layout.fillWidth: true
        label: "Code from the email"
        implicitHeight: 72
        horizontalAlignment: TextInput.AlignHCenter
        font.pixelSize: 28
        font.bold: true
        font.letterSpacing: 10
        inputMethodHints: Qt.ImhDigitsOnly
        focus: true
        onTextEdited: form.code = text
        onAccepted: form.verify()
        Component.onCompleted: forceActiveFocus()
    }
    FieldHint { text: "The code works for 10 minutes" }
    BrandButton {
        objectName: "continueButton"
        Layout.fillWidth: true
        text: form.continueText
        enabled: !form.busy
        onClicked: form.verify()
    }
    BrandButton {
        objectName: "resendButton"
        Layout.fillWidth: true
        kind: "outlined"
        text: form.resendText
        enabled: form.canResend
        Accessible.name: "Send a new code"
        onClicked: form.resend()
    }
}
