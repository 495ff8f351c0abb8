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
// replaces the revision flag), showRevisionFlag. A right-click on an option (or Shift with its
// letter, through handleStrikeKey) strikes it out for this question only.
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

    // Shift with an option's letter strikes it out (or restores it) while options can be chosen;
    // pages call this before their own keys. True when the key was used.
    function handleStrikeKey(key, modifiers) {
        return _keepingOptionFocus(() => questionPresenter.strikeByKey(key, modifiers, view.canChoose));
    }
    // Striking an option out or choosing one draws the rows afresh: the row that had the
    // keyboard's focus takes it back, so the keyboard stays where the user was.
    function _keepingOptionFocus(strike) {
        let focused = -1;
        for (let i = 0; i < options.count; ++i) {
            const row = options.itemAt(i);
            if (row && row.activeFocus)
                focused = i;
        }
        const used = strike();
        const row = focused >= 0 ? options.itemAt(focused) : null;
        if (row && !row.activeFocus)
            row.forceActiveFocus(Qt.TabFocusReason);
        return used;
    }
    function showNoteSheet(questionId) { return sheets.showNoteSheet(questionId); }
    function showReportSheet(q) { return sheets.showReportSheet(q); }

    // Reading keys (arrows, Page Up/Down, Space, Home/End) scroll the view smoothly. The screen
    // calls this with the keys it does not use itself; true when the key scrolled.
    function scrollByKey(event) {
        const to = ViewRules.scrollTarget(event.key, event.modifiers, _scrollGoal(), height, contentHeight);
        if (to === null)
            return false;
        scrollTo(to);
        return true;
    }
    function scrollTo(y) {
        glide.stop();
        glide.to = Math.max(0, Math.min(y, contentHeight - height));
        glide.start();
    }
    // Brings the explanation's verdict line into view once the explanation is laid out.
    function revealExplanation() {
        _revealPending = true;
        Qt.callLater(_reveal);
    }

    property bool _revealPending: false
    // What must share the first screen with the picture: the top padding, the header, the meta
    // line, the review tag, the credit, the stem, the lead-in and the first option, with their gaps.
    readonly property real _besidePicture: 16 + header.height
                                           + (meta.visible ? meta.height + column.spacing - 8 : 0)
                                           + (reviewTag.visible ? reviewTag.height + column.spacing : 0)
                                           + (picture.credit !== "" ? 24 : 0)
                                           + 3 * column.spacing + stem.height + leadIn.height
                                           + (options.count > 0 && options.itemAt(0) ? options.itemAt(0).height : 0)
    function _scrollGoal() { return glide.running ? glide.to : contentY; }
    function _reveal() {
        // Wait for the layout: until then the card may still sit at its old place.
        if (!_revealPending || !explanation.visible || explanation.height <= 0 || explanation.y <= leadIn.y)
            return;
        _revealPending = false;
        const top = column.y + explanation.y - 16;
        // Only when the verdict line is not already fully on screen.
        if (top < contentY || top + 16 + 48 > contentY + height)
            scrollTo(top);
    }

    NumberAnimation {
        id: glide
        target: view
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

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
            id: header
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
            id: meta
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
            id: reviewTag
            visible: questionPresenter.underReview
            Layout.alignment: Qt.AlignLeft
        }

        QuestionImage {
            id: picture
            Layout.fillWidth: true
            visible: questionPresenter.image !== ""
            source: questionPresenter.image
            credit: questionPresenter.creditLine
            // Low enough that the lead-in and the first option stay on the first screen.
            maxHeight: questionPresenter.pictureMaxHeight(view.height, view._besidePicture)
        }

        Text {
            id: stem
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
            id: leadIn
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
                id: options
                model: questionPresenter.options
                QuestionOption {
                    required property var modelData
                    Layout.fillWidth: true
                    option: modelData
                    tappable: view.canChoose
                    // Choosing draws the rows afresh too: a row chosen by keyboard keeps the focus.
                    onClicked: {
                        if (!view.canChoose)
                            return;
                        const index = modelData.index;
                        view._keepingOptionFocus(() => { view.chooseAction(index); return true; });
                    }
                    onStrikeToggled: {
                        if (!view.canChoose)
                            return;
                        const index = modelData.index;
                        view._keepingOptionFocus(() => { questionPresenter.toggleStrike(index); return true; });
                    }
                }
            }
        }

        AnswerExplanation {
            id: explanation
            objectName: "answerExplanation"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: questionPresenter.hasPack
            presenter: questionPresenter
            onHeightChanged: view._reveal()
            onYChanged: view._reveal()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: questionPresenter.hasPack
            spacing: 8
            BrandButton {
                objectName: "myNote"
                kind: "text"
                focusPolicy: Qt.TabFocus  // a click leaves the page's keys as they were
                iconName: "note"
                iconOutlined: true
                text: "My note"
                onClicked: view.showNoteSheet(questionPresenter.questionId)
            }
            BrandButton {
                objectName: "reportProblem"
                kind: "text"
                focusPolicy: Qt.TabFocus  // a click leaves the page's keys as they were
                iconName: "report"
                iconOutlined: true
                text: "Report a problem"
                onClicked: view.showReportSheet(view.question)
            }
            Item { Layout.fillWidth: true }
        }
    }
}
