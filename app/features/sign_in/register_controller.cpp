#include "features/sign_in/register_controller.h"

#include <backend_client/backend_client.h>

#include <QPointer>
#include <memory>

#include "data/backend_port.h"
#include "features/common/toast.h"
#include "features/sign_in/account_services.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

RegisterController::RegisterController(QObject* parent) : QObject(parent) {}

void RegisterController::setEmail(const QString& text) {
  if (text == _emailText) return;
  _emailText = text;
  emit changed();
}

void RegisterController::setPassword(const QString& text) {
  if (text == _password) return;
  _password = text;
  emit changed();
}

void RegisterController::setConfirmation(const QString& text) {
  if (text == _confirmation) return;
  _confirmation = text;
  emit changed();
}

void RegisterController::setAccepted(bool value) {
  if (value == _accepted) return;
  _accepted = value;
  emit changed();
}

QString RegisterController::createText() const {
  return _busy ? QString::fromUtf8(accounts::texts::kPleaseWait) : QStringLiteral("Create account");
}

void RegisterController::_busySet(bool value) {
  if (value == _busy) return;
  _busy = value;
  emit busyChanged();
}

std::optional<QString> RegisterController::_problem() const {
  return accounts::registrationProblem(_emailText, _password, _confirmation, _accepted);
}

void RegisterController::create() { _create(); }

QCoro::Task<void> RegisterController::_create() {
  if (const auto problem = _problem()) {
    Toast::show(*problem);
    co_return;
  }
  const QString e = _emailText.trimmed();
  const QString p = _password;
  QPointer<RegisterController> self(this);
  auto signedIn = std::make_shared<bool>(false);
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [e, p, signedIn]() -> QCoro::Task<void> {
    *signedIn = co_await accounts::authPort().signUp(e, p);
  };
  const bool ok = co_await accounts::guard(this, busy, action);
  if (!ok || !self) co_return;
  if (*signedIn) {
    emit self->signedUp();
  } else {
    emit self->codeNeeded(e);
  }
}
