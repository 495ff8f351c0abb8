# Sign-in, registration, code entry, password recovery and the new-password page.
list(APPEND APP_SOURCES
  features/sign_in/pages.cpp
  features/sign_in/auth_rules.h features/sign_in/auth_rules.cpp
  features/sign_in/auth_guard.h features/sign_in/auth_guard.cpp
  features/sign_in/account_services.h features/sign_in/account_services.cpp
  features/sign_in/sign_in_controller.h features/sign_in/sign_in_controller.cpp
  features/sign_in/register_controller.h features/sign_in/register_controller.cpp
  features/sign_in/code_form_controller.h features/sign_in/code_form_controller.cpp
  features/sign_in/verify_email_controller.h features/sign_in/verify_email_controller.cpp
  features/sign_in/password_recovery_controller.h features/sign_in/password_recovery_controller.cpp
  features/sign_in/new_password_controller.h features/sign_in/new_password_controller.cpp
  features/sign_in/version_line.h features/sign_in/version_line.cpp
  features/sign_in/auth_links.h features/sign_in/auth_links.cpp)
list(APPEND APP_QML
  features/sign_in/AuthFrame.qml
  features/sign_in/FieldHint.qml
  features/sign_in/ByContinuing.qml
  features/sign_in/BuildNumber.qml
  features/sign_in/CodeForm.qml
  features/sign_in/SignInScreen.qml
  features/sign_in/RegisterScreen.qml
  features/sign_in/VerifyEmailScreen.qml
  features/sign_in/PasswordRecoveryScreen.qml
  features/sign_in/NewPasswordScreen.qml)
list(APPEND APP_LIBS backend_client deep_link)
