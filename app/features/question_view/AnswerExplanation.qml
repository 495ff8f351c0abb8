import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The explanation card shown once the answer is known: the verdict, the explanation, notes per
// option, learning points, references and the review date. Everything comes from `presenter`.
BrandCard {
    id: card

    required property QuestionPresenter presenter

    padding: 16

    component Heading: Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        font.pixelSize: 15
        font.bold: true
        color: Brand.maroon
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        width: card.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: card.presenter.verdictIcon
                size: 22
                color: card.presenter.verdictColour
            }
            Text {
                objectName: "verdictLine"
                Layout.fillWidth: true
                text: card.presenter.verdictText
                font.pixelSize: 16
                font.bold: true
                color: card.presenter.verdictColour
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "explanation"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.presenter.explanation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.45
            color: Brand.ink
        }

        Heading {
            objectName: "whyHeading"
            visible: card.presenter.noteRows.length > 0
            text: "Why each option"
        }
        // One row per note: the letter, then the note, whose wrapped lines keep their indent.
        Repeater {
            model: card.presenter.noteRows
            RowLayout {
                required property var modelData
                objectName: "noteRow" + modelData.letter
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 22
                    text: modelData.letter
                    font.pixelSize: 14
                    font.weight: Font.ExtraBold
                    lineHeight: 1.35
                    color: modelData.letterColour
                }
                Text {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.35
                    color: Brand.ink
                }
            }
        }

        Rectangle {
            objectName: "learningPoints"
            Layout.fillWidth: true
            visible: card.presenter.learningPoints.length > 0
            radius: 12
            color: Brand.alpha(Brand.meterTrack, 0.6)
            implicitHeight: points.implicitHeight + 24

            ColumnLayout {
                id: points
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Heading {
                    Layout.topMargin: 0
                    text: "Learning points"
                }
                Repeater {
                    model: card.presenter.learningPoints
                    RowLayout {
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 0
                        Text {
                            Layout.alignment: Qt.AlignTop
                            text: "\u2022  "
                            font.pixelSize: 14
                            font.bold: true
                            color: Brand.maroon
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            lineHeight: 1.3
                            color: Brand.ink
                        }
                    }
                }
            }
        }

        Heading {
            visible: card.presenter.references.length > 0
            text: "References"
        }
        Repeater {
            model: card.presenter.references
            Text {
                id: reference
                required property var modelData
                required property int index
                readonly property bool isLink: modelData.link !== ""
                Layout.fillWidth: true
                text: modelData.citation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.underline: isLink
                color: isLink ? Brand.maroon : "#DD000000"
                Accessible.role: isLink ? Accessible.Link : Accessible.StaticText
                Accessible.name: text
                Accessible.focusable: isLink
                Accessible.onPressAction: if (isLink) card.presenter.openReference(index)
                activeFocusOnTab: isLink
                Keys.onReturnPressed: card.presenter.openReference(index)
                Keys.onEnterPressed: card.presenter.openReference(index)
                Keys.onSpacePressed: card.presenter.openReference(index)
                FocusRing {
                    anchors.margins: -3
                    shown: reference.activeFocus
                    controlRadius: 4
                }
                TapHandler {
                    enabled: reference.isLink
                    onTapped: card.presenter.openReference(reference.index)
                }
                HoverHandler {
                    enabled: reference.isLink
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }

        Text {
            objectName: "reviewedLine"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.presenter.reviewedLine
            font.pixelSize: 12
            color: Brand.grey
        }
    }
}
