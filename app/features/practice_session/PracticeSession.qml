import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// The page on which the user works through one practice set: one question at a time, pick an
// option, "Check answer", read the explanation, go on. Opened with Practice.openPractice (a
// filter) or with questions already fetched (presetQuestions).
Page {
    id: page

    // A PracticeFilter, or a map such as {filter: "all", limit: 20}.
    property var filter: ({})
    // `title` (the page's own) is the page title.
    // A list of questions, or null to ask the service for the set.
    property var presetQuestions: null
    readonly property alias controller: controller

    objectName: "practiceSession"
    background: Rectangle { color: Brand.cream }

    PracticeController {
        id: controller
        filter: page.filter
        presetQuestions: page.presetQuestions
        onFinishRequested: summary.open()
        // The verdict is usually below the fold: bring it into view.
        onAnswerShown: if (questionLoader.item) questionLoader.item.revealExplanation()
    }

    // "Back" (Esc, the back key) while a sheet or the summary is up closes that, not the page.
    function confirmBack() {
        return !(summary.visible || (questionLoader.item && questionLoader.item.sheetOpen));
    }

    function pageClosed() { controller.close() }
    StackView.onRemoved: controller.close()
    Component.onCompleted: body.forceActiveFocus()
    StackView.onActivated: body.forceActiveFocus()

    header: Column {
        AppBar {
            width: parent.width
            title: page.title
        }
        // answered ÷ number of questions.
        Rectangle {
            objectName: "progressBar"
            visible: controller.status === "ready"
            width: parent.width
            height: 4
            color: "#7A1530"
            Rectangle {
                width: parent.width * controller.progress
                height: parent.height
                color: "#D4A64A"
                Behavior on width { NumberAnimation { duration: 200 } }
            }
        }
    }

    // Keys: A–E and 1–5 choose (Shift with a letter strikes it out), Enter is the main button,
    // Left/Right go back and on; the reading keys (Up/Down, Page Up/Down, Space, Home/End) scroll
    // the question. Handled here, on the page, so they work wherever the focus is (the question
    // or the bottom bar); a focused control that uses a key itself keeps it.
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
            retry: () => controller.load()
        }

        Spinner {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            visible: controller.status === "loading"
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            width: Math.min(parent.width, 760)
            padding: 32
            visible: controller.status === "empty"
            text: controller.emptyText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 16
            color: Brand.maroon
        }

        Readable {
            anchors.fill: parent
            maxWidth: 760
            visible: controller.status === "ready"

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
                    chooseAction: controller.canChoose ? (i => controller.choose(i)) : null
                    pack: controller.currentPack
                    flagged: false
                    showRevisionFlag: true
                }
            }
        }
    }

    footer: Pane {
        visible: controller.status === "ready"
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
                id: mainButton
                objectName: "mainButton"
                Layout.fillWidth: true
                kind: "filled"
                text: controller.busy ? "" : controller.mainText
                enabled: controller.mainEnabled
                focusPolicy: Qt.TabFocus
                Accessible.name: controller.mainText
                onClicked: controller.activateMain()
                Spinner {
                    objectName: "checkSpinner"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    strokeWidth: 2
                    visible: controller.busy
                    color: Brand.alpha(Brand.ink, 0.38)
                }
            }
        }
    }

    Dialog {
        id: summary
        objectName: "summaryDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 400, 420)
        modal: true
        title: controller.summaryTitle
        background: Rectangle {
            color: Brand.cream
            radius: 28
        }

        header: Text {
            text: summary.title
            padding: 24
            bottomPadding: 8
            font: Brand.headlineSmall
            color: Brand.maroon
        }

        Text {
            objectName: "summaryText"
            width: summary.availableWidth
            text: controller.summaryText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.3
            color: Brand.ink
        }

        footer: Item {
            implicitHeight: doneButton.implicitHeight + 24
            BrandButton {
                id: doneButton
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.top: parent.top
                objectName: "doneButton"
                kind: "text"
                text: "Done"
                onClicked: {
                    summary.close();
                    Router.close();
                }
            }
        }
    }
}
