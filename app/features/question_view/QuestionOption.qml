import QtQuick
import QtQuick.Layouts
import Corvane

// One option row: a letter badge and the option text, coloured by its state (the colours come
// from QuestionPresenter). Tappable only while the screen lets the user choose. A plain item
// rather than a control: controls announce their own role, and a read-only row must never be
// announced as a button.
Item {
    id: row

    // One entry of QuestionPresenter.options.
    property var option: ({})
    property bool tappable: false

    readonly property bool chosen: option.chosen === true
    readonly property bool struck: option.struck === true
    readonly property bool down: tap.pressed

    signal clicked()
    // A right-click: strike the option out, or restore it.
    signal strikeToggled()

    objectName: "option" + (option.letter || "")
    implicitHeight: content.implicitHeight + 24
    activeFocusOnTab: tappable
    Keys.onSpacePressed: if (tappable) clicked()
    // Enter on the option already chosen goes on to the page (which checks the answer).
    Keys.onReturnPressed: event => _enter(event)
    Keys.onEnterPressed: event => _enter(event)

    function _enter(event) {
        if (tappable && !chosen)
            clicked();
        else
            event.accepted = false;
    }

    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: "Option " + (option.letter || "")
    Accessible.description: (option.text || "") + (struck ? " (struck out)" : "")
    Accessible.focusable: tappable
    Accessible.selectable: true
    Accessible.selected: chosen
    Accessible.onPressAction: if (tappable) clicked()

    HoverHandler {
        id: hover
        enabled: row.tappable
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        enabled: row.tappable
        onTapped: row.clicked()
    }
    TapHandler {
        enabled: row.tappable
        acceptedButtons: Qt.RightButton
        onTapped: row.strikeToggled()
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.option.fill || "white"
        border.color: row.option.border || Brand.gold
        border.width: row.option.borderWidth || 1
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 200 } }

        // Hover and press feedback while choosing is allowed.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Brand.maroon
            opacity: !row.tappable ? 0 : row.down ? 0.08 : hover.hovered ? 0.04 : 0
        }
    }

    FocusRing {
        shown: row.tappable && row.activeFocus
        controlRadius: 12
    }

    RowLayout {
        id: content
        x: 12
        y: 12
        width: row.width - 24
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: row.option.badgeFill || Brand.cream
            Behavior on color { ColorAnimation { duration: 200 } }
            Text {
                anchors.centerIn: parent
                text: row.option.letter || ""
                font.pixelSize: 13
                font.bold: true
                color: row.option.badgeText || Brand.maroon
                Behavior on color { ColorAnimation { duration: 200 } }
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            objectName: "optionText"
            text: row.option.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.strikeout: row.struck
            lineHeight: 1.25
            color: row.struck ? Brand.grey : Brand.ink
        }
    }
}
