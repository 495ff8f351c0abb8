import QtQuick
import Corvane

// A link inside a sentence: underlined maroon text that Tab reaches, opened by a click, Enter or
// Space, announced as a link, with the focus ring while it has the keyboard's focus.
Text {
    id: link

    signal activated()

    color: Brand.maroon
    font.underline: true
    textFormat: Text.PlainText
    activeFocusOnTab: true
    Keys.onReturnPressed: link.activated()
    Keys.onEnterPressed: link.activated()
    Keys.onSpacePressed: link.activated()

    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: link.activated()

    FocusRing {
        anchors.margins: -3
        shown: link.activeFocus
        controlRadius: 4
    }
    TapHandler {
        onTapped: link.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
