/*
 * Drives the onboarding screen: the page index across three introduction pages and the goals page,
 * the name field and the one final save. It extends GoalsEditor, so the goal values and texts come
 * from there; only the page, name and saving state live here. finish() starts the _finish
 * coroutine, which marks saving, passes every collected value to AppState::finishOnboarding, then
 * clears saving and shows a toast if the save threw.
 */
#include "features/profile/onboarding_controller.h"

#include <QPointer>
#include <algorithm>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "features/profile/goals_rules.h"
#include "features/profile/profile_texts.h"

OnboardingController::OnboardingController(QObject* parent) : GoalsEditor(parent) {}

void OnboardingController::setPage(int page) {
  // Out-of-range pages are pulled to the nearest end: 7 becomes 3, and -1 becomes 0.
  page = std::clamp(page, 0, kGoalsPage);
  if (page == _page) return;
  _page = page;
  emit pageChanged();
  // The button text depends on the page, so it is refreshed too.
  emit mainTextChanged();
}

void OnboardingController::setName(const QString& name) {
  const QString limited = limitName(name);
  if (limited == _name) return;
  _name = limited;
  emit nameChanged();
}

int OnboardingController::pageForKey(int key, int from) const {
  // While saving, or from a page that does not exist, no key turns pages.
  if (_saving || from < 0 || from > kGoalsPage) return -1;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
      return from < kGoalsPage ? from + 1 : -1;
    case Qt::Key_Left:
      return from > 0 ? from - 1 : -1;
    default:
      return -1;
  }
}

QString OnboardingController::mainText() const {
  // During a save, the saving text replaces Next or Start.
  if (_saving) return QString::fromUtf8(profile_texts::kSaving);
  return _page < kGoalsPage ? QStringLiteral("Next") : QStringLiteral("Start");
}

QString OnboardingController::examRowText() const {
  return goals::examLine(examDate(), QString::fromUtf8(profile_texts::kExamDateOptional));
}

void OnboardingController::_savingSet(bool value) {
  if (value == _saving) return;
  _saving = value;
  emit savingChanged();
  // The button text depends on the saving state.
  emit mainTextChanged();
}

void OnboardingController::finish() { _finish(); }

QCoro::Task<void> OnboardingController::_finish() {
  _savingSet(true);
  AppState* app = AppState::instance();
  // A name that is empty or all spaces is sent as no name.
  const QString trimmed = _name.trimmed();
  const std::optional<QString> name =
      trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  // The controller may be destroyed during the wait; `self` turns null then, and every access
  // after the await goes through it.
  QPointer<OnboardingController> self(this);
  try {
    // Its closing refresh lets the gate find the profile onboarded and move on.
    co_await app->finishOnboarding(dailyGoal(), examDate(), grade(), name);
  } catch (...) {
    // Any failure only shows the could-not-save toast, and only if the controller still exists.
    if (self) Toast::show(QString::fromUtf8(profile_texts::kCouldNotSave));
  }
  if (self) self->_savingSet(false);
}
