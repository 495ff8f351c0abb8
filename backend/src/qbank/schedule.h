#pragma once
// The revision schedule's rule: FSRS (the Free Spaced Repetition Scheduler, version 6) with its
// published default parameters. Per question a stability (days until the chance of recall falls
// to 90 %) and a difficulty (1 to 10); every answer is a review graded "again" (wrong) or "good"
// (right) at the time actually elapsed since the last one. backend/README.md ("Revision
// schedule") gives the formulas.
#include <QDate>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>

namespace corvane::backend::qbank {

struct ScheduleRule {
  // FSRS-6 default parameters w0 … w20.
  std::array<double, 21> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                              0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                              1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  double desiredRetention = 0.9;  // a review falls due when recall is predicted to drop to this
  int maxDays = 365;              // no question waits longer than this
};

// The per-user, per-question part of the schedule that the rule updates.
struct SchedState {
  double stability = 0;           // days; 0: never reviewed
  double difficulty = 0;          // 1 … 10; 0: never reviewed
  std::int64_t lastReviewMs = 0;  // 0: never reviewed
  std::int64_t dueMs = 0;         // 0: no date (due at once)
  int intervalDays = 0;           // the gap chosen by the last answer
  int reps = 0;                   // right answers in a row since the last miss
  int lapses = 0;                 // wrong answers in all
};

struct SchedStep {
  SchedState state;
  std::int64_t dueMs = 0;  // the start of the local day on which the question is due again
};

enum class Grade { Again = 1, Good = 3 };

// The model's parts, each one formula of the README.
namespace fsrs {
// The predicted chance of recall `elapsedDays` after a review that left `stability`.
double retrievability(const ScheduleRule& rule, double elapsedDays, double stability);
// Days after a review until recall is predicted to fall to the desired retention (unrounded).
double interval(const ScheduleRule& rule, double stability);
double initialStability(const ScheduleRule& rule, Grade g);
double initialDifficulty(const ScheduleRule& rule, Grade g);
double nextDifficulty(const ScheduleRule& rule, double difficulty, Grade g);
// Stability after a review `elapsedDays` after the last one (recall chance r by then).
double nextStability(const ScheduleRule& rule, double stability, double difficulty, double r,
                     double elapsedDays, Grade g);
}  // namespace fsrs

// Applies one answer at nowMs. A wrong answer is due the next day; a right one when recall is
// predicted to fall to the desired retention, later than the last gap when the question was due,
// and never sooner than it already was. Due dates fall at the start of a calendar day in zone, so
// a question missed in the evening is back the next morning; none falls after the exam day while
// that day is still ahead.
SchedStep nextStep(const ScheduleRule& rule, const SchedState& before, bool correct,
                   std::int64_t nowMs, const QTimeZone& zone,
                   std::optional<QDate> examDate = std::nullopt);

}  // namespace corvane::backend::qbank
