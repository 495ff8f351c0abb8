import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The bookmarked questions: how many there are, and one set of all of them.
RefreshPage {
    id: page
    objectName: "bookmarksPage"

    title: "Bookmarks"

    BookmarksController { id: ctl }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 32
        spacing: 0
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "bookmarks"
            outlined: true
            size: 64
            color: Brand.gold
        }
        Label {
            objectName: "bookmarksHeading"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: ctl.heading
            font: Brand.titleLarge
            color: Brand.maroon
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: "Tap the bookmark on any question to keep it here. Bookmarks follow your account to every device."
            color: Brand.ink
            wrapMode: Text.WordWrap
        }
        BrandButton {
            objectName: "practiseBookmarksButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            iconName: "play_arrow"
            text: "Practise bookmarks"
            enabled: ctl.canPractise
            onClicked: ctl.practise()
            Accessible.name: text
        }
    }
}
