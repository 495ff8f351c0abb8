import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The performance overview: totals, accuracy, completion, timing and streak, accuracy by answer
// mode, activity over the last 30 days and 12 weeks, mock scores and the revision card. The
// figures come from AppState's analytics through the controller; the page only lays them out.
Page {
    id: page

    objectName: "performancePage"
    title: "Performance"

    property PerformanceController controller: PerformanceController {}
    // The scrolling list, for tests and pictures.
    readonly property alias flickable: scroll

    // A cell of the mode table: padded 3 at the sides and 8 above and below; the first column
    // aligned left, the others right.
    component ModeCell: Text {
        property bool header: false
        property bool first: false
        Layout.fillWidth: first
        leftPadding: 3
        rightPadding: 3
        topPadding: 8
        bottomPadding: 8
        horizontalAlignment: first ? Text.AlignLeft : Text.AlignRight
        font.pixelSize: header ? 12 : 13
        font.bold: header
        color: header ? Brand.maroon : Brand.ink
    }

    // The table of the three answer modes.
    component ModeTable: BrandCard {
        id: table
        property var rows: []
        padding: 8

        contentItem: GridLayout {
            columns: 5
            columnSpacing: 0
            rowSpacing: 0
            Repeater {
                model: ["", "Answers", "Qs", "Right", "Time"]
                ModeCell {
                    required property string modelData
                    required property int index
                    header: true
                    first: index === 0
                    text: modelData
                }
            }
            Repeater {
                // Five cells per mode row, laid out by the grid.
                model: table.rows.length * 5
                ModeCell {
                    required property int index
                    readonly property var row: table.rows[Math.floor(index / 5)]
                    readonly property int column: index % 5
                    objectName: "mode_" + row.key + "_" + column
                    first: column === 0
                    text: [row.label, row.answers, row.questions, row.right, row.time][column]
                }
            }
        }
    }

    // Answers per period as bars (answered in gold, right in maroon), a key and a caption.
    component ActivityCard: BrandCard {
        id: activityCard
        property var chart: ({})
        property string chartName: ""
        padding: 16

        contentItem: Column {
            spacing: 0
            Bars {
                objectName: "activityBars"
                width: parent.width
                chartHeight: 120
                values: activityCard.chart.values || []
                overlay: activityCard.chart.overlay || null
                labels: activityCard.chart.labels || ({})
                names: activityCard.chart.names || []
                name: activityCard.chartName
            }
            Item { width: 1; height: 8 }
            Legend {
                width: parent.width
                items: [{color: Brand.alpha(Brand.gold, 0.55), text: "Answered"},
                        {color: Brand.maroon, text: "Right"}]
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "activityCaption"
                width: parent.width
                text: activityCard.chart.caption || ""
                font.pixelSize: 13
                color: Brand.grey
                wrapMode: Text.WordWrap
            }
        }
    }

    // How well revision is kept up, and the schedule's counts.
    component RevisionCard: BrandCard {
        id: revisionCard
        property var summary: ({})
        padding: 16

        contentItem: Column {
            spacing: 10
            Meter {
                objectName: "revisionMeter"
                width: parent.width
                color: Brand.rose
                label: "Revision kept up this week"
                fraction: revisionCard.summary.share || 0
                trailing: revisionCard.summary.trailing || ""
            }
            Text {
                objectName: "revisionCaption"
                width: parent.width
                text: revisionCard.summary.caption || ""
                font.pixelSize: 13
                color: Brand.grey
                wrapMode: Text.WordWrap
            }
        }
    }

    header: AppBar { title: page.title }
    background: Rectangle { color: Brand.cream }

    Spinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: !page.controller.loaded
    }

    Shortcut {
        sequences: [StandardKey.Refresh]
        enabled: page.controller.loaded
        onActivated: page.controller.refresh()
    }

    Flickable {
        id: scroll
        objectName: "performanceList"
        anchors.fill: parent
        visible: page.controller.loaded
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        PullToRefresh {
            flickable: scroll
            refreshing: page.controller.refreshing
            onRefresh: page.controller.refresh()
        }

        ColumnLayout {
            id: column
            readonly property var f: page.controller.figures
            width: Math.min(Brand.pageWidth, scroll.width) - 32
            x: (scroll.width - width) / 2
            y: 16
            spacing: 0

            StatRow {
                objectName: "totalsRow"
                Layout.fillWidth: true
                StatTile { label: "Questions attempted"; value: column.f.attempted || ""; caption: "each counted once" }
                StatTile { label: "Accuracy"; value: column.f.accuracy || ""; caption: "all answers" }
                StatTile { label: "First-try accuracy"; value: column.f.firstTry || "" }
            }
            StatRow {
                objectName: "latestRow"
                Layout.fillWidth: true
                Layout.topMargin: 8
                StatTile { label: "Right (latest answer)"; value: column.f.right || ""; valueColor: Brand.green }
                StatTile { label: "Wrong (latest answer)"; value: column.f.wrong || ""; valueColor: Brand.red }
                StatTile { label: "Left blank in mocks"; value: column.f.blanks || ""; valueColor: Brand.grey }
            }
            BrandCard {
                Layout.fillWidth: true
                Layout.topMargin: 8
                contentItem: Meter {
                    objectName: "completionMeter"
                    color: Brand.maroon
                    label: "Question bank completed"
                    fraction: column.f.completion || 0
                    trailing: column.f.completionText || ""
                }
            }
            StatRow {
                objectName: "timingRow"
                Layout.fillWidth: true
                Layout.topMargin: 8
                StatTile { label: "Average time per question"; value: column.f.avgTime || "" }
                StatTile { label: "Current streak"; value: column.f.streak || ""; caption: column.f.longest || "" }
                StatTile { label: "Answers in total"; value: column.f.attempts || ""; caption: "repeats included" }
            }

            SectionTitle { Layout.fillWidth: true; title: "Practice and exam" }
            ModeTable {
                objectName: "modeTable"
                Layout.fillWidth: true
                rows: page.controller.modeRows
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: "Qs: different questions answered. Right: share of answers right. Time: average per question."
                font.pixelSize: 12
                color: Brand.grey
                wrapMode: Text.WordWrap
            }

            SectionTitle { Layout.fillWidth: true; title: "Last 30 days" }
            ActivityCard {
                objectName: "dailyCard"
                Layout.fillWidth: true
                chart: page.controller.daily
                chartName: "Answers per day, last 30 days"
            }

            SectionTitle { Layout.fillWidth: true; title: "Last 12 weeks" }
            ActivityCard {
                objectName: "weeklyCard"
                Layout.fillWidth: true
                chart: page.controller.weekly
                chartName: "Answers per week, last 12 weeks"
            }

            SectionTitle {
                Layout.fillWidth: true
                visible: page.controller.hasMocks
                title: "Mock exam scores"
            }
            BrandCard {
                objectName: "mocksCard"
                Layout.fillWidth: true
                visible: page.controller.hasMocks
                padding: 16
                contentItem: Column {
                    spacing: 8
                    Bars {
                        objectName: "mockBars"
                        width: parent.width
                        chartHeight: 100
                        values: page.controller.mocks.values || []
                        labels: page.controller.mocks.labels || ({})
                        names: page.controller.mocks.names || []
                        name: "Mock exam scores, oldest to newest"
                    }
                    Text {
                        objectName: "mocksCaption"
                        width: parent.width
                        text: page.controller.mocks.caption || ""
                        font.pixelSize: 13
                        color: Brand.grey
                        wrapMode: Text.WordWrap
                    }
                }
            }

            SectionTitle { Layout.fillWidth: true; title: "Revision" }
            RevisionCard {
                objectName: "revisionCard"
                Layout.fillWidth: true
                summary: page.controller.revision
            }

            ActionCard {
                objectName: "byTopicCard"
                Layout.fillWidth: true
                Layout.topMargin: 16
                icon: "account_tree"
                title: "Performance by topic"
                subtitle: "Accuracy and completion for every category and subtopic"
                onTapped: page.openByTopic()
            }
        }
    }

    function openByTopic() {
        Router.push(Router.TopicPerformance);
    }
}
