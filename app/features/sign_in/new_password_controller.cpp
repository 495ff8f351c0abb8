#include "features/sign_in/new_password_controller.h"

#include <backend_client/backend_client.h>

#include <QPointer>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "features/common/toast.h"
#include "features/sign_in/account_services.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

NewPasswordController::NewPasswordController(QObject* parent) : QObject(parent) {}

void NewPasswordController::setPassword(const QString& text) {
  if (text == _password) return;
  _password = text;
  emit changed();
}

void NewPasswordController::setConfirmation(const QString& text) {
  if (text == _confirmation) return;
  _confirmation = text;
  emit changed();
}

QString NewPasswordController::saveText() const {
  return _busy ? QString::fromUtf8(accounts::texts::kPleaseWait) : QStringLiteral("Save password");
}

void NewPasswordController::_busySet(bool value) {
  if (value == _busy) return;
  _busy = value;
  emit busyChanged();
}

void NewPasswordController::save() { _save(); }

QCoro::Task<void> NewPasswordController::_save() {
  const QString p = _password;
  if (const auto problem = accounts::newPasswordProblem(p, _confirmation)) {
    Toast::show(*problem);
    co_return;
  }
  AppState* app = AppState::instance();
  QPointer<NewPasswordController> self(this);
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [p]() -> QCoro::Task<void> {
    co_await accounts::authPort().updatePassword(p);
  };
  const bool ok = co_await accounts::guard(this, busy, action);
  if (!ok || !self) co_return;
  Toast::show(QString::fromUtf8(accounts::texts::kPasswordChanged));
  // Leaving recovery lets the gate move on to the signed-in flow.
  app->endRecovery();
}
