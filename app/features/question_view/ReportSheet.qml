import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// "Report a problem": a reason and optional details for the editors. A failed send keeps the
// sheet open as it was, so the user can send again.
BottomSheet {
    id: sheet

    property var question


    function start() { sheet.open(); }

    ReportSheetController {
        id: controller
        question: sheet.question
        onSent: sheet.close()
        onPendingChanged: if (!pending && !sheet.opened && !sheet.visible) sheet.destroy()
    }
    onClosed: if (!controller.pending) sheet.destroy()

    ColumnLayout {
        width: sheet.availableWidth
        spacing: 4

        Text {
            objectName: "reportHeading"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            text: controller.heading
            font: Brand.titleLarge
            color: Brand.maroon
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }

        ButtonGroup { id: reasons }
        Repeater {
            model: controller.reasons
            RadioButton {
                required property var modelData
                Layout.fillWidth: true
                objectName: "reason_" + modelData.key
                text: modelData.label
                checked: controller.reason === modelData.key
                ButtonGroup.group: reasons
                // Dense rows.
                topPadding: 2
                bottomPadding: 2
                topInset: 0
                bottomInset: 0
                implicitHeight: 36
                font.pixelSize: 15
                Material.accent: Brand.maroon
                onToggled: if (checked) controller.reason = modelData.key
                // As a click: a radio button only ever becomes checked.
                Accessible.onPressAction: if (!checked) { checked = true; toggled(); }
                Keys.onReturnPressed: if (!checked) { checked = true; toggled(); }
                Keys.onEnterPressed: if (!checked) { checked = true; toggled(); }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: Math.min(details.implicitHeight,
                                             3 * fontMetrics.lineSpacing + details.topPadding + details.bottomPadding)
            TextArea {
                id: details
                objectName: "reportDetails"
                Accessible.name: "Details (optional)"
                placeholderText: "Details (optional)"
                wrapMode: TextEdit.Wrap
                font.pixelSize: 16
                color: Brand.ink
                placeholderTextColor: Brand.grey
                selectionColor: Brand.alpha(Brand.maroon, 0.3)
                selectedTextColor: Brand.ink
                leftPadding: 16
                rightPadding: 16
                topPadding: 14
                bottomPadding: 14
                Material.accent: Brand.maroon
                // Tab moves on, as in every other field, rather than typing a tab.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                onTextChanged: {
                    if (length > controller.maxLength)
                        remove(controller.maxLength, length);
                    controller.details = text;
                }
                background: Rectangle {
                    radius: Brand.fieldRadius
                    color: Brand.white
                    border.width: details.activeFocus ? 2 : 1
                    border.color: details.activeFocus ? Brand.maroon : Brand.alpha(Brand.ink, 0.38)
                }
            }
        }
        FontMetrics {
            id: fontMetrics
            font: details.font
        }
        Text {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            objectName: "reportCounter"
            text: details.length + "/" + controller.maxLength
            font.pixelSize: 12
            color: Brand.grey
        }

        BrandButton {
            objectName: "sendReport"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Send report"
            onClicked: controller.send()
        }
    }
}
