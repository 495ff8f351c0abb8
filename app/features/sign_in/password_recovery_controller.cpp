#include "features/sign_in/password_recovery_controller.h"

#include <backend_client/backend_client.h>

#include <QPointer>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "features/common/toast.h"
#include "features/sign_in/account_services.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

PasswordRecoveryController::PasswordRecoveryController(QObject* parent) : CodeActions(parent) {}

void PasswordRecoveryController::setEmail(const QString& email) {
  if (email == _email) return;
  _email = email;
  emit emailChanged();
  if (_sent) emit sentChanged();  // the subtitle names the address
}

QString PasswordRecoveryController::subtitle() const {
  if (!_sent)
    return QStringLiteral("Enter your email and we will send you a code to choose a new password.");
  return QStringLiteral("If ") + _email.trimmed() +
         QStringLiteral(
             " has an account, a 6-digit code is on its way. Enter it to choose a new password.");
}

QString PasswordRecoveryController::sendText() const {
  return _busy ? QString::fromUtf8(accounts::texts::kPleaseWait) : QStringLiteral("Send code");
}

void PasswordRecoveryController::_busySet(bool value) {
  if (value == _busy) return;
  _busy = value;
  emit busyChanged();
}

void PasswordRecoveryController::send() { _send(); }

void PasswordRecoveryController::showCode() {
  if (_sent) return;
  _sent = true;
  emit sentChanged();
}

QCoro::Task<void> PasswordRecoveryController::_send() {
  if (const auto problem = accounts::recoveryEmailProblem(_email)) {
    Toast::show(*problem);
    co_return;
  }
  QPointer<PasswordRecoveryController> self(this);
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [this]() -> QCoro::Task<void> { return _request(); };
  const bool ok = co_await accounts::guard(this, busy, action);
  if (ok && self) {
    self->_sent = true;
    emit self->sentChanged();
  }
}

QCoro::Task<void> PasswordRecoveryController::_request() {
  const QString email = _email.trimmed();
  co_await accounts::authPort().resetPasswordForEmail(email);
}

QCoro::Task<void> PasswordRecoveryController::onVerify(QString code) {
  // Taken before the wait; the page may close meanwhile.
  const QString email = _email.trimmed();
  AppState* app = AppState::instance();
  BackendPort& client = accounts::authPort();
  co_await client.verifyOtp(QStringLiteral("recovery"), email, code);
  app->startRecovery();
}
