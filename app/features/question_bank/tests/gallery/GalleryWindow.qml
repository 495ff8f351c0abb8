import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// A window like the app's own (the home shell at the root, pages opened through the Router on
// top, the message bar above everything), for pictures of the question bank and revision pages.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    visible: true
    title: "CORVANE question bank gallery"
    Material.theme: Material.Light
    Material.primary: Brand.maroon
    Material.accent: Brand.maroon
    Material.background: Brand.cream
    Material.foreground: Brand.ink
    color: Brand.cream

    function selectTab(index) { shell.select(index); }
    function tabPage(index) { return shell.pageOf(index); }

    RouterStack {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        animated: false
        initialItem: HomeShell { id: shell }
    }

    ToastBar {
        parent: Overlay.overlay
    }
}
