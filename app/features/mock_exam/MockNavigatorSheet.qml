import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The question navigator: how many questions are answered and flagged, the legend, and one cell
// per question in paper order. It shows the paper as it stood when it opened (`snapshot`, from
// MockExamController.navigatorSnapshot). A cell emits `picked` with its question's index.
BottomSheet {
    id: sheet
    objectName: "navigatorSheet"

    property var snapshot: ({heading: "", cells: []})

    signal picked(int index)

    // At most three quarters of the window; the grid scrolls beyond that.
    height: Math.min(content.implicitHeight + topPadding + bottomPadding,
                     (parent ? parent.height : 800) * 0.75)

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 12

            Text {
                objectName: "navigatorHeading"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: sheet.snapshot.heading
                font: Brand.titleLarge
                color: Brand.maroon
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Legend {
                objectName: "navigatorLegend"
                Layout.fillWidth: true
                items: [
                    {color: Brand.alpha(Brand.gold, 0.5), text: "Answered"},
                    {color: Brand.white, text: "Not answered", outline: Brand.cardOutline},
                    {color: Brand.rose, text: "Flagged \u2691"}
                ]
            }

            Flow {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 8
                Repeater {
                    model: sheet.snapshot.cells
                    AbstractButton {
                        required property var modelData
                        objectName: "cell" + (modelData.index + 1)
                        width: 46
                        height: 46
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.accessibleName
                        Accessible.onPressAction: sheet.picked(modelData.index)
                        Keys.onReturnPressed: sheet.picked(modelData.index)
                        Keys.onEnterPressed: sheet.picked(modelData.index)
                        onClicked: sheet.picked(modelData.index)
                        background: Rectangle {
                            radius: 10
                            color: modelData.fill
                            border.color: modelData.border
                            border.width: modelData.borderWidth
                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                color: Brand.maroon
                                opacity: parent.parent.down ? 0.12
                                       : parent.parent.hovered || parent.parent.activeFocus ? 0.06 : 0
                            }
                            FocusRing {
                                shown: parent.parent.visualFocus
                                controlRadius: 10
                            }
                        }
                        contentItem: Text {
                            text: modelData.label
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Brand.ink
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
