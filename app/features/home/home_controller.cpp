#include "features/home/home_controller.h"

#include "data/app_state.h"
#include "features/common/formatters.h"
#include "features/home/home_rules.h"
#include "features/practice_session/practice_controller.h"

HomeController::HomeController(QObject* parent) : HomeController(AppState::instance(), parent) {}

HomeController::HomeController(AppState* state, QObject* parent) : QObject(parent), state_(state) {
  if (state_) connect(state_, &AppState::changed, this, &HomeController::changed);
}

namespace {
const Analytics* analyticsOf(const QPointer<AppState>& state) {
  return state && state->analytics() ? &*state->analytics() : nullptr;
}
}  // namespace

QString HomeController::greeting() const {
  return home::greeting(state_ ? state_->profile().display_name : QString());
}

QString HomeController::examLine() const {
  const Analytics* a = analyticsOf(state_);
  return home::examLine(a ? a->goals.daysToExam() : std::nullopt);
}

qint64 HomeController::answeredToday() const {
  const Analytics* a = analyticsOf(state_);
  return a ? a->today_answered : 0;
}

qint64 HomeController::dailyGoal() const {
  const Analytics* a = analyticsOf(state_);
  return a ? a->goals.daily_questions : 30;
}

double HomeController::goalFraction() const {
  const qint64 goal = dailyGoal();
  return goal > 0 ? double(answeredToday()) / double(goal) : 1.0;
}

QString HomeController::goalLabel() const { return home::goalLabel(answeredToday(), dailyGoal()); }

QString HomeController::goalTrailing() const {
  return home::goalTrailing(answeredToday(), dailyGoal());
}

QString HomeController::streakText() const {
  const Analytics* a = analyticsOf(state_);
  return home::streakText(a ? a->streak_current : 0);
}

QString HomeController::questionsDone() const {
  const Analytics* a = analyticsOf(state_);
  return fmt::fmtInt(a ? std::optional<qint64>(a->unique_attempted) : std::nullopt);
}

QString HomeController::accuracy() const {
  const Analytics* a = analyticsOf(state_);
  return fmt::fmtPct(a ? a->accuracy : std::nullopt);
}

QString HomeController::completion() const {
  const Analytics* a = analyticsOf(state_);
  return fmt::fmtPct(a ? std::optional<double>(a->completion()) : std::nullopt);
}

qint64 HomeController::due() const {
  const Analytics* a = analyticsOf(state_);
  return a ? a->revision.due_now : 0;
}

QString HomeController::dueTitle() const { return home::dueTitle(due()); }

bool HomeController::anyWeak() const {
  const Analytics* a = analyticsOf(state_);
  return a && !a->weak.isEmpty();
}

QVariantList HomeController::weakCards() const {
  const Analytics* a = analyticsOf(state_);
  QVariantList out;
  if (!a) return out;
  for (const home::WeakCard& c :
       home::weakCards(a->weak, state_->subcategories(), a->subcategories))
    out << QVariantMap{{"id", c.id}, {"name", c.name}, {"subtitle", c.subtitle}};
  return out;
}

QStringList HomeController::weakIds() const {
  QStringList out;
  for (const QVariant& card : weakCards())
    out << card.toMap().value(QStringLiteral("id")).toString();
  return out;
}

home::Account HomeController::account() const {
  if (!state_) return {};
  return home::account(state_->profile().display_name, state_->email(),
                       state_->profile().training_grade);
}

QString HomeController::accountName() const { return account().name; }
QString HomeController::accountLetter() const { return account().letter; }
QString HomeController::accountEmail() const { return account().email; }
QString HomeController::accountGrade() const { return account().grade; }

QString HomeController::bookmarkCount() const {
  return QString::number(state_ ? state_->bookmarks().size() : 0);
}

void HomeController::study(const QString& key) {
  if (const auto set = home::studySet(key)) openPractice(set->filter, set->title);
}

void HomeController::practiseWeak(const QString& subtopicId) {
  if (!state_) return;
  const auto sub = state_->subcategory(subtopicId);
  if (!sub) return;
  const home::StudySet set = home::weakSet(subtopicId, sub->name);
  openPractice(set.filter, set.title);
}

void HomeController::refresh() {
  if (refreshing_ || !state_) return;
  _refresh();
}

QCoro::Task<void> HomeController::_refresh() {
  QPointer<HomeController> self(this);
  refreshing_ = true;
  emit refreshingChanged();
  co_await state_->refresh();
  if (!self) co_return;
  refreshing_ = false;
  emit refreshingChanged();
}
