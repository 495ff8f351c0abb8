import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Home tab: the day's goal, the streak, the exam countdown, headline figures, revision due,
// the weakest subtopics and the one-tap ways to start studying.
Page {
    id: page
    objectName: "dashboard"

    // Selects another tab of the shell.
    property var onTab: function(index) {}

    background: Rectangle { color: Brand.cream }

    HomeController { id: home }

    Shortcut {
        sequence: StandardKey.Refresh
        enabled: page.visible && Router.depth === 0
        onActivated: home.refresh()
    }

    Flickable {
        id: scroll
        objectName: "dashboardList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(760, scroll.width) - 32
            x: (scroll.width - width) / 2
            y: 16
            spacing: 0

            Item {
                objectName: "banner"
                Layout.fillWidth: true
                Layout.preferredHeight: width / 3
                RoundedImage {
                    anchors.fill: parent
                    source: "qrc:/qt/qml/Corvane/assets/brand/banner.png"
                    radius: 16
                }
            }

            Text {
                objectName: "greeting"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: home.greeting
                font: Brand.headlineSmall
                color: Brand.maroon
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.Heading
            }

            Text {
                objectName: "examLine"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: home.examLine !== ""
                text: home.examLine
                font.pixelSize: 15
                font.bold: true
                color: Brand.rose
                wrapMode: Text.WordWrap
            }

            BrandCard {
                objectName: "goalCard"
                Layout.fillWidth: true
                Layout.topMargin: 16

                ColumnLayout {
                    id: goalColumn
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Icon { name: "flag"; outlined: true; color: Brand.maroon }
                        Text {
                            Layout.fillWidth: true
                            text: "Today's goal"
                            font.pixelSize: 16
                            font.bold: true
                            color: Brand.ink
                        }
                        Pill {
                            objectName: "streakPill"
                            visible: home.streakText !== ""
                            text: home.streakText
                            tint: "#7A1530"
                        }
                    }
                    Meter {
                        objectName: "goalMeter"
                        Layout.fillWidth: true
                        fraction: home.goalFraction
                        label: home.goalLabel
                        trailing: home.goalTrailing
                        color: Brand.maroon
                    }
                }
            }

            StatRow {
                Layout.fillWidth: true
                Layout.topMargin: 12
                StatTile { objectName: "tileDone"; label: "Questions done"; value: home.questionsDone; caption: "each counted once" }
                StatTile { objectName: "tileAccuracy"; label: "Accuracy"; value: home.accuracy }
                StatTile { objectName: "tileCompleted"; label: "Bank completed"; value: home.completion }
            }

            ActionCard {
                objectName: "revisionCard"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: home.due > 0
                icon: "replay"
                iconBackground: "#F7E4E7"
                title: home.dueTitle
                subtitle: "Wrong answers first, then weak topics and flagged questions"
                onTapped: home.study("revision")
            }

            SectionTitle {
                objectName: "weakTitle"
                Layout.fillWidth: true
                visible: home.anyWeak
                title: "Weak topics"
                actionText: "All topics"
                onActionClicked: Router.push(Router.TopicPerformance)
            }
            Repeater {
                model: home.weakIds
                ActionCard {
                    required property string modelData
                    readonly property var card: home.weakCards.find(c => c.id === modelData) || {}
                    objectName: "weak_" + modelData
                    Layout.fillWidth: true
                    icon: "trending_down"
                    iconBackground: "#F7E4E7"
                    title: card.name || ""
                    subtitle: card.subtitle || ""
                    onTapped: home.practiseWeak(modelData)
                }
            }

            SectionTitle { Layout.fillWidth: true; title: "Study" }
            ActionCard {
                objectName: "studyQuick"
                Layout.fillWidth: true
                icon: "bolt"
                title: "Quick 20"
                subtitle: "Twenty questions from across the syllabus"
                onTapped: home.study("quick")
            }
            ActionCard {
                objectName: "studyUnseen"
                Layout.fillWidth: true
                icon: "fiber_new"
                title: "Questions not yet seen"
                subtitle: "Work through the bank without repeats"
                onTapped: home.study("unseen")
            }
            ActionCard {
                objectName: "studyTalmere"
                Layout.fillWidth: true
                icon: "star"
                iconOutlined: true
                title: "TALMERE high yield"
                subtitle: "Themes that come up again and again"
                onTapped: home.study("talmere")
            }
            ActionCard {
                objectName: "studyImages"
                Layout.fillWidth: true
                icon: "image"
                iconOutlined: true
                title: "Image questions"
                subtitle: "Clinical photographs, endoscopy and operative images"
                onTapped: home.study("images")
            }
            ActionCard {
                objectName: "studyCustom"
                Layout.fillWidth: true
                icon: "tune"
                title: "Custom practice"
                subtitle: "Choose topics, filters and length"
                onTapped: Router.push(Router.CustomPractice)
            }
            ActionCard {
                objectName: "studyMock"
                Layout.fillWidth: true
                icon: "timer"
                iconOutlined: true
                title: "Timed mock exam"
                subtitle: "Section 1 single-best-answer format"
                onTapped: page.onTab(2)
            }
            ActionCard {
                objectName: "studyPerformance"
                Layout.fillWidth: true
                icon: "insights"
                iconOutlined: true
                title: "Your performance"
                subtitle: "Accuracy, activity and trends"
                onTapped: Router.push(Router.Performance)
            }
        }
    }

    PullToRefresh {
        flickable: scroll
        refreshing: home.refreshing
        onRefresh: home.refresh()
    }
}
