# The question view, its explanation card and the note and problem-report sheets.
list(APPEND APP_SOURCES
  features/question_view/question_rules.h features/question_view/question_rules.cpp
  features/question_view/question_presenter.h features/question_view/question_presenter.cpp
  features/question_view/sheets.h features/question_view/sheets.cpp
  features/question_view/marks.h features/question_view/marks.cpp)
list(APPEND APP_QML
  features/question_view/QuestionView.qml
  features/question_view/AnswerExplanation.qml
  features/question_view/QuestionOption.qml
  features/question_view/QuestionImage.qml
  features/question_view/HighYieldTag.qml
  features/question_view/UnderReviewTag.qml
  features/question_view/BookmarkButton.qml
  features/question_view/RevisionFlagButton.qml
  features/question_view/BottomSheet.qml
  features/question_view/NoteSheet.qml
  features/question_view/ReportSheet.qml
  features/question_view/QuestionSheets.qml)
