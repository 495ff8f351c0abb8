import QtQuick
import QtQuick.Controls
import Corvane

// A white card that is one tappable thing: click, Enter or Space runs `tapped`, Tab reaches it.
// Its children lie inside 16 px of padding.
Rectangle {
    id: card

    property string accessibleName
    default property alias content: inner.data
    property real padding: 16

    signal tapped()

    implicitHeight: inner.childrenRect.height + 2 * padding
    color: Brand.white
    radius: Brand.cardRadius
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? Brand.maroon : Brand.cardOutline
    activeFocusOnTab: true

    Keys.onReturnPressed: card.tapped()
    Keys.onEnterPressed: card.tapped()
    Keys.onSpacePressed: card.tapped()
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.onPressAction: card.tapped()

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Brand.maroon
        opacity: tap.pressed ? 0.1 : tap.containsMouse ? 0.04 : 0
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            card.forceActiveFocus(Qt.MouseFocusReason);
            card.tapped();
        }
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
