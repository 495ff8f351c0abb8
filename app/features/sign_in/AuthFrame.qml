import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The frame of the account pages: a scrolling column at most 460 wide, centred. With `back` a
// plain bar with only the back arrow; without it the brand banner heads the column.
Page {
    id: frame

    property string subtitle: ""
    property bool back: false
    default property alias content: column.data

    background: Rectangle { color: Brand.cream }
    // Made only for a page with a way back (the banner's pages never show it).
    header: Loader {
        active: frame.back
        sourceComponent: AppBar {
            title: ""
            showBack: true
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(460, scroll.width - 48)
            x: (scroll.width - width) / 2
            y: 24
            spacing: 12

            Item {
                visible: !frame.back
                Layout.fillWidth: true
                Layout.preferredHeight: width / 3
                Layout.bottomMargin: 8
                RoundedImage {
                    anchors.fill: parent
                    source: "qrc:/qt/qml/Corvane/assets/brand/banner.png"
                    radius: 16
                }
            }
            Text {
                Layout.fillWidth: true
                text: frame.title
                font: Brand.headlineSmall
                color: Brand.maroon
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.Heading
            }
            Text {
                visible: frame.subtitle !== ""
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                text: frame.subtitle
                font.pixelSize: 15
                lineHeight: 1.2
                color: Brand.ink
                wrapMode: Text.WordWrap
            }
        }
    }
}
