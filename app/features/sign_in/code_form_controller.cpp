#include "features/sign_in/code_form_controller.h"

#include <algorithm>
#include <stdexcept>

#include "features/common/toast.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

CodeFormController::CodeFormController(QObject* parent) : QObject(parent) {
  _ticker.setInterval(1000);
  connect(&_ticker, &QTimer::timeout, this, &CodeFormController::tick);
  _startWait(kResendGapS);
}

void CodeFormController::_startWait(int seconds) {
  _resendWait = std::max(0, seconds);
  if (_resendWait > 0)
    _ticker.start();
  else
    _ticker.stop();
  emit resendChanged();
}

void CodeFormController::tick() {
  if (_resendWait == 0) return;
  if (--_resendWait == 0) _ticker.stop();
  emit resendChanged();
}

QString CodeFormController::resendText() const {
  if (_resendWait > 0) return QStringLiteral("Send a new code (%1 s)").arg(_resendWait);
  return QStringLiteral("Send a new code");
}

void CodeFormController::setActions(CodeActions* actions) {
  if (actions == _actions) return;
  _actions = actions;
  emit actionsChanged();
}

void CodeFormController::setCode(const QString& text) {
  // Always notify when the text had to be cut, so the field shows what was kept.
  const QString kept = accounts::codeInput(text);
  const bool differs = kept != text;
  if (kept == _code && !differs) return;
  _code = kept;
  emit codeChanged();
}

QString CodeFormController::continueText() const {
  return _busy ? QString::fromUtf8(accounts::texts::kPleaseWait) : QStringLiteral("Continue");
}

void CodeFormController::_busySet(bool value) {
  if (value == _busy) return;
  _busy = value;
  emit busyChanged();
  emit resendChanged();
}

void CodeFormController::verify() { _verify(); }
void CodeFormController::resend() { _resend(); }

QCoro::Task<void> CodeFormController::_verify() {
  const QString c = _code.trimmed();
  if (const auto problem = accounts::codeProblem(c)) {
    Toast::show(*problem);
    co_return;
  }
  QPointer<CodeFormController> self(this);
  QPointer<CodeActions> actions = _actions;
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [actions, c]() -> QCoro::Task<void> {
    if (!actions) throw std::logic_error("code form without actions");
    co_await actions->onVerify(c);
  };
  const bool ok = co_await accounts::guard(this, busy, action);
  if (!ok && self) self->setCode(QString());
}

QCoro::Task<void> CodeFormController::_resend() {
  if (!canResend()) co_return;  // the button is off; Enter or an accessibility press is too
  QPointer<CodeFormController> self(this);
  QPointer<CodeActions> actions = _actions;
  const accounts::BusySetter busy = [this](bool b) { _busySet(b); };
  const accounts::AuthAction action = [actions]() -> QCoro::Task<void> {
    if (!actions) throw std::logic_error("code form without actions");
    co_await actions->onResend();
  };
  const bool ok = co_await accounts::guard(this, busy, action);
  if (!ok || !self) co_return;
  Toast::show(QString::fromUtf8(accounts::texts::kSentAgain));
  _startWait(kResendGapS);
}
