/*
 * Maps each mock exam page of the router to its QML file, through a static registration object
 * built before main runs.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::MockPage, "features/mock_exam/MockPage.qml"},
    {Router::MockInstructions, "features/mock_exam/MockInstructions.qml"},
    {Router::MockSession, "features/mock_exam/MockSession.qml"},
    {Router::MockResults, "features/mock_exam/MockResults.qml"},
    {Router::MockReview, "features/mock_exam/MockReview.qml"},
};
