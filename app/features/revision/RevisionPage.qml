import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Revision tab: the schedule's counts, "Start revision", the due, incorrect, flagged and
// bookmarked questions, and the weak topics. Pull down to reload the figures.
RefreshPage {
    id: page
    objectName: "revisionPage"

    title: "Revision"
    showBack: false
    canRefresh: true
    refreshing: ctl.refreshing
    onRefreshRequested: ctl.refresh()

    RevisionController { id: ctl }

    StatRow {
        objectName: "revisionStats"
        Layout.fillWidth: true
        StatTile {
            objectName: "dueNowTile"
            label: "Due now"
            value: ctl.dueNow
            valueColor: ctl.dueHighlighted ? Brand.rose : Brand.maroon
        }
        StatTile {
            label: "Revised today"
            value: ctl.revisedToday
        }
        StatTile {
            label: "In your schedule"
            value: ctl.inSchedule
        }
    }

    BrandCard {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Meter {
            objectName: "keptUpMeter"
            width: parent.width
            label: "Kept up this week"
            trailing: ctl.keptUpText
            fraction: ctl.keptUp
            color: Brand.rose
        }
    }

    BrandButton {
        objectName: "startRevisionButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        iconName: "play_arrow"
        text: "Start revision"
        onClicked: ctl.startRevision()
        Accessible.name: text
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Order: questions wrong more than once, then wrong last time, then weak topics, flagged questions, other questions due, and finally questions not yet attempted."
        font.pixelSize: 12
        color: Brand.grey
        wrapMode: Text.WordWrap
    }

    SectionTitle {
        Layout.fillWidth: true
        title: "Focus on"
    }
    ActionCard {
        objectName: "dueCard"
        Layout.fillWidth: true
        icon: "event_available"
        title: "Due for revision"
        subtitle: ctl.dueSubtitle
        onTapped: ctl.openDue()
    }
    ActionCard {
        objectName: "incorrectCard"
        Layout.fillWidth: true
        icon: "close"
        title: "Incorrect questions"
        subtitle: ctl.incorrectSubtitle
        iconBackground: "#F7E4E7"
        onTapped: Router.push(Router.Incorrect)
    }
    ActionCard {
        objectName: "flaggedCard"
        Layout.fillWidth: true
        icon: "flag"
        iconOutlined: true
        title: "Flagged questions"
        subtitle: ctl.flaggedSubtitle
        onTapped: ctl.openFlagged()
    }
    ActionCard {
        objectName: "bookmarksCard"
        Layout.fillWidth: true
        icon: "bookmark_border"
        iconOutlined: true
        title: "Bookmarks"
        subtitle: ctl.bookmarksSubtitle
        onTapped: Router.push(Router.Bookmarks)
    }

    SectionTitle {
        objectName: "weakTitle"
        visible: ctl.showWeak
        Layout.fillWidth: true
        title: "Weak topics"
    }
    Repeater {
        model: ctl.showWeak ? ctl.weakTopics : []
        ActionCard {
            required property var modelData
            objectName: "weakCard_" + modelData.id
            Layout.fillWidth: true
            icon: "trending_down"
            title: modelData.name
            subtitle: modelData.subtitle
            iconBackground: "#F7E4E7"
            onTapped: ctl.openWeak(modelData.id)
        }
    }
}
