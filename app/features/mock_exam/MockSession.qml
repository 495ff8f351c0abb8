import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// One timed mock paper (MockExam): the questions one at a time under the service's clock, the
// paper's own flags, the navigator sheet, and submission — confirmed by the user, or by itself
// when the time is over. Marked, it is replaced by its results. Opened by "Start the paper" in
// place of the rules page, or from the Mock exams tab to take up a running paper (`resumeId`).
Page {
    id: page

    // A MockFormat.
    property var format: ({})
    property string resumeId: ""
    readonly property alias controller: controller

    objectName: "mockSession"
    title: controller.title
    background: Rectangle { color: Brand.cream }

    MockExamController {
        id: controller
        format: page.format
        resumeId: page.resumeId
        onSubmitConfirmationRequested: submitDialog.open()
        // The time ran out with the dialog open: the paper goes without it.
        onTimeUpSubmission: submitDialog.close()
        onNavigatorRequested: page.openNavigator()
        onMarked: inputs => Router.replace(Router.MockResults, inputs)
    }

    // Closed (Back while the paper loads, a sign-out): a paper that arrives now is not shown.
    function pageClosed() { controller.close() }

    function openNavigator() {
        if (controller.status !== "running")
            return;
        navigator.snapshot = controller.navigatorSnapshot();
        navigator.open();
    }

    // Back (the bar's arrow, Esc) while the paper runs asks first; the leave dialog closes the page.
    function confirmBack() {
        if (navigator.opened || submitDialog.opened || leaveDialog.opened)
            return false;
        if (!controller.leaveNeedsConfirmation)
            return true;
        leaveDialog.open();
        return false;
    }

    Component.onCompleted: body.forceActiveFocus()

    header: AppBar {
        title: page.title
        Text {
            objectName: "clock"
            visible: controller.status === "running"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            rightPadding: 4
            height: 48
            verticalAlignment: Text.AlignVCenter
            text: controller.clockText
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: controller.clockUrgent ? "#FFA726" : Brand.lightGold
            Accessible.role: Accessible.StaticText
            Accessible.name: "Time left " + text
        }
        IconButton {
            objectName: "navigatorButton"
            visible: controller.status === "running"
            iconName: "grid_view"
            color: Brand.lightGold
            tip: "Question navigator"
            Accessible.role: Accessible.Button
            onClicked: page.openNavigator()
        }
    }

    // Keys: A–E and 1–5 choose (Shift with a letter strikes it out), Left/Right move, F flags, N
    // opens the navigator; the reading keys (Up/Down, Page Up/Down, Space, Home/End) scroll the
    // question. Handled on the page, so they work wherever the focus is (the question or the
    // bottom bar).
    Keys.onPressed: event => {
        if ((questionLoader.item && questionLoader.item.handleStrikeKey(event.key, event.modifiers))
                || controller.handleKey(event.key, event.modifiers))
            event.accepted = true;
        else if (questionLoader.item && questionLoader.item.scrollByKey(event))
            event.accepted = true;
    }

    FocusScope {
        id: body
        anchors.fill: parent
        focus: true

        ErrorPanel {
            objectName: "errorPanel"
            anchors.fill: parent
            visible: controller.status === "error"
            message: controller.error
        }

        Spinner {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            visible: controller.status === "loading"
        }

        Readable {
            anchors.fill: parent
            maxWidth: 760
            visible: controller.status === "running"

            // A fresh view for every question, so each starts at its top.
            Loader {
                id: questionLoader
                objectName: "questionLoader"
                property string key: controller.currentId
                height: parent ? parent.height : 0
                active: key !== ""
                onKeyChanged: { active = false; active = key !== ""; }
                sourceComponent: QuestionView {
                    question: controller.currentQuestion
                    number: controller.index + 1
                    total: controller.count
                    chosen: controller.currentChosen
                    chooseAction: i => controller.choose(i)
                    pack: null
                    flagged: controller.currentFlagged
                    flagAction: () => controller.toggleFlag()
                    showRevisionFlag: false
                }
            }
        }
    }

    footer: Pane {
        visible: controller.status === "running"
        topPadding: 8
        bottomPadding: 12
        leftPadding: 16
        rightPadding: 16
        background: Rectangle {
            color: Brand.cream
            Rectangle {
                width: parent.width
                height: 1
                color: Brand.alpha(Brand.gold, 0.35)
            }
        }

        RowLayout {
            width: parent.width
            spacing: 12
            BrandButton {
                objectName: "backButton"
                kind: "outlined"
                text: "Back"
                enabled: controller.canBack
                // Reached by Tab; a click leaves the focus where it was.
                focusPolicy: Qt.TabFocus
                onClicked: controller.back()
            }
            BrandButton {
                objectName: "mainButton"
                Layout.fillWidth: true
                kind: "filled"
                text: controller.mainText
                enabled: controller.mainEnabled
                focusPolicy: Qt.TabFocus
                onClicked: controller.activateMain()
            }
            BrandButton {
                objectName: "submitButton"
                visible: !controller.onLast
                kind: "outlined"
                text: "Submit"
                enabled: !controller.submitting
                focusPolicy: Qt.TabFocus
                onClicked: controller.submit()
            }
        }
    }

    MockNavigatorSheet {
        id: navigator
        onPicked: index => {
            navigator.close();
            controller.go(index);
        }
        onClosed: body.forceActiveFocus()
    }

    MockDialog {
        id: submitDialog
        objectName: "submitDialog"
        title: controller.submitTitle
        lines: controller.dialogLines
        rejectText: "Keep going"
        acceptText: "Submit"
        onAccepted: controller.confirmSubmit()
        onClosed: body.forceActiveFocus()
    }

    MockDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: controller.leaveTitle
        lines: [controller.leaveText]
        rejectText: "Stay"
        acceptText: "Leave"
        onAccepted: {
            controller.leave();
            Router.close();
        }
        onClosed: body.forceActiveFocus()
    }
}
