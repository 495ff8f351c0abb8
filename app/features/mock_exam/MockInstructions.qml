import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The rules page shown before a paper of one format starts. "Start the paper" puts the paper in
// its place; the paper starts only then.
ScrollPage {
    id: page

    // A MockFormat.
    property var format: ({})

    objectName: "mockInstructions"
    title: rules.title
    maxWidth: 620
    margin: 20
    background: Rectangle { color: Brand.cream }

    MockInstructionsController {
        id: rules
        format: page.format
    }

    StatRow {
        Layout.fillWidth: true
        StatTile {
            label: "Questions"
            value: rules.questionsText
        }
        StatTile {
            label: "Minutes"
            value: rules.minutesText
        }
        StatTile {
            label: "Per question"
            value: rules.perQuestionText
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        title: "Before you start"
    }

    Repeater {
        model: rules.rules
        RowLayout {
            required property string modelData
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                name: "check_circle"
                size: 18
                color: Brand.gold
            }
            Text {
                objectName: "rule"
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
                font.pixelSize: 15
                lineHeight: 1.4
                color: Brand.ink
            }
        }
    }

    BrandButton {
        objectName: "startButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        kind: "filled"
        iconName: "play_arrow"
        text: "Start the paper"
        onClicked: Router.replace(Router.MockSession, {format: page.format})
    }
}
