/*
 * Turns AppState's analytics into the QVariant maps and lists that the two performance pages bind
 * to. Each controller connects to AppState::changed and then runs rebuild once, so a page created
 * after the data arrived is filled at once. rebuild recomputes every property through
 * analytics_rules and emits a single changed signal that covers all of them. PerformanceController
 * also runs pull-to-refresh as a coroutine. TopicPerformanceController keeps the sort choice and
 * the set of open topic cards across rebuilds.
 */
#include "features/analytics/performance_controller.h"

#include <QPointer>

#include "data/app_state.h"
#include "features/common/formatters.h"
#include "features/practice_session/practice_controller.h"

namespace {

// Widens each value into a QVariant so that QML reads a plain array of numbers.
QVariantList integers(const QList<qint64>& values) {
  QVariantList out;
  out.reserve(values.size());
  for (qint64 v : values) out << v;
  return out;
}

// QVariantMap keys are strings, so bar 3 becomes "3". Charts.labelTexts reads the keys back with
// QString::number.
QVariantMap indexed(const QMap<int, QString>& labels) {
  QVariantMap out;
  for (auto it = labels.cbegin(); it != labels.cend(); ++it)
    out.insert(QString::number(it.key()), it.value());
  return out;
}

// Produces the values, overlay, labels and names that Charts.layout, barNames and labelTexts take
// from QML.
QVariantMap activity(const QList<DayStat>& periods, int every, bool byDay) {
  const analytics::ActivityChart c = analytics::activityChart(periods, every, byDay);
  return {{QStringLiteral("values"), integers(c.values)},
          {QStringLiteral("overlay"), integers(c.overlay)},
          {QStringLiteral("labels"), indexed(c.labels)},
          {QStringLiteral("names"), c.names},
          {QStringLiteral("caption"), c.caption}};
}

}  // namespace

PerformanceController::PerformanceController(QObject* parent)
    : QObject(parent), state_(AppState::instance()) {
  connect(state_, &AppState::changed, this, &PerformanceController::rebuild);
  rebuild();
}

void PerformanceController::rebuild() {
  const std::optional<Analytics>& a = state_->analytics();
  // Without analytics the previous maps stay as they are and only loaded turns false; changed
  // still fires.
  loaded_ = a.has_value();
  if (a) {
    figures_ = {
        {QStringLiteral("attempted"), fmt::fmtInt(a->unique_attempted)},
        {QStringLiteral("accuracy"), fmt::fmtPct(a->accuracy)},
        {QStringLiteral("firstTry"), fmt::fmtPct(a->first_try_accuracy)},
        {QStringLiteral("right"), fmt::fmtInt(a->unique_correct)},
        {QStringLiteral("wrong"), fmt::fmtInt(a->unique_incorrect)},
        {QStringLiteral("blanks"), fmt::fmtInt(a->unanswered)},
        {QStringLiteral("completion"), a->completion()},
        {QStringLiteral("completionText"), analytics::completionText(*a)},
        {QStringLiteral("avgTime"), fmt::fmtMs(a->avg_response_ms)},
        {QStringLiteral("streak"), analytics::streakText(a->streak_current)},
        {QStringLiteral("longest"), analytics::longestStreakText(a->streak_longest)},
        {QStringLiteral("attempts"), fmt::fmtInt(a->attempts)},
    };
    // Cleared first, otherwise the rows would pile up across rebuilds.
    modeRows_.clear();
    for (const analytics::ModeRow& r : analytics::modeRows(a->by_mode))
      modeRows_ << QVariantMap{
          {QStringLiteral("key"), r.key},         {QStringLiteral("label"), r.label},
          {QStringLiteral("answers"), r.answers}, {QStringLiteral("questions"), r.questions},
          {QStringLiteral("right"), r.right},     {QStringLiteral("time"), r.time}};
    daily_ = activity(a->daily, kDailyEvery, true);
    weekly_ = activity(a->weekly, kWeeklyEvery, false);
    // Taken from the raw list, while the chart map is built even when the list is empty.
    hasMocks_ = !a->mocks.isEmpty();
    const analytics::MockChart m = analytics::mockChart(a->mocks);
    mocks_ = {{QStringLiteral("values"), integers(m.values)},
              {QStringLiteral("labels"), indexed(m.labels)},
              {QStringLiteral("names"), m.names},
              {QStringLiteral("caption"), m.caption}};
    revision_ = {{QStringLiteral("share"), analytics::revisionShare(a->revision)},
                 {QStringLiteral("trailing"), analytics::revisionTrailing(a->revision)},
                 {QStringLiteral("caption"), analytics::revisionCaption(a->revision)}};
  }
  emit changed();
}

// The returned task is not awaited here; progress reaches the page through refreshing and changed.
void PerformanceController::refresh() { refreshNow(); }

QCoro::Task<void> PerformanceController::refreshNow() {
  // A second call while one refresh is running is dropped. state_ is a QPointer and is null once
  // AppState is gone.
  if (refreshing_ || !state_) co_return;
  // The page can destroy the controller during the await, so self is checked before any member is
  // touched again.
  QPointer<PerformanceController> self(this);
  refreshing_ = true;
  emit changed();
  co_await state_->refresh();
  if (!self) co_return;
  refreshing_ = false;
  emit changed();
}

TopicPerformanceController::TopicPerformanceController(QObject* parent)
    : QObject(parent), state_(AppState::instance()) {
  connect(state_, &AppState::changed, this, &TopicPerformanceController::rebuild);
  rebuild();
}

void TopicPerformanceController::setWeakestFirst(bool on) {
  // An unchanged value skips the rebuild and its changed signal.
  if (on == weakestFirst_) return;
  weakestFirst_ = on;
  rebuild();
}

void TopicPerformanceController::toggle(const QString& topicId) {
  // QSet::remove reports whether the id was present, so one call closes an open card and opens a
  // closed one.
  if (!expanded_.remove(topicId)) expanded_.insert(topicId);
  rebuild();
}

void TopicPerformanceController::practise(const QString& subtopicId) {
  // An unknown subtopic id, or no AppState, does nothing.
  const std::optional<Subcategory> sub = state_ ? state_->subcategory(subtopicId) : std::nullopt;
  if (!sub) return;
  const analytics::PracticeStart start = analytics::subtopicPractice(*sub);
  openPractice(start.filter, start.title);
}

void TopicPerformanceController::rebuild() {
  const std::optional<Analytics>& a = state_->analytics();
  loaded_ = a.has_value();
  // Cleared even without analytics, so the page gets an empty list.
  topics_.clear();
  if (a) {
    // A set of weak subtopic ids, so each subtopic below is a single lookup.
    const QSet<QString> weak(a->weak.cbegin(), a->weak.cend());
    for (const Category& c :
         analytics::orderTopics(state_->categories(), a->categories, weakestFirst_)) {
      const auto stat = analytics::areaOf(a->categories, c.id);
      QVariantList subs;
      for (const Subcategory& s : state_->subsOf(c.id)) {
        const auto subStat = analytics::areaOf(a->subcategories, s.id);
        subs << QVariantMap{{QStringLiteral("id"), s.id},
                            {QStringLiteral("name"), s.name},
                            {QStringLiteral("completion"), subStat ? subStat->completion() : 0.0},
                            {QStringLiteral("text"), analytics::areaText(subStat)},
                            {QStringLiteral("weak"), weak.contains(s.id)}};
      }
      topics_ << QVariantMap{{QStringLiteral("id"), c.id},
                             {QStringLiteral("name"), c.name},
                             {QStringLiteral("completion"), stat ? stat->completion() : 0.0},
                             {QStringLiteral("text"), analytics::areaText(stat)},
                             {QStringLiteral("expanded"), expanded_.contains(c.id)},
                             {QStringLiteral("subtopics"), subs}};
    }
  }
  emit changed();
}
