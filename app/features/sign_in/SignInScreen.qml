import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Sign-in with e-mail and password: the root page while signed out.
AuthFrame {
    id: page
    objectName: "signInScreen"

    readonly property alias controller: ctl

    title: "Sign in"
    subtitle: "TALMERE Part 1 single-best-answer practice. An internet connection is needed: questions are never stored on your device."

    SignInController {
        id: ctl
        email: emailField.text
        password: passwordField.text
        onCodeNeeded: email => Router.push(Router.Code, { email: email })
    }

    // A recovery or sign-up link for an address opens that code page.
    AuthLinks {
        onRecoveryLink: email => Router.push(Router.Recovery, { email: email, atCode: true })
        onSignupLink: email => Router.push(Router.Code, { email: email })
    }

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
        // Enter signs in even while a request runs; only the button waits.
        onAccepted: ctl.signIn()
    }
    BrandButton {
        objectName: "forgotButton"
        Layout.alignment: Qt.AlignRight
        Layout.topMargin: -8
        kind: "text"
        text: "Forgot password?"
        onClicked: Router.push(Router.Recovery, { email: ctl.trimmedEmail })
    }
    BrandButton {
        objectName: "signInButton"
        Layout.fillWidth: true
        text: ctl.signInText
        enabled: !ctl.busy
        onClicked: ctl.signIn()
    }
    BrandButton {
        objectName: "createButton"
        Layout.fillWidth: true
        kind: "outlined"
        text: "Create an account"
        onClicked: Router.push(Router.Register)
    }
    ByContinuing { Layout.topMargin: 8 }
    BuildNumber {}
}
