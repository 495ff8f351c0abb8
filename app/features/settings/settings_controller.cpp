#include "features/settings/settings_controller.h"

#include <QLoggingCategory>
#include <QPointer>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "shell/router.h"

namespace {
Q_LOGGING_CATEGORY(lcSettings, "corvane.settings")
constexpr auto kDeleteFailed = "The account could not be deleted. Please try again.";
}  // namespace

SettingsController::SettingsController(QObject* parent) : QObject(parent) {}

void SettingsController::signOut() { _signOut(); }

QCoro::Task<void> SettingsController::_signOut() {
  AppState* app = AppState::instance();
  // Back to the home screen at once: the service is told afterwards, and a slow or silent one
  // must not keep the user on this page (the sign-in page follows once the session is gone).
  Router::instance()->popToRoot();
  try {
    co_await app->signOut();
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << "sign-out failed:" << e.what();
  }
}

AccountDeletionController::AccountDeletionController(QObject* parent) : QObject(parent) {}

void AccountDeletionController::setConfirmation(const QString& text) {
  if (text == _confirmation) return;
  _confirmation = text;
  emit changed();
}

bool AccountDeletionController::confirms(const QString& text) {
  return text.trimmed() == QLatin1String("DELETE");
}

bool AccountDeletionController::armed() const { return !_deleting && confirms(_confirmation); }

QString AccountDeletionController::deleteText() const {
  return _deleting ? QStringLiteral("Deleting…") : QStringLiteral("Delete my account");
}

void AccountDeletionController::_deletingSet(bool value) {
  if (value == _deleting) return;
  _deleting = value;
  emit changed();
}

void AccountDeletionController::deleteAccount() {
  if (armed()) _delete();
}

QCoro::Task<void> AccountDeletionController::_delete() {
  AppState* app = AppState::instance();
  _deletingSet(true);
  QPointer<AccountDeletionController> self(this);
  bool deleted = false;
  try {
    co_await app->bank()->deleteAccount();
    deleted = true;
    if (!self || self->_closed) co_return;
    co_await app->signOut();
  } catch (const std::exception& e) {
    // Once the account is gone the page has been closed: a late sign-out failure must not
    // claim that the deletion failed.
    if (deleted) {
      qCWarning(lcSettings) << "sign-out after deletion failed:" << e.what();
    } else if (self && !self->_closed) {
      Toast::show(QString::fromUtf8(kDeleteFailed));
    }
  }
  if (self && !self->_closed) self->_deletingSet(false);
}
