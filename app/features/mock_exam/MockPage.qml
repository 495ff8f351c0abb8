import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Mock exams tab: the paper formats of the service session, a running paper to resume, and
// the recent results with their bars. Follows AppState; it makes no service calls of its own
// but the look for a running paper.
ScrollPage {
    id: page

    objectName: "mockPage"
    title: "Mock exams"
    showBack: false
    background: Rectangle { color: Brand.cream }

    MockPageController {
        id: tab
        shown: page.visible
    }

    // The tab shows again (after a paper, or another tab): a paper may have started or ended.
    onVisibleChanged: if (visible) tab.refreshOpenPaper()

    Text {
        objectName: "intro"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        text: tab.intro
        wrapMode: Text.Wrap
        font.pixelSize: 15
        lineHeight: 1.3
        color: Brand.ink
    }

    ActionCard {
        objectName: "resumeCard"
        Layout.fillWidth: true
        visible: tab.hasOpenPaper
        icon: "history"
        title: tab.resumeTitle
        subtitle: tab.resumeSubtitle
        iconBackground: Brand.alpha(Brand.gold, 0.35)
        trailing: BrandButton {
            objectName: "resumeButton"
            kind: "filled"
            text: "Resume"
            onClicked: page.resume()
        }
        onTapped: page.resume()
        Accessible.role: Accessible.Button
        Accessible.name: "Resume " + tab.resumeSubtitle
    }

    function resume() {
        const inputs = tab.resumeInputs();
        if (inputs.resumeId)
            Router.push(Router.MockSession, inputs);
    }

    Repeater {
        model: tab.formats
        ActionCard {
            required property var modelData
            objectName: "format_" + modelData.format.code
            Layout.fillWidth: true
            icon: "timer"
            title: modelData.title
            subtitle: modelData.subtitle
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Accessible.description: modelData.subtitle
            Keys.onReturnPressed: tapped()
            Keys.onSpacePressed: tapped()
            onTapped: Router.push(Router.MockInstructions, {format: modelData.format})
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        visible: tab.recentVisible
        title: "Recent results"
    }

    BrandCard {
        objectName: "barsCard"
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        visible: tab.barsVisible
        padding: 12
        Bars {
            objectName: "recentBars"
            width: parent.width
            chartHeight: 80
            values: tab.barValues
            name: "Recent results"
        }
    }

    Repeater {
        model: tab.recentVisible ? tab.recentRows : []
        Column {
            required property var modelData
            objectName: "recentRow"
            Layout.fillWidth: true
            topPadding: 6
            bottomPadding: 6
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.title + ", " + modelData.subtitle
            Text {
                width: parent.width
                text: modelData.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Brand.ink
            }
            Text {
                width: parent.width
                text: modelData.subtitle
                font.pixelSize: 13
                color: Brand.grey
                wrapMode: Text.Wrap
            }
        }
    }
}
