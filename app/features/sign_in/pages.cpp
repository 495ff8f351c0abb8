#include "shell/router.h"

static const Router::Registration pages{
    {Router::SignIn, "features/sign_in/SignInScreen.qml"},
    {Router::Register, "features/sign_in/RegisterScreen.qml"},
    {Router::Code, "features/sign_in/VerifyEmailScreen.qml"},
    {Router::Recovery, "features/sign_in/PasswordRecoveryScreen.qml"},
    {Router::NewPassword, "features/sign_in/NewPasswordScreen.qml"},
};
