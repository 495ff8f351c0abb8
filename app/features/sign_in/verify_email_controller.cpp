#include "features/sign_in/verify_email_controller.h"

#include <backend_client/backend_client.h>

#include "data/backend_port.h"
#include "features/sign_in/account_services.h"

VerifyEmailController::VerifyEmailController(QObject* parent) : CodeActions(parent) {}

void VerifyEmailController::setEmail(const QString& email) {
  if (email == _email) return;
  _email = email;
  emit emailChanged();
}

QString VerifyEmailController::subtitle() const {
  return QStringLiteral("We sent a 6-digit code to ") + _email +
         QStringLiteral(". Enter it to finish creating your account.");
}

QCoro::Task<void> VerifyEmailController::onVerify(QString code) {
  // Everything this needs is taken before the wait; the page may close meanwhile.
  const QString email = _email;
  BackendPort& client = accounts::authPort();
  co_await client.verifyOtp(QStringLiteral("signup"), email, code);
}

QCoro::Task<void> VerifyEmailController::onResend() {
  const QString email = _email;
  co_await accounts::authPort().resendSignup(email);
}
