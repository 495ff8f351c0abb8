import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The review of a marked paper, one question at a time and read only: the user's option, the
// right one and the full explanation, with notes, reports, the bookmark and the revision flag.
// "Close" on the last question goes back to the results.
Page {
    id: page

    // The paper's questions in paper order, the index opened first, the options chosen (question
    // id → index) and the marking's answer packs (question id → AnswerPack).
    property var questions: []
    property int start: 0
    property var answers: ({})
    property var results: ({})

    objectName: "mockReview"
    title: "Review"
    background: Rectangle { color: Brand.cream }

    MockReviewController {
        id: review
        questions: page.questions
        answers: page.answers
        results: page.results
        start: page.start
        onCloseRequested: Router.close()
    }

    // "Back" (Esc) while a note or report sheet is up closes that, not the page.
    function confirmBack() {
        return !(questionLoader.item && questionLoader.item.sheetOpen);
    }

    Component.onCompleted: body.forceActiveFocus()

    header: AppBar {
        title: page.title
    }

    // The review's keys, and the reading keys that scroll the question, wherever the focus is.
    Keys.onPressed: event => {
        if (review.handleKey(event.key, event.modifiers))
            event.accepted = true;
        else if (questionLoader.item && questionLoader.item.scrollByKey(event))
            event.accepted = true;
    }

    FocusScope {
        id: body
        anchors.fill: parent
        focus: true

        Readable {
            anchors.fill: parent
            maxWidth: 760

            Loader {
                id: questionLoader
                objectName: "questionLoader"
                property string key: review.currentId
                height: parent ? parent.height : 0
                active: key !== ""
                onKeyChanged: { active = false; active = key !== ""; }
                sourceComponent: QuestionView {
                    question: review.currentQuestion
                    number: review.index + 1
                    total: review.count
                    chosen: review.currentChosen
                    chooseAction: null
                    pack: review.currentPack
                    flagged: false
                    flagAction: null
                    showRevisionFlag: true
                }
            }
        }
    }

    footer: Pane {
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
                enabled: review.canBack
                // Reached by Tab; a click leaves the focus where it was.
                focusPolicy: Qt.TabFocus
                onClicked: review.back()
            }
            BrandButton {
                objectName: "mainButton"
                Layout.fillWidth: true
                kind: "filled"
                text: review.mainText
                focusPolicy: Qt.TabFocus
                onClicked: review.activateMain()
            }
        }
    }
}
