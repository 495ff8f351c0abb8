/*
 * Pairs the Onboarding and Profile routes with their QML screens through a static
 * Router::Registration object.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::Onboarding, "features/profile/OnboardingScreen.qml"},
    {Router::Profile, "features/profile/ProfileScreen.qml"},
};
