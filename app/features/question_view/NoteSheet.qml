import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// "My note": the user's private note on a question. Opens only once the saved note has been
// fetched; a failed fetch opens nothing.
BottomSheet {
    id: sheet

    property string questionId


    function start() { controller.load(); }
    // Not wanted any more (another sheet was asked for while the note was on its way): it does
    // not open, and goes once the fetch has ended.
    property bool _dropped: false
    function drop() {
        _dropped = true;
        if (!controller.pending)
            sheet.destroy();
    }

    NoteSheetController {
        id: controller
        questionId: sheet.questionId
        onLoaded: text => {
            if (sheet._dropped)
                return;
            field.text = text;
            sheet.open();
            field.forceActiveFocus();
            field.cursorPosition = field.length;
        }
        onSaved: sheet.close()
        onPendingChanged: if (!pending && !sheet.opened && !sheet.visible) sheet.destroy()
    }
    onClosed: if (!controller.pending) sheet.destroy()

    ColumnLayout {
        width: sheet.availableWidth
        spacing: 12

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "My note"
            font: Brand.titleLarge
            color: Brand.maroon
            Accessible.role: Accessible.Heading
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            // Up to six lines, then the text scrolls.
            Layout.preferredHeight: Math.min(field.implicitHeight,
                                             6 * fontMetrics.lineSpacing + field.topPadding + field.bottomPadding)
            TextArea {
                id: field
                objectName: "noteField"
                Accessible.name: "My note"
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
                // The field keeps at most maxLength characters.
                onTextChanged: if (length > controller.maxLength) remove(controller.maxLength, length)
                background: Rectangle {
                    radius: Brand.fieldRadius
                    color: Brand.white
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? Brand.maroon : Brand.alpha(Brand.ink, 0.38)
                }
            }
        }
        FontMetrics {
            id: fontMetrics
            font: field.font
        }
        Text {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: -8
            Layout.rightMargin: 12
            objectName: "noteCounter"
            text: field.length + "/" + controller.maxLength
            font.pixelSize: 12
            color: Brand.grey
        }

        BrandButton {
            objectName: "saveNote"
            Layout.fillWidth: true
            text: "Save"
            onClicked: controller.save(field.text)
        }
    }
}
