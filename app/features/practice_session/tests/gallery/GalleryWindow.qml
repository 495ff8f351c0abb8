import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// A window like the app's own, with an empty root page, for looking at the practice pages.
ApplicationWindow {
    id: window

    width: 1000
    height: 760
    visible: true
    title: "CORVANE practice gallery"
    Material.theme: Material.Light
    Material.primary: Brand.maroon
    Material.accent: Brand.maroon
    Material.background: Brand.cream
    Material.foreground: Brand.ink
    color: Brand.cream

    RouterStack {
        id: stack
        objectName: "stack"
        animated: false
        anchors.fill: parent
        initialItem: Page { background: Rectangle { color: Brand.cream } }
    }

    // Above sheets and dialogs, as in the app's window.
    ToastBar {
        parent: Overlay.overlay
    }
}
