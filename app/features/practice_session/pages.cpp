/*
 * Registers the practice page's QML file with the router under Router::Practice.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Practice, "features/practice_session/PracticeSession.qml"},
};
