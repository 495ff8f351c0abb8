/*
 * Registers the Help and Terms routes with the QML screens the router loads for them.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Help, "features/legal/HelpScreen.qml"},
    {Router::Terms, "features/legal/LegalScreen.qml"},
};
