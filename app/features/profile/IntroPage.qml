import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One introduction page of onboarding: a round badge with an icon, a title and a short text.
Flickable {
    id: root

    property string icon
    property string title
    property string body

    // The badge sits at the same height on every page: the block is placed as if it were of
    // one nominal height, and a longer text only grows downwards.
    readonly property real _nominalHeight: 360

    contentWidth: width
    contentHeight: Math.max(height, column.y + column.implicitHeight + 24)
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    clip: true

    ColumnLayout {
        id: column
        width: root.width - 48
        x: 24
        y: Math.max(24, (root.height - root._nominalHeight) / 2)
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            width: 112
            height: 112
            radius: 56
            color: Brand.alpha(Brand.gold, 0.25)
            border.width: 1.4
            border.color: Brand.gold
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 52
                color: Brand.maroon
            }
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: Brand.headlineSmall
            color: Brand.maroon
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.body
            font.pixelSize: 17
            lineHeight: 1.25
            color: Brand.ink
            wrapMode: Text.WordWrap
        }
    }
}
