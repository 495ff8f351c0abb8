import QtQuick
import Corvane

// Puts the question on (or takes it off) the revision list; follows AppState.
IconButton {
    property string questionId
    readonly property bool on: AppState.flagged.indexOf(questionId) >= 0

    objectName: "revisionFlagButton"
    iconName: "flag"
    outlined: !on
    color: on ? Brand.rose : Brand.maroon
    tip: on ? "Remove from revision" : "Flag for revision"
    onClicked: QuestionMarks.toggleFlag(questionId)
}
