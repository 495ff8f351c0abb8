import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// Custom practice: which questions, high yield and kind, how many, and from which topics and
// subtopics. Choosing nothing asks for questions from every topic.
RefreshPage {
    id: page
    objectName: "customPracticePage"

    title: "Custom practice"

    CustomPracticeController { id: ctl }

    SectionTitle {
        Layout.fillWidth: true
        title: "Questions"
    }
    FilterChips {
        objectName: "filterChips"
        Layout.fillWidth: true
        selected: ctl.filterKey
        onPicked: key => ctl.filterKey = key
    }
    Flow {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        BrandChip {
            objectName: "talmereChip"
            text: "TALMERE high yield only"
            checkable: false
            checked: ctl.talmere
            onClicked: ctl.talmere = !ctl.talmere
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: checked
        }
        Repeater {
            model: [{ kind: "both", label: "Text and images" },
                    { kind: "images", label: "Images only" },
                    { kind: "text", label: "Text only" }]
            BrandChip {
                required property var modelData
                objectName: "kindChip_" + modelData.kind
                text: modelData.label
                checkable: false
                checked: ctl.kind === modelData.kind
                onClicked: ctl.kind = modelData.kind
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: checked
            }
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        title: "Length"
    }
    // A segmented single choice: the chosen length is filled.
    Rectangle {
        objectName: "lengthSegments"
        Layout.preferredWidth: Math.min(parent.width, 4 * 96)
        Layout.preferredHeight: 44
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: Brand.chipOutline
        Row {
            anchors.fill: parent
            anchors.margins: 3
            Repeater {
                model: ctl.lengths
                AbstractButton {
                    id: segment
                    required property int modelData
                    objectName: "length_" + modelData
                    width: parent.width / ctl.lengths.length
                    height: parent.height
                    checked: ctl.length === modelData
                    hoverEnabled: true
                    text: String(modelData)
                    onClicked: ctl.length = modelData
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: checked
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            Icon {
                                visible: segment.checked
                                name: "check"
                                size: 18
                                color: Brand.maroon
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: segment.text
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: Brand.ink
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: segment.checked ? Brand.chipFill : "transparent"
                        border.width: segment.activeFocus ? 2 : 0
                        border.color: Brand.maroon
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Brand.maroon
                            opacity: segment.down ? 0.12 : segment.hovered ? 0.06 : 0
                        }
                    }
                }
            }
        }
    }

    SectionTitle {
        objectName: "topicsTitle"
        Layout.fillWidth: true
        title: "Topics"
        actionText: ctl.canClear ? "Clear" : ""
        onActionClicked: ctl.clear()
    }
    Label {
        objectName: "chosenLine"
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        text: ctl.chosenLine
        color: Brand.grey
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: ctl.topics
        BrandCard {
            id: card
            required property var modelData
            property bool expanded: false
            readonly property bool chosen: ctl.chosenTopics.indexOf(modelData.id) >= 0
            objectName: "topicCard_" + modelData.id
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            padding: 4

            ColumnLayout {
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    CheckBox {
                        objectName: "topicCheck_" + card.modelData.id
                        Layout.fillWidth: true
                        text: card.modelData.name
                        checked: card.chosen
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        Material.accent: Brand.maroon
                        onClicked: ctl.toggleTopic(card.modelData.id)
                        Keys.onReturnPressed: ctl.toggleTopic(card.modelData.id)
                        Keys.onEnterPressed: ctl.toggleTopic(card.modelData.id)
                        Accessible.name: card.modelData.name
                        Accessible.onPressAction: ctl.toggleTopic(card.modelData.id)
                    }
                    IconButton {
                        objectName: "expand_" + card.modelData.id
                        iconName: "expand_more"
                        rotation: card.expanded ? 180 : 0
                        tip: card.expanded ? "Hide subtopics" : "Show subtopics"
                        onClicked: card.expanded = !card.expanded
                        Accessible.role: Accessible.Button
                        // Heard apart from the tip: one such button stands beside every topic.
                        Accessible.name: tip + " of " + card.modelData.name
                    }
                }
                Repeater {
                    model: card.expanded ? card.modelData.subtopics : []
                    CheckBox {
                        required property var modelData
                        objectName: "subtopicCheck_" + modelData.id
                        Layout.fillWidth: true
                        Layout.leftMargin: 28
                        text: modelData.name
                        padding: 4
                        font.pixelSize: 14
                        checked: ctl.tickedSubtopics.indexOf(modelData.id) >= 0
                        enabled: ctl.lockedSubtopics.indexOf(modelData.id) < 0
                        Material.accent: Brand.maroon
                        onClicked: ctl.toggleSubtopic(modelData.id)
                        Keys.onReturnPressed: ctl.toggleSubtopic(modelData.id)
                        Keys.onEnterPressed: ctl.toggleSubtopic(modelData.id)
                        Accessible.name: modelData.name
                        Accessible.onPressAction: ctl.toggleSubtopic(modelData.id)
                    }
                }
            }
        }
    }

    BrandButton {
        objectName: "startButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        iconName: "play_arrow"
        text: ctl.startLabel
        onClicked: ctl.start()
        Accessible.name: text
    }
}
