# The Questions tab, topic pages, custom practice and search.
list(APPEND APP_SOURCES
  features/question_bank/practice_starts.h features/question_bank/practice_starts.cpp
  features/question_bank/browse_rules.h features/question_bank/browse_rules.cpp
  features/question_bank/state_page.h features/question_bank/state_page.cpp
  features/question_bank/bank_page_controller.h features/question_bank/bank_page_controller.cpp
  features/question_bank/category_controller.h features/question_bank/category_controller.cpp
  features/question_bank/custom_practice_controller.h
  features/question_bank/custom_practice_controller.cpp
  features/question_bank/search_controller.h features/question_bank/search_controller.cpp
  features/question_bank/pages.cpp)
list(APPEND APP_QML
  features/question_bank/RefreshPage.qml
  features/question_bank/TapCard.qml
  features/question_bank/FilterChips.qml
  features/question_bank/QuestionBankPage.qml
  features/question_bank/CategoryPage.qml
  features/question_bank/CustomPracticePage.qml
  features/question_bank/SearchScreen.qml)
