import QtQuick
import QtQuick.Layouts
import Corvane

// Password recovery: first the e-mail, then the code that the service e-mails.
AuthFrame {
    id: page
    objectName: "passwordRecoveryScreen"

    // The sign-in page's e-mail text, trimmed.
    property string email: ""
    // Opened from a recovery link: the code was sent already, so the page starts at the code.
    property bool atCode: false
    readonly property alias controller: ctl

    back: true
    title: "Reset your password"
    subtitle: ctl.subtitle

    PasswordRecoveryController {
        id: ctl
        email: emailField.text
    }
    Component.onCompleted: if (atCode) ctl.showCode()

    BrandTextField {
        id: emailField
        objectName: "emailField"
        visible: !ctl.sent
        Layout.fillWidth: true
        label: "Email"
        text: page.email
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onAccepted: ctl.send()
    }
    BrandButton {
        objectName: "sendButton"
        visible: !ctl.sent
        Layout.fillWidth: true
        text: ctl.sendText
        enabled: !ctl.busy
        onClicked: ctl.send()
    }
    Loader {
        Layout.fillWidth: true
        active: ctl.sent
        visible: active
        sourceComponent: CodeForm {
            id: form
            actions: ctl
        }
    }
}
