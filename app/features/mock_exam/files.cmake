# Mock exams: the Mock exams tab, the rules page, the timed paper, its results and review.
list(APPEND APP_SOURCES
  features/mock_exam/mock_rules.h features/mock_exam/mock_rules.cpp
  features/mock_exam/mock_saver.h features/mock_exam/mock_saver.cpp
  features/mock_exam/mock_exam_controller.h features/mock_exam/mock_exam_controller.cpp
  features/mock_exam/mock_results_controller.h features/mock_exam/mock_results_controller.cpp
  features/mock_exam/mock_page_controller.h features/mock_exam/mock_page_controller.cpp
  features/mock_exam/pages.cpp)
list(APPEND APP_QML
  features/mock_exam/MockDialog.qml
  features/mock_exam/MockInstructions.qml
  features/mock_exam/MockNavigatorSheet.qml
  features/mock_exam/MockPage.qml
  features/mock_exam/MockResults.qml
  features/mock_exam/MockReview.qml
  features/mock_exam/MockReviewRow.qml
  features/mock_exam/MockSession.qml)
