import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// One topic: which questions (the filter chips), which subtopics (ticked in the order chosen),
// a set for any subject at once, and the start button.
RefreshPage {
    id: page
    objectName: "categoryPage"

    // Input: the topic's id.
    property string categoryId

    title: ctl.name
    bottomSpace: 72

    CategoryController {
        id: ctl
        categoryId: page.categoryId
    }

    FilterChips {
        objectName: "filterChips"
        Layout.fillWidth: true
        selected: ctl.filterKey
        onPicked: key => ctl.filterKey = key
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 4
        Layout.minimumHeight: 48
        Label {
            objectName: "choiceStatus"
            Layout.fillWidth: true
            text: ctl.status
            color: Brand.grey
            wrapMode: Text.WordWrap
        }
        BrandButton {
            objectName: "clearButton"
            visible: ctl.canClear
            kind: "text"
            text: "Clear"
            onClicked: ctl.clear()
        }
    }

    Repeater {
        model: ctl.subtopics
        BrandCard {
            id: card
            required property var modelData
            objectName: "subtopicCard_" + modelData.id
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            padding: 8
            bottomPadding: 12

            ColumnLayout {
                width: parent.width
                spacing: 4
                CheckBox {
                    objectName: "subtopicCheck_" + card.modelData.id
                    Layout.fillWidth: true
                    text: card.modelData.name
                    checked: ctl.chosen.indexOf(card.modelData.id) >= 0
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    Material.accent: Brand.maroon
                    onClicked: ctl.toggleSubtopic(card.modelData.id)
                    Keys.onReturnPressed: ctl.toggleSubtopic(card.modelData.id)
                    Keys.onEnterPressed: ctl.toggleSubtopic(card.modelData.id)
                    Accessible.name: card.modelData.name
                    Accessible.onPressAction: ctl.toggleSubtopic(card.modelData.id)
                }
                Meter {
                    objectName: "subStat_" + card.modelData.id
                    visible: card.modelData.hasStat
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 8
                    fraction: card.modelData.fraction
                    trailing: card.modelData.trailing
                    color: card.modelData.colour
                }
                Flow {
                    visible: card.modelData.subjects.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.topMargin: 6
                    spacing: 6
                    Repeater {
                        model: card.modelData.subjects
                        BrandChip {
                            required property string modelData
                            objectName: "subjectChip"
                            text: modelData
                            checkable: false
                            implicitHeight: 28
                            font.pixelSize: 13
                            onClicked: ctl.startSubject(card.modelData.id, modelData)
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            Accessible.checkable: false
                        }
                    }
                }
            }
        }
    }

    // The extended floating button, bottom right above the list.
    floating: BrandButton {
        objectName: "startButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        // A long topic name is cut short rather than pushing the label off a narrow window.
        width: Math.min(implicitWidth, parent.width - 32)
        height: 56
        iconName: "play_arrow"
        text: ctl.startLabel
        onClicked: ctl.start()
        Accessible.name: text
    }
}
