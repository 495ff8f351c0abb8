import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// An expandable card: the title (semi-bold) with a chevron; tapping it shows or hides the body.
Item {
    id: root

    property string title
    property string body
    property bool expanded: false

    implicitWidth: 320
    implicitHeight: card.height + 8
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: expanded ? body : ""
    Accessible.focusable: true
    Accessible.onPressAction: root.expanded = !root.expanded
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.expanded = !root.expanded;
            event.accepted = true;
        }
    }

    // Outside the card, which clips its content.
    FocusRing {
        anchors.bottomMargin: 4
        shown: root.activeFocus
        controlRadius: Brand.cardRadius
    }

    Rectangle {
        id: card
        width: root.width
        height: column.implicitHeight
        color: Brand.white
        radius: Brand.cardRadius
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Brand.maroon : Brand.cardOutline
        clip: true

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: Math.max(56, header.implicitHeight + 24)

                Rectangle {
                    anchors.fill: parent
                    radius: Brand.cardRadius
                    color: Brand.maroon
                    opacity: tap.pressed ? 0.1 : tap.containsMouse ? 0.04 : 0
                }
                MouseArea {
                    id: tap
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.expanded = !root.expanded
                }
                RowLayout {
                    id: header
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    width: parent.width - 24
                    spacing: 12
                    Text {
                        Layout.fillWidth: true
                        text: root.title
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Brand.ink
                        wrapMode: Text.WordWrap
                    }
                    Icon {
                        name: "expand_more"
                        color: Brand.maroon
                        rotation: root.expanded ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: 150 } }
                    }
                }
            }
            Text {
                visible: root.expanded
                x: 16
                width: parent.width - 32
                bottomPadding: 16
                text: root.body
                font.pixelSize: 15
                lineHeight: 1.3
                color: Brand.ink
                wrapMode: Text.WordWrap
            }
        }
    }
}
