import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// The exam-date picker: a calendar dialog over the page. "OK" hands the chosen day to `editor`;
// dismissing it (Cancel, Esc, a tap outside) changes nothing.
Dialog {
    id: dialog
    objectName: "examDateDialog"

    // The page's goals controller (onboarding or profile).
    property var editor: null
    property bool _years: false
    readonly property alias picker: picker

    function openPicker() {
        editor.preparePicker(picker);
        _years = false;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 0
    topPadding: 0
    bottomPadding: 0
    width: 328
    Material.background: Brand.white
    Material.accent: Brand.maroon

    onAccepted: editor.takePick(picker)
    onOpened: grid.forceActiveFocus()

    DatePickerController { id: picker }

    header: Rectangle {
        implicitHeight: 104
        color: Brand.maroon
        radius: 4
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 8; color: Brand.maroon }
        Column {
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                text: "Select date"
                color: Brand.lightGold
                opacity: 0.8
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "pickerHeader"
                text: picker.headerText
                color: Brand.lightGold
                font.family: Brand.serif
                font.pixelSize: 30
                font.bold: true
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 8
            AbstractButton {
                id: monthButton
                objectName: "monthTitle"
                Layout.fillWidth: true
                implicitHeight: 40
                text: picker.monthTitle
                onClicked: dialog._years = !dialog._years
                Keys.onReturnPressed: dialog._years = !dialog._years
                Keys.onEnterPressed: dialog._years = !dialog._years
                Accessible.role: Accessible.Button
                Accessible.name: picker.monthTitle
                Accessible.onPressAction: dialog._years = !dialog._years
                background: FocusRing {
                    anchors.margins: 0
                    shown: monthButton.visualFocus
                    controlRadius: 8
                }
                contentItem: Row {
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: monthButton.text
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Brand.ink
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: dialog._years ? "arrow_drop_up" : "arrow_drop_down"
                        color: Brand.ink
                    }
                }
            }
            IconButton {
                visible: !dialog._years
                iconName: "chevron_left"
                tip: "Previous month"
                enabled: picker.canPrevious
                color: Brand.ink
                onClicked: picker.previousMonth()
            }
            IconButton {
                visible: !dialog._years
                iconName: "chevron_right"
                tip: "Next month"
                enabled: picker.canNext
                color: Brand.ink
                onClicked: picker.nextMonth()
            }
        }

        // Years to jump to.
        GridView {
            visible: dialog._years
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 44 + 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            cellWidth: width / 3
            cellHeight: 52
            clip: true
            model: picker.years
            delegate: Item {
                id: yearCell
                required property int modelData
                objectName: "year_" + modelData
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
                // Reached by Tab from the month title; Enter or Space picks the year.
                activeFocusOnTab: true
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        yearCell.pick();
                        event.accepted = true;
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: String(modelData)
                Accessible.selected: modelData === picker.year
                Accessible.onPressAction: yearCell.pick()
                function pick() {
                    picker.showYear(modelData);
                    dialog._years = false;
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 72
                    height: 36
                    radius: 18
                    color: modelData === picker.year ? Brand.maroon : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font.pixelSize: 15
                        color: modelData === picker.year ? Brand.lightGold : Brand.ink
                    }
                    FocusRing {
                        shown: yearCell.activeFocus
                        controlRadius: 18
                    }
                }
                TapHandler {
                    onTapped: yearCell.pick()
                }
            }
        }

        // Weekday initials, from the locale's first day of the week.
        Row {
            visible: !dialog._years
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Repeater {
                model: picker.weekdays
                Text {
                    required property string modelData
                    width: 43
                    height: 32
                    text: modelData
                    font.pixelSize: 12
                    color: Brand.grey
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        // The month: blanks before the 1st, so each day sits under its weekday. Arrow keys move
        // the chosen day, Enter confirms it.
        Grid {
            id: grid
            objectName: "monthGrid"
            visible: !dialog._years
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            // Always room for six weeks, so the dialog keeps its size from month to month.
            Layout.preferredHeight: 6 * 40
            columns: 7
            activeFocusOnTab: true
            focus: true
            Accessible.role: Accessible.Table
            Accessible.name: "Calendar, " + picker.monthTitle
            Keys.onLeftPressed: picker.moveBy(-1)
            Keys.onRightPressed: picker.moveBy(1)
            Keys.onUpPressed: picker.moveBy(-7)
            Keys.onDownPressed: picker.moveBy(7)
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()

            Repeater {
                model: picker.cells
                Item {
                    id: cell
                    required property var modelData
                    readonly property int day: modelData.day
                    width: 43
                    height: 40
                    Accessible.role: day > 0 ? Accessible.Button : Accessible.NoRole
                    Accessible.name: day > 0 ? new Date(picker.year, picker.month, day).toLocaleDateString(Qt.locale("en_GB"), "d MMMM yyyy") : ""
                    Accessible.selected: modelData.chosen
                    Accessible.onPressAction: if (day > 0 && modelData.selectable) picker.select(picker.year, picker.month, day)
                    Rectangle {
                        anchors.centerIn: parent
                        visible: cell.day > 0
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.modelData.chosen ? Brand.maroon
                                                     : hover.hovered && cell.modelData.selectable ? Brand.alpha(Brand.maroon, 0.08) : "transparent"
                        border.width: cell.modelData.today && !cell.modelData.chosen ? 1 : 0
                        border.color: Brand.maroon
                        // The keyboard's place in the month.
                        FocusRing {
                            shown: grid.activeFocus && cell.modelData.chosen
                            controlRadius: 18
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: cell.day > 0
                        text: cell.day
                        font.pixelSize: 14
                        color: cell.modelData.chosen ? Brand.lightGold
                                                     : cell.modelData.selectable ? Brand.ink : Brand.alpha(Brand.ink, 0.3)
                    }
                    HoverHandler { id: hover; enabled: cell.day > 0 }
                    TapHandler {
                        enabled: cell.day > 0 && cell.modelData.selectable
                        onTapped: picker.select(picker.year, picker.month, cell.day)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 8
        BrandButton {
            objectName: "pickerCancel"
            kind: "text"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        BrandButton {
            objectName: "pickerOk"
            kind: "text"
            text: "OK"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
