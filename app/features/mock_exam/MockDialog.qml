import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// A question put to the user over the paper: a title, some lines, a quiet choice and a filled
// one. Dismissing it (Esc, a tap outside) is the quiet choice: `accepted` comes only from the
// filled button.
Dialog {
    id: dialog

    // [{text, emphasis, gapBefore}] or plain texts.
    property var lines: []
    property string rejectText
    property string acceptText

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8
    background: Rectangle {
        color: Brand.cream
        radius: 28
    }

    Overlay.modal: Rectangle {
        color: Brand.alpha("black", 0.32)
    }

    header: Text {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font: Brand.headlineSmall
        color: Brand.maroon
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: ColumnLayout {
        spacing: 6
        Repeater {
            model: dialog.lines
            Text {
                required property var modelData
                readonly property bool emphasis: typeof modelData === "object" && modelData.emphasis === true
                Layout.fillWidth: true
                Layout.topMargin: typeof modelData === "object" && modelData.gapBefore ? 12 : 0
                objectName: "dialogLine"
                text: typeof modelData === "object" ? modelData.text : modelData
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: emphasis
                lineHeight: 1.3
                color: emphasis ? Brand.red : Brand.ink
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            BrandButton {
                objectName: "rejectButton"
                kind: "text"
                text: dialog.rejectText
                onClicked: dialog.reject()
            }
            BrandButton {
                objectName: "acceptButton"
                kind: "filled"
                text: dialog.acceptText
                onClicked: dialog.accept()
            }
        }
    }
}
