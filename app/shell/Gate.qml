import QtQuick
import QtQuick.Controls
import Corvane

// The root of the page stack: shows the top-level screen that GateController picks. Every other
// page is opened on top of it through the Router. A screen changes only when the route
// changes, so notifications that keep the route (e.g. new figures) leave the home shell and its
// tabs alive.
Page {
    id: gate

    GateController {
        id: controller
        window: gate.Window.window
    }

    Loader {
        id: screen
        objectName: "gateScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (controller.route) {
            case "splash": return splash
            case "error": return errorPage
            case "": return null
            default: return controller.screenUrl.toString() !== "" ? realScreen : placeholder
            }
        }
    }

    Component {
        id: splash
        SplashScreen {}
    }

    // The destination's registered page.
    Component {
        id: realScreen
        Loader {
            source: controller.screenUrl
        }
    }

    // A destination without a registered page (a build without that feature): names it.
    Component {
        id: placeholder
        Page {
            objectName: "placeholder"
            background: Rectangle { color: Brand.cream }
            Label {
                anchors.centerIn: parent
                text: controller.route
                font.pixelSize: 22
                color: Brand.ink
            }
        }
    }

    // Opening the service session failed: the message with "Try again", then "Sign out".
    Component {
        id: errorPage
        Page {
            objectName: "startupError"
            background: Rectangle { color: Brand.cream }
            Column {
                anchors.fill: parent
                ErrorPanel {
                    width: parent.width
                    height: parent.height - signOutButton.height - 16
                    message: controller.errorMessage
                    retry: function() { controller.retry() }
                }
                BrandButton {
                    id: signOutButton
                    objectName: "signOutButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "text"
                    text: "Sign out"
                    onClicked: controller.signOut()
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
