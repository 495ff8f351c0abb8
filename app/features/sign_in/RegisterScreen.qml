import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// Account creation; confirmed afterwards with the code the service e-mails.
AuthFrame {
    id: page
    objectName: "registerScreen"

    readonly property alias controller: ctl

    back: true
    title: "Create your account"
    subtitle: "Your progress is kept with your account, so you can pick up where you left off."

    RegisterController {
        id: ctl
        email: emailField.text
        password: passwordField.text
        confirmation: confirmField.text
        accepted: acceptBox.checkState === Qt.Checked
        // The code page takes this page's place, so "back" from it returns to sign-in (the
        // terms or privacy page, opened meanwhile, closes).
        onCodeNeeded: email => Router.replace(Router.Code, { email: email }, page)
        onSignedUp: Router.close()
    }

    ByContinuing {}
    BrandTextField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
        label: "Email"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }
    BrandTextField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        label: "Password"
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    }
    FieldHint { text: "At least 10 characters" }
    BrandTextField {
        id: confirmField
        objectName: "confirmField"
        Layout.fillWidth: true
        label: "Confirm password"
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        onAccepted: ctl.create()
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        CheckBox {
            id: acceptBox
            objectName: "acceptBox"
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: -8
            Material.accent: Brand.maroon
            Accessible.name: "I accept the terms of use and have read the privacy policy"
            Accessible.onPressAction: toggle()
            Accessible.onToggleAction: toggle()
            Keys.onReturnPressed: toggle()
            Keys.onEnterPressed: toggle()
        }
        // The sentence with its two links, each reachable with Tab; wraps by phrase.
        Flow {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Text { text: "I accept the"; font.pixelSize: 14; color: Brand.ink }
            LinkText {
                objectName: "registerTermsLink"
                text: "terms of use"
                font.pixelSize: 14
                onActivated: Router.push(Router.Terms)
            }
            Text { text: "and have read the"; font.pixelSize: 14; color: Brand.ink }
            LinkText {
                objectName: "registerPrivacyLink"
                text: "privacy policy"
                font.pixelSize: 14
                onActivated: Router.push(Router.Privacy)
            }
        }
    }
    BrandButton {
        objectName: "createButton"
        Layout.fillWidth: true
        text: ctl.createText
        enabled: !ctl.busy
        onClicked: ctl.create()
    }
}
