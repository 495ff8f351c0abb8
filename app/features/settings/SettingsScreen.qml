import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Settings: the terms and privacy pages, sign-out, account deletion and the version line.
ScrollPage {
    id: page
    objectName: "settingsScreen"

    title: "Settings"
    maxWidth: 760

    SettingsController { id: ctl }

    ActionCard {
        objectName: "termsCard"
        Layout.fillWidth: true
        Layout.topMargin: 8
        icon: "gavel"
        title: "Terms and disclaimer"
        onTapped: Router.push(Router.Terms)
    }
    ActionCard {
        objectName: "privacyCard"
        Layout.fillWidth: true
        icon: "privacy_tip"
        iconOutlined: true
        title: "Privacy policy"
        onTapped: Router.push(Router.Privacy)
    }
    ActionCard {
        objectName: "signOutCard"
        Layout.fillWidth: true
        icon: "logout"
        title: "Sign out"
        onTapped: ctl.signOut()
    }
    ActionCard {
        objectName: "deleteCard"
        Layout.fillWidth: true
        icon: "delete"
        iconOutlined: true
        title: "Delete account"
        subtitle: "Removes your account and all your data"
        iconBackground: "#FDECEC"
        onTapped: Router.push(Router.AccountDeletion)
    }
    BuildNumber {}
}
