/*
 * Maps the two performance routes to their QML page files through a static Router registration.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Performance, "features/analytics/PerformancePage.qml"},
    {Router::TopicPerformance, "features/analytics/TopicPerformancePage.qml"},
};
