#include "qbank/schedule.h"

#include <algorithm>
#include <cmath>

#include "qbank/local_day.h"

namespace corvane::backend::qbank {

namespace {

constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;

double decay(const ScheduleRule& r) { return r.w[20]; }
// Chosen so that recall is 90 % when the elapsed time equals the stability.
double factor(const ScheduleRule& r) { return std::pow(0.9, -1.0 / decay(r)) - 1.0; }
double clampDifficulty(double d) { return std::clamp(d, 1.0, 10.0); }
double clampStability(double s) { return std::clamp(s, kMinStability, kMaxStability); }
double grade(Grade g) { return double(g); }

}  // namespace

namespace fsrs {

double retrievability(const ScheduleRule& rule, double elapsedDays, double stability) {
  return std::pow(1.0 + factor(rule) * std::max(0.0, elapsedDays) / clampStability(stability),
                  -decay(rule));
}

double interval(const ScheduleRule& rule, double stability) {
  return clampStability(stability) / factor(rule) *
         (std::pow(rule.desiredRetention, -1.0 / decay(rule)) - 1.0);
}

double initialStability(const ScheduleRule& rule, Grade g) {
  return clampStability(rule.w[std::size_t(g) - 1]);
}

double initialDifficulty(const ScheduleRule& rule, Grade g) {
  return clampDifficulty(rule.w[4] - std::exp(rule.w[5] * (grade(g) - 1.0)) + 1.0);
}

double nextDifficulty(const ScheduleRule& rule, double d, Grade g) {
  const double delta = -rule.w[6] * (grade(g) - 3.0);
  const double damped = d + delta * (10.0 - d) / 9.0;  // moves less the nearer it is to 10
  // A little way back towards the difficulty of a first answer graded "easy" (unclamped).
  const double easy = rule.w[4] - std::exp(rule.w[5] * 3.0) + 1.0;
  return clampDifficulty(rule.w[7] * easy + (1.0 - rule.w[7]) * damped);
}

double nextStability(const ScheduleRule& rule, double s, double d, double r, double elapsedDays,
                     Grade g) {
  const auto& w = rule.w;
  s = clampStability(s);
  if (elapsedDays < 1.0) {
    // Again on the same day: memory has had no time to fade, so the change is small, and a
    // right answer never weakens it.
    double increase = std::exp(w[17] * (grade(g) - 3.0 + w[18])) * std::pow(s, -w[19]);
    if (g == Grade::Good) increase = std::max(increase, 1.0);
    return clampStability(s * increase);
  }
  if (g == Grade::Again) {
    const double forgotten = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                             std::exp(w[14] * (1.0 - r));
    return clampStability(std::min(forgotten, s / std::exp(w[17] * w[18])));
  }
  // The less likely recall was, the more a right answer strengthens the memory.
  const double gain =
      std::exp(w[8]) * (11.0 - d) * std::pow(s, -w[9]) * (std::exp(w[10] * (1.0 - r)) - 1.0);
  return clampStability(s * (1.0 + gain));
}

}  // namespace fsrs

SchedStep nextStep(const ScheduleRule& rule, const SchedState& before, bool correct,
                   std::int64_t nowMs, const QTimeZone& zone, std::optional<QDate> examDate) {
  const Grade g = correct ? Grade::Good : Grade::Again;
  const bool reviewedBefore = before.lastReviewMs > 0 && before.stability > 0;
  SchedState s = before;
  if (!reviewedBefore) {
    s.stability = fsrs::initialStability(rule, g);
    s.difficulty = fsrs::initialDifficulty(rule, g);
  } else {
    // Whole calendar days, as due dates count them: a review on the day of the last one is a
    // same-day review.
    const double elapsed = double(
        std::max<qint64>(0, localDate(before.lastReviewMs, zone).daysTo(localDate(nowMs, zone))));
    const double r = fsrs::retrievability(rule, elapsed, before.stability);
    s.stability = fsrs::nextStability(rule, before.stability, before.difficulty, r, elapsed, g);
    s.difficulty = fsrs::nextDifficulty(rule, before.difficulty, g);
  }
  s.lastReviewMs = nowMs;

  const QDate today = localDate(nowMs, zone);
  QDate due;
  if (!correct) {
    s.reps = 0;
    s.lapses += 1;
    due = today.addDays(1);  // back the next day, whatever the model predicts
  } else {
    s.reps += 1;
    int days = int(std::lround(fsrs::interval(rule, s.stability)));
    // A review that was due lengthens the gap, so right answers push the question out at
    // growing intervals.
    const bool wasDue = before.dueMs <= 0 || before.dueMs <= nowMs;
    if (wasDue && reviewedBefore) days = std::max(days, before.intervalDays + 1);
    due = today.addDays(std::clamp(days, 1, rule.maxDays));
    // An early right answer never brings the question back sooner than it already was.
    if (before.dueMs > nowMs) due = std::max(due, localDate(before.dueMs, zone));
  }
  if (examDate && *examDate > today) due = std::min(due, *examDate);
  s.intervalDays = int(today.daysTo(due));
  s.dueMs = startOfDayMs(due, zone);
  return {s, s.dueMs};
}

}  // namespace corvane::backend::qbank
