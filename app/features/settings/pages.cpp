#include "shell/router.h"

static const Router::Registration pages{
    {Router::Settings, "features/settings/SettingsScreen.qml"},
    {Router::AccountDeletion, "features/settings/AccountDeletionScreen.qml"},
};
