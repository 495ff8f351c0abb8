import QtQuick
import Corvane

// Bookmarks the question; follows AppState, so every button for the question flips at once.
IconButton {
    property string questionId
    readonly property bool on: AppState.bookmarks.indexOf(questionId) >= 0

    objectName: "bookmarkButton"
    iconName: on ? "bookmark" : "bookmark_border"
    color: Brand.maroon
    tip: on ? "Remove bookmark" : "Bookmark"
    onClicked: QuestionMarks.toggleBookmark(questionId)
}
