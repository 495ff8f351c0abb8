# The Revision tab, the incorrect questions and the bookmarks.
list(APPEND APP_SOURCES
  features/revision/revision_rules.h features/revision/revision_rules.cpp
  features/revision/revision_controllers.h features/revision/revision_controllers.cpp
  features/revision/pages.cpp)
list(APPEND APP_QML
  features/revision/RevisionPage.qml
  features/revision/IncorrectQuestionsPage.qml
  features/revision/BookmarksPage.qml)
