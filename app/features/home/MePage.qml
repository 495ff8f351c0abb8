import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Me tab: the account card, then the progress pages and the account pages.
ScrollPage {
    id: page
    objectName: "mePage"
    title: "Me"
    showBack: false

    HomeController { id: home }

    BrandCard {
        id: account
        objectName: "accountCard"
        Layout.fillWidth: true
        padding: 14
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: home.accountName + (home.accountEmail !== "" ? ", " + home.accountEmail : "")
                         + (home.accountGrade !== "" ? ", " + home.accountGrade : "")
        Accessible.onPressAction: Router.push(Router.Profile)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                Router.push(Router.Profile);
                event.accepted = true;
            }
        }
        background: Rectangle {
            color: Brand.white
            radius: Brand.cardRadius
            border.width: account.activeFocus ? 2 : 1
            border.color: account.activeFocus ? Brand.maroon : Brand.cardOutline
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Router.push(Router.Profile)
            }
        }

        RowLayout {
            id: accountRow
            width: parent.width
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                radius: 26
                color: Brand.maroon
                Text {
                    objectName: "avatarLetter"
                    anchors.centerIn: parent
                    text: home.accountLetter
                    font.pixelSize: 22
                    font.bold: true
                    color: Brand.lightGold
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "accountName"
                    Layout.fillWidth: true
                    text: home.accountName
                    font.pixelSize: 17
                    font.bold: true
                    color: Brand.ink
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "accountEmail"
                    Layout.fillWidth: true
                    visible: home.accountEmail !== ""
                    text: home.accountEmail
                    font.pixelSize: 14
                    color: Brand.grey
                    elide: Text.ElideMiddle
                }
                Text {
                    objectName: "accountGrade"
                    Layout.fillWidth: true
                    visible: home.accountGrade !== ""
                    text: home.accountGrade
                    font.pixelSize: 14
                    color: Brand.grey
                    elide: Text.ElideRight
                }
            }
        }
    }

    SectionTitle { Layout.fillWidth: true; title: "Progress" }
    ActionCard {
        objectName: "mePerformance"
        Layout.fillWidth: true
        icon: "insights"
        title: "Performance"
        onTapped: Router.push(Router.Performance)
    }
    ActionCard {
        objectName: "meTopics"
        Layout.fillWidth: true
        icon: "account_tree"
        title: "Performance by topic"
        onTapped: Router.push(Router.TopicPerformance)
    }
    ActionCard {
        objectName: "meIncorrect"
        Layout.fillWidth: true
        icon: "close"
        title: "Incorrect questions"
        onTapped: Router.push(Router.Incorrect)
    }
    ActionCard {
        objectName: "meBookmarks"
        Layout.fillWidth: true
        icon: "bookmark_border"
        title: "Bookmarks"
        trailing: Text {
            objectName: "bookmarkCount"
            text: home.bookmarkCount
            font.pixelSize: 15
            color: Brand.grey
        }
        Accessible.name: "Bookmarks, " + home.bookmarkCount
        onTapped: Router.push(Router.Bookmarks)
    }
    ActionCard {
        objectName: "meSearch"
        Layout.fillWidth: true
        icon: "search"
        title: "Search questions"
        onTapped: Router.push(Router.Search)
    }

    SectionTitle { Layout.fillWidth: true; title: "Account" }
    ActionCard {
        objectName: "meProfile"
        Layout.fillWidth: true
        icon: "person"
        iconOutlined: true
        title: "Profile and goals"
        onTapped: Router.push(Router.Profile)
    }
    ActionCard {
        objectName: "meSettings"
        Layout.fillWidth: true
        icon: "settings"
        title: "Settings"
        onTapped: Router.push(Router.Settings)
    }
    ActionCard {
        objectName: "meHelp"
        Layout.fillWidth: true
        icon: "help_outline"
        title: "Help and support"
        onTapped: Router.push(Router.Help)
    }
}
