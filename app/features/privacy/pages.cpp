/*
 * Pairs the Router::Privacy route with its QML screen through a static Router::Registration object
 * built at startup.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Privacy, "features/privacy/PrivacyScreen.qml"},
};
