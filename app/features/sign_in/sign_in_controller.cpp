#include "features/sign_in/sign_in_controller.h"

#include <backend_client/backend_client.h>

#include <QPointer>
#include <memory>

#include "data/backend_port.h"
#include "features/common/toast.h"
#include "features/sign_in/account_services.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

SignInController::SignInController(QObject* parent) : QObject(parent) {}

void SignInController::setEmail(const QString& text) {
  if (text == _emailText) return;
  _emailText = text;
  emit emailChanged();
}

void SignInController::setPassword(const QString& text) {
  if (text == _password) return;
  _password = text;
  emit passwordChanged();
}

QString SignInController::signInText() const {
  return _busy ? QString::fromUtf8(accounts::texts::kPleaseWait) : QStringLiteral("Sign in");
}

void SignInController::_busySet(bool value) {
  if (value == _busy) return;
  _busy = value;
  emit busyChanged();
}

void SignInController::signIn() { _email(); }

QCoro::Task<void> SignInController::_email() {
  const QString e = _emailText.trimmed();
  const QString p = _password;
  if (const auto problem = accounts::signInProblem(e, p)) {
    Toast::show(*problem);
    co_return;
  }
  QPointer<SignInController> self(this);
  // Shared with the action, which may outlive this page.
  auto needsCode = std::make_shared<bool>(false);
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [e, p, needsCode]() -> QCoro::Task<void> {
    BackendPort& client = accounts::authPort();
    try {
      co_await client.signInWithPassword(e, p);
    } catch (const backend::AuthError& error) {
      if (error.code() != QLatin1String("email_not_confirmed")) throw;
      *needsCode = true;
    }
    // An unconfirmed account is not an error for the user: a new code goes out instead.
    if (*needsCode) co_await client.resendSignup(e);
  };
  co_await accounts::guard(this, busy, action);
  // The code page opens even when sending the new code failed (its message is showing).
  if (*needsCode && self) emit self->codeNeeded(e);
}
