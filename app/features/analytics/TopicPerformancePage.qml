import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Completion and accuracy for every topic, in syllabus order or weakest first; each topic opens
// to list its subtopics, each with a one-tap practice set.
Page {
    id: page

    objectName: "topicPerformancePage"
    title: "Performance by topic"

    property TopicPerformanceController controller: TopicPerformanceController {}
    readonly property alias flickable: scroll

    // One half of the two-choice control.
    component Segment: AbstractButton {
        id: segment
        checkable: true
        autoExclusive: true
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitHeight: 40
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: checked
        Accessible.onPressAction: segment.clicked()
        Keys.onReturnPressed: segment.clicked()
        Keys.onEnterPressed: segment.clicked()

        contentItem: Item {
          Row {
            anchors.centerIn: parent
            spacing: 6
            Icon {
                visible: segment.checked
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 18
                color: Brand.maroon
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: segment.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Brand.maroon
            }
          }
        }
        background: Rectangle {
            color: segment.checked ? Brand.chipFill
                                   : segment.hovered ? Brand.alpha(Brand.maroon, 0.04) : "transparent"
            border.width: segment.visualFocus ? 2 : 0
            border.color: Brand.maroon
        }
    }

    // A subtopic: its name, its completion meter (rose when it is weak) and "Practise".
    component SubtopicRow: RowLayout {
        id: subRow
        property var sub: ({})
        spacing: 8

        Column {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 4
            Text {
                width: parent.width
                text: subRow.sub.name || ""
                font.pixelSize: 14
                color: Brand.ink
                wrapMode: Text.WordWrap
            }
            Meter {
                objectName: "subtopicMeter"
                width: parent.width
                fraction: subRow.sub.completion || 0
                trailing: subRow.sub.text || ""
                color: subRow.sub.weak ? Brand.rose : Brand.maroon
            }
        }
        IconButton {
            objectName: "practise_" + (subRow.sub.id || "")
            iconName: "play_circle"
            color: Brand.maroon
            tip: "Practise"
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Practise " + (subRow.sub.name || "")
            onClicked: page.controller.practise(subRow.sub.id)
        }
    }

    // A topic's expandable card: closed, its name and completion; opened, its subtopics too.
    component TopicCard: Rectangle {
        id: card
        property var topic: ({})
        readonly property bool expanded: topic.expanded === true

        implicitHeight: body.implicitHeight
        color: Brand.white
        radius: Brand.cardRadius
        border.width: 1
        border.color: Brand.cardOutline

        Column {
            id: body
            width: parent.width

            AbstractButton {
                id: head
                objectName: "topic_" + (card.topic.id || "")
                width: parent.width
                implicitHeight: headRow.implicitHeight + 24
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: (card.topic.name || "") + ", " + (card.topic.text || "")
                                 + (card.expanded ? ", open" : ", closed")
                Accessible.onPressAction: head.clicked()
                Keys.onReturnPressed: head.clicked()
                Keys.onEnterPressed: head.clicked()
                onClicked: page.controller.toggle(card.topic.id)

                background: Rectangle {
                    radius: Brand.cardRadius
                    color: Brand.maroon
                    opacity: head.pressed ? 0.1 : head.hovered ? 0.04 : 0
                    Rectangle {
                        visible: head.visualFocus
                        anchors.fill: parent
                        radius: Brand.cardRadius
                        color: "transparent"
                        border.width: 2
                        border.color: Brand.maroon
                    }
                }
                contentItem: Item {}

                RowLayout {
                    id: headRow
                    x: 16
                    y: 12
                    width: parent.width - 24
                    spacing: 12
                    Column {
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            width: parent.width
                            text: card.topic.name || ""
                            font.pixelSize: 16
                            font.bold: true
                            color: Brand.maroon
                            wrapMode: Text.WordWrap
                        }
                        Meter {
                            objectName: "topicMeter"
                            width: parent.width
                            color: Brand.maroon
                            fraction: card.topic.completion || 0
                            trailing: card.topic.text || ""
                        }
                    }
                    Icon {
                        name: "expand_more"
                        color: Brand.maroon
                        rotation: card.expanded ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: 150 } }
                    }
                }
            }

            Column {
                visible: card.expanded
                x: 16
                width: parent.width - 24
                bottomPadding: 8
                Repeater {
                    model: card.expanded && card.topic.subtopics ? card.topic.subtopics.length : 0
                    SubtopicRow {
                        required property int index
                        width: parent.width
                        sub: card.topic.subtopics[index]
                    }
                }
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

    Flickable {
        id: scroll
        objectName: "topicList"
        anchors.fill: parent
        visible: page.controller.loaded
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Brand.pageWidth, scroll.width) - 32
            x: (scroll.width - width) / 2
            y: 16
            spacing: 0

            Rectangle {
                objectName: "orderChoice"
                Layout.fillWidth: true
                implicitHeight: 40
                radius: 20
                color: "transparent"
                border.width: 1
                border.color: Brand.gold
                clip: true
                Accessible.role: Accessible.Grouping
                Accessible.name: "Order"

                Row {
                    anchors.fill: parent
                    anchors.margins: 1
                    Segment {
                        objectName: "syllabusOrder"
                        width: parent.width / 2
                        height: parent.height
                        text: "Syllabus order"
                        checked: !page.controller.weakestFirst
                        onClicked: page.controller.weakestFirst = false
                    }
                    Rectangle { width: 1; height: parent.height; color: Brand.gold }
                    Segment {
                        objectName: "weakestFirst"
                        width: parent.width / 2 - 1
                        height: parent.height
                        text: "Weakest first"
                        checked: page.controller.weakestFirst
                        onClicked: page.controller.weakestFirst = true
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Completion counts each question once. Accuracy is over every answer, repeats included. Topics in rose are below 60% with at least five answers."
                font.pixelSize: 12
                color: Brand.grey
                wrapMode: Text.WordWrap
            }

            Repeater {
                model: page.controller.topics.length
                TopicCard {
                    required property int index
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    topic: page.controller.topics[index]
                }
            }
        }
    }
}
