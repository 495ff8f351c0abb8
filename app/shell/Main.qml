import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The window: the brand theme, the one page stack (the gate at its root, pages opened through
// the Router on top) and the message bar above everything, sheets and dialogs included.
ApplicationWindow {
    id: window

    width: 1100
    height: 760
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "CORVANE"

    Material.theme: Material.Light
    Material.primary: Brand.maroon
    Material.accent: Brand.maroon
    Material.background: Brand.cream
    Material.foreground: Brand.ink
    color: Brand.cream

    RouterStack {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: Gate {}
        focus: true
        // Reading keys that the page did not use scroll it.
        Keys.onPressed: event => {
            if (scroller.scrollByKey(event, stack.currentItem))
                event.accepted = true;
        }
    }

    KeyboardScroll {
        id: scroller
        window: window
    }

    // With nothing focused (the focused item went with its page) the keys come to the page stack,
    // so that Tab and the reading keys go on working.
    function _keepKeys() {
        if (active && (!activeFocusItem || activeFocusItem === contentItem))
            stack.forceActiveFocus();
    }
    onActiveFocusItemChanged: Qt.callLater(_keepKeys)

    // Named keys rather than the platform's Back: on Windows that includes Backspace, which would
    // close a practice set for a stray key press away from a text field.
    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: Router.depth > 0
        onActivated: Router.back()
    }

    ToastBar {
        parent: Overlay.overlay
    }
}
