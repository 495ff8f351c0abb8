/*
 * Pairs each of the three revision routes with the QML page file the router loads for it.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Revision, "features/revision/RevisionPage.qml"},
    {Router::Incorrect, "features/revision/IncorrectQuestionsPage.qml"},
    {Router::Bookmarks, "features/revision/BookmarksPage.qml"},
};
