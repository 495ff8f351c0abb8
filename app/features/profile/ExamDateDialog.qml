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
                onClicked: dialog._years = !dialog._years
                contentItem: Row {
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: picker.monthTitle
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
                required property int modelData
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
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
                }
                TapHandler {
                    onTapped: {
                        picker.showYear(modelData);
                        dialog._years = false;
                    }
                }
            }
        }

        DayOfWeekRow {
            visible: !dialog._years
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            locale: grid.locale
            delegate: Text {
                text: model.shortName.charAt(0)
                font.pixelSize: 12
                color: Brand.grey
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        MonthGrid {
            id: grid
            objectName: "monthGrid"
            visible: !dialog._years
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 40
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            month: picker.month
            year: picker.year
            locale: Qt.locale("en_US")
            spacing: 0
            delegate: Item {
                id: cell
                readonly property int cellYear: model.year
                readonly property int cellMonth: model.month
                readonly property int cellDay: model.day
                readonly property bool inMonth: cellMonth === grid.month
                // `range` is read so that a new range re-evaluates the cell.
                readonly property bool canPick: inMonth && picker.range >= 0
                                                && picker.selectable(cellYear, cellMonth, cellDay)
                readonly property bool chosen: inMonth && cellYear === picker.selectedYear
                                               && cellMonth === picker.selectedMonth
                                               && cellDay === picker.selectedDay
                readonly property bool today: inMonth && picker.range >= 0
                                              && picker.isToday(cellYear, cellMonth, cellDay)
                implicitWidth: 40
                implicitHeight: 40
                visible: inMonth
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: cell.chosen ? Brand.maroon : hover.hovered && cell.canPick ? Brand.alpha(Brand.maroon, 0.08) : "transparent"
                    border.width: cell.today && !cell.chosen ? 1 : 0
                    border.color: Brand.maroon
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.cellDay
                    font.pixelSize: 14
                    color: cell.chosen ? Brand.lightGold : cell.canPick ? Brand.ink : Brand.alpha(Brand.ink, 0.3)
                }
                HoverHandler { id: hover }
                TapHandler {
                    enabled: cell.canPick
                    onTapped: picker.select(cell.cellYear, cell.cellMonth, cell.cellDay)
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
