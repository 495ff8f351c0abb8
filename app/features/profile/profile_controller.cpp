#include "features/profile/profile_controller.h"

#include <QPointer>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "features/profile/goals_rules.h"
#include "features/profile/profile_texts.h"

ProfileController::ProfileController(QObject* parent) : GoalsEditor(parent) {
  const AppState* app = AppState::instance();
  _name = app->profile().display_name;
  allowName(_name);
  _email = app->email();
  setGrade(app->profile().training_grade);
  if (const auto& analytics = app->analytics()) {
    setDailyGoal(analytics->goals.daily_questions);
    if (analytics->goals.exam_date) setExamDate(analytics->goals.exam_date->date());
  } else {
    _unloadedGoals.emplace(dailyGoal(), examDate());
  }
}

void ProfileController::setName(const QString& name) {
  const QString limited = limitName(name);
  if (limited == _name) return;
  _name = limited;
  emit nameChanged();
}

QString ProfileController::saveText() const {
  return _saving ? QString::fromUtf8(profile_texts::kSaving) : QStringLiteral("Save");
}

QString ProfileController::examRowText() const {
  return goals::examLine(examDate(), QString::fromUtf8(profile_texts::kNoExamDate));
}

void ProfileController::_savingSet(bool value) {
  if (value == _saving) return;
  _saving = value;
  emit savingChanged();
}

void ProfileController::save() { _save(); }

QCoro::Task<void> ProfileController::_save() {
  _savingSet(true);
  AppState* app = AppState::instance();
  RemoteBank* bank = app->bank();
  // Everything is taken before the first wait.
  const QString name = _name;
  const std::optional<QString> grade = this->grade();
  const qint64 daily = dailyGoal();
  const std::optional<QDate> exam = examDate();
  // Goals that could not be loaded: only what the user changed is saved, so the stored goal or
  // date is not overwritten by the default shown in its place.
  const bool dailyToSave = !_unloadedGoals || _unloadedGoals->first != daily;
  const bool dateToSave = !_unloadedGoals || _unloadedGoals->second != exam;
  QPointer<ProfileController> self(this);
  // The goals are written for whoever is signed in when they go: after a sign-out (and someone
  // else's sign-in) during the first write, the rest is not done.
  QPointer<AppState> state(app);
  const quint64 signIn = app->signInGeneration();
  const auto ended = [&state, signIn] { return !state || state->signInGeneration() != signIn; };
  try {
    co_await bank->saveProfile(name, grade);
    // No date on this page means the stored date is cleared; an unset stage is left alone.
    if (!ended() && (dailyToSave || dateToSave))
      co_await bank->saveGoals(dailyToSave ? std::optional<qint64>(daily) : std::nullopt,
                               dateToSave ? exam : std::nullopt, dateToSave && !exam);
    if (!ended()) {
      co_await app->reloadProfile();
      co_await app->refresh();
      if (self) emit self->saved();
    }
  } catch (...) {
    if (self && !ended()) Toast::show(QString::fromUtf8(profile_texts::kCouldNotSave));
  }
  if (self) self->_savingSet(false);
}
