import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The user's name, training stage and goals, edited after onboarding.
ScrollPage {
    id: page
    objectName: "profileScreen"

    readonly property alias controller: ctl

    title: "Profile and goals"
    maxWidth: 560

    ProfileController {
        id: ctl
        onSaved: Router.close()
    }

    BrandTextField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        Layout.topMargin: 8
        label: "Name (shown only to you)"
        maximumLength: ctl.nameLimit
        text: ctl.name
        onTextEdited: ctl.name = text
    }
    BrandTextField {
        objectName: "emailField"
        Layout.fillWidth: true
        Layout.topMargin: 12
        label: "Email"
        readOnly: true
        text: ctl.email
    }
    GradeField {
        Layout.fillWidth: true
        Layout.topMargin: 12
        editor: ctl
    }
    SectionTitle {
        Layout.fillWidth: true
        title: "Goals"
    }
    DailyGoalField { editor: ctl }
    RowLayout {
        objectName: "examRow"
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        Icon {
            Layout.leftMargin: 8
            name: "calendar_today"
            color: Brand.maroon
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: ctl.examRowText
            font.pixelSize: 16
            color: Brand.ink
            wrapMode: Text.WordWrap
        }
        IconButton {
            objectName: "clearDate"
            visible: ctl.hasExamDate
            iconName: "close"
            tip: "Clear"
            onClicked: ctl.clearExamDate()
        }
        IconButton {
            objectName: "chooseDate"
            iconName: "edit_calendar"
            tip: "Choose date"
            onClicked: datePicker.get().openPicker()
        }
    }
    BrandButton {
        objectName: "saveButton"
        Layout.fillWidth: true
        Layout.topMargin: 20
        text: ctl.saveText
        enabled: !ctl.saving
        onClicked: ctl.save()
    }

    // The calendar is built the first time it is opened.
    LazyPopup {
        id: datePicker
        host: page
        component: Component { ExamDateDialog { editor: ctl } }
    }
}
