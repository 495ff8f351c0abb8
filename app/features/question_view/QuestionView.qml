import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The one view of a single-best-answer question, used by practice, the mock paper and its
// review. It paints what its caller hands it: the chosen option and, once known, the service's
// answer pack. Screens key it by question id, so each question starts scrolled to the top.
//
// Inputs: question (a Question), number, total, chosen (-1 for none), chooseAction (function
// taking the option index, or null for read-only options), pack (an AnswerPack or null),
// flagged and flagAction (the caller's own "come back to" flag; when flagAction is given it
// replaces the revision flag), showRevisionFlag.
Flickable {
    id: view

    property var question
    property int number: 1
    property int total: 1
    property int chosen: -1
    property var chooseAction: null
    property var pack: null
    property bool flagged: false
    property var flagAction: null
    property bool showRevisionFlag: false

    readonly property bool canChoose: typeof chooseAction === "function"
    readonly property bool hasOwnFlag: typeof flagAction === "function"
    readonly property alias presenter: questionPresenter
    // A note or report sheet is on screen.
    readonly property bool sheetOpen: sheets.openCount > 0

    function showNoteSheet(questionId) { return sheets.showNoteSheet(questionId); }
    function showReportSheet(q) { return sheets.showReportSheet(q); }

    contentWidth: width
    contentHeight: column.implicitHeight + 16 + 120
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    QuestionPresenter {
        id: questionPresenter
        question: view.question
        pack: view.pack
        chosen: view.chosen
        number: view.number
        total: view.total
    }

    QuestionSheets { id: sheets }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: view.width - 32
        spacing: 12

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "questionHeader"
                Layout.fillWidth: true
                text: questionPresenter.header
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Brand.maroon
                elide: Text.ElideRight
            }
            HighYieldTag {
                visible: questionPresenter.highYield
                Layout.rightMargin: 4
            }
            IconButton {
                objectName: "ownFlagButton"
                visible: view.hasOwnFlag
                iconName: "flag"
                outlined: !view.flagged
                tip: view.flagged ? "Remove flag" : "Flag to come back to"
                onClicked: view.flagAction()
            }
            RevisionFlagButton {
                visible: !view.hasOwnFlag && view.showRevisionFlag
                questionId: questionPresenter.questionId
            }
            BookmarkButton {
                questionId: questionPresenter.questionId
            }
        }

        Text {
            objectName: "metaLine"
            Layout.fillWidth: true
            Layout.topMargin: -8
            visible: text !== ""
            text: questionPresenter.metaLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Brand.grey
        }

        UnderReviewTag {
            visible: questionPresenter.underReview
            Layout.alignment: Qt.AlignLeft
        }

        QuestionImage {
            Layout.fillWidth: true
            visible: questionPresenter.image !== ""
            source: questionPresenter.image
            credit: questionPresenter.creditLine
        }

        Text {
            objectName: "stem"
            Layout.fillWidth: true
            text: questionPresenter.stem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 16
            lineHeight: 1.45
            color: Brand.ink
        }

        Text {
            objectName: "leadIn"
            Layout.fillWidth: true
            text: questionPresenter.leadIn
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 16
            font.bold: true
            color: Brand.ink
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: questionPresenter.options
                QuestionOption {
                    required property var modelData
                    Layout.fillWidth: true
                    option: modelData
                    tappable: view.canChoose
                    onClicked: if (view.canChoose) view.chooseAction(modelData.index)
                }
            }
        }

        AnswerExplanation {
            objectName: "answerExplanation"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: questionPresenter.hasPack
            presenter: questionPresenter
        }

        RowLayout {
            Layout.fillWidth: true
            visible: questionPresenter.hasPack
            spacing: 8
            BrandButton {
                objectName: "myNote"
                kind: "text"
                iconName: "note"
                iconOutlined: true
                text: "My note"
                onClicked: view.showNoteSheet(questionPresenter.questionId)
            }
            BrandButton {
                objectName: "reportProblem"
                kind: "text"
                iconName: "report"
                iconOutlined: true
                text: "Report a problem"
                onClicked: view.showReportSheet(view.question)
            }
            Item { Layout.fillWidth: true }
        }
    }
}
