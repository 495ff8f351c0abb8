import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The results of a marked paper, in place of the paper: the score, three tiles, the per-topic
// breakdown, one row per question that opens its review, and "Done" back to the tab.
ScrollPage {
    id: page

    property var format
    property var paper
    property var answers: ({})
    property var result
    property real minutesUsed: 0

    objectName: "mockResults"
    title: "Results"
    background: Rectangle { color: Brand.cream }

    MockResultsController {
        id: results
        format: page.format
        paper: page.paper
        answers: page.answers
        result: page.result
        minutesUsed: page.minutesUsed
    }

    Rectangle {
        objectName: "scoreHeader"
        Layout.fillWidth: true
        implicitHeight: headerColumn.implicitHeight + 40
        radius: 16
        color: Brand.maroon
        Column {
            id: headerColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 4
            Text {
                width: parent.width
                text: results.formatName
                font.pixelSize: 15
                color: Brand.lightGold
                opacity: 0.9
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "scoreText"
                text: results.scoreText
                font.family: Brand.serif
                font.pixelSize: 34
                font.bold: true
                color: Brand.lightGold
            }
            Text {
                objectName: "percentText"
                text: results.percentText
                font.pixelSize: 18
                color: Brand.lightGold
            }
            Text {
                objectName: "minutesText"
                width: parent.width
                text: results.minutesText
                font.pixelSize: 14
                color: Brand.lightGold
                opacity: 0.9
                wrapMode: Text.Wrap
            }
        }
    }

    StatRow {
        Layout.fillWidth: true
        Layout.topMargin: 12
        StatTile {
            label: "Correct"
            value: String(results.correct)
            valueColor: Brand.green
        }
        StatTile {
            label: "Incorrect"
            value: String(results.incorrect)
            valueColor: Brand.red
        }
        StatTile {
            label: "Unanswered"
            value: String(results.unanswered)
            valueColor: Brand.grey
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        title: "By topic"
    }
    Repeater {
        model: results.topics
        Meter {
            required property var modelData
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            label: modelData.label
            trailing: modelData.trailing
            fraction: modelData.value
            color: modelData.colour
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        title: "Review answers"
    }
    Repeater {
        model: results.reviewRows
        MockReviewRow {
            required property var modelData
            Layout.fillWidth: true
            row: modelData
            onTapped: Router.push(Router.MockReview, results.reviewInputs(modelData.index))
        }
    }

    BrandButton {
        objectName: "doneButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        kind: "filled"
        text: "Done"
        onClicked: Router.close()
    }
}
