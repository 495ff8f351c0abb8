import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One answer of a marked paper (a dense row): a green tick, a red cross or a grey "not answered"
// mark, "{n}. {lead-in}" on one line, whose option and which was right, and a chevron.
ItemDelegate {
    id: delegate

    // {index, title, subtitle, mark: "right" | "wrong" | "blank"}.
    property var row: ({})

    signal tapped()

    objectName: "reviewRow" + ((delegate.row.index || 0) + 1)
    // A delegate takes no focus of its own; this row is a button and is reached with Tab.
    focusPolicy: Qt.StrongFocus
    padding: 8
    leftPadding: 4
    rightPadding: 4
    implicitHeight: 56
    Accessible.role: Accessible.Button
    Accessible.name: (delegate.row.title || "") + ", " + (delegate.row.subtitle || "")
    Accessible.onPressAction: delegate.tapped()
    onClicked: delegate.tapped()
    // A button answers Space by itself; Enter opens the row too, as on every control of the app.
    Keys.onReturnPressed: delegate.tapped()
    Keys.onEnterPressed: delegate.tapped()

    background: Rectangle {
        color: Brand.maroon
        opacity: delegate.down ? 0.08 : delegate.hovered || delegate.visualFocus ? 0.04 : 0
        radius: 8
    }
    FocusRing {
        shown: delegate.visualFocus
        controlRadius: 8
    }

    contentItem: RowLayout {
        spacing: 12
        Icon {
            name: delegate.row.mark === "right" ? "check_circle"
                : delegate.row.mark === "wrong" ? "cancel" : "remove_circle"
            outlined: delegate.row.mark === "blank"
            color: delegate.row.mark === "right" ? Brand.green
                 : delegate.row.mark === "wrong" ? Brand.red : Brand.grey
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: delegate.row.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                color: Brand.ink
            }
            Text {
                width: parent.width
                text: delegate.row.subtitle || ""
                font.pixelSize: 13
                color: Brand.grey
                elide: Text.ElideRight
            }
        }
        Icon {
            name: "chevron_right"
            color: Brand.grey
        }
    }
}
