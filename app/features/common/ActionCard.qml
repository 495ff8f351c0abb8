import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// A card holding one list row: a round avatar with the icon, the title (semi-bold) and an
// optional subtitle, and at the end the trailing item or a chevron. Tapping the row emits
// `tapped`. 8 px of space below the card.
Item {
    id: root

    property string icon
    property bool iconOutlined: false
    property string title
    property string subtitle: ""
    property color iconBackground: Brand.cream
    property Item trailing: null
    property bool tappable: true

    signal tapped()

    implicitWidth: 320
    // A row that does something is a button for the keyboard and for screen readers.
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: subtitle !== "" ? title + ", " + subtitle : title
    Accessible.focusable: tappable
    // A user's own Accessible.onPressAction would run as well as this one: they add none.
    Accessible.onPressAction: if (tappable) root.tapped()
    Keys.onPressed: event => {
        if (!tappable) return;
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.tapped();
            event.accepted = true;
        }
    }
    implicitHeight: card.height + 8

    onTrailingChanged: {
        if (trailing) {
            trailing.parent = trailingSlot;
            trailing.anchors.verticalCenter = trailingSlot.verticalCenter;
            trailing.anchors.right = trailingSlot.right;
        }
    }

    Rectangle {
        id: card
        width: root.width
        height: Math.max(72, row.implicitHeight + 16)
        color: Brand.white
        radius: Brand.cardRadius
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Brand.maroon : Brand.cardOutline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Brand.maroon
            opacity: tap.pressed ? 0.1 : tap.containsMouse ? 0.04 : 0
        }

        MouseArea {
            id: tap
            anchors.fill: parent
            enabled: root.tappable
            hoverEnabled: true
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }

        FocusRing {
            shown: root.activeFocus
            controlRadius: parent.radius
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 16

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: root.iconBackground
                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    outlined: root.iconOutlined
                    color: Brand.maroon
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 2
                Text {
                    width: parent.width
                    text: root.title
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Brand.ink
                    wrapMode: Text.WordWrap
                }
                Text {
                    visible: root.subtitle !== ""
                    width: parent.width
                    text: root.subtitle
                    font.pixelSize: 14
                    color: Brand.grey
                    wrapMode: Text.WordWrap
                }
            }
            Item {
                id: trailingSlot
                Layout.fillHeight: true
                Layout.preferredWidth: root.trailing ? root.trailing.implicitWidth : chevron.width
                Icon {
                    id: chevron
                    visible: !root.trailing
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    color: Brand.grey
                }
            }
        }
    }
}
