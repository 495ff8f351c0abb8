#pragma once
// The revision schedule's spacing rule. Every parameter of the rule lives in ScheduleRule so that
// the intervals can be tuned in one place; backend/README.md ("Revision schedule") explains it.
#include <QTimeZone>
#include <cstdint>

namespace corvane::backend::qbank {

struct ScheduleRule {
  int wrongDays = 1;       // a wrong answer brings the question back the next day
  int firstRightDays = 3;  // the first right answer after a miss (or ever) waits 3 days
  double startEase = 2.5;  // growth factor of a question never missed
  double minEase = 1.3;    // growth never falls below this, however often it is missed
  double maxEase = 2.5;    // nor rises above the starting factor
  double easeGain = 0.1;   // each right answer lets the question grow a little faster again
  double easeLoss = 0.2;   // each miss makes it grow more slowly
  int maxDays = 180;       // no question waits longer than this
};

// The per-user, per-question part of the schedule that the rule updates.
struct SchedState {
  int reps = 0;          // right answers in a row since the last miss
  int lapses = 0;        // wrong answers in all
  int intervalDays = 0;  // the gap chosen by the last answer
  double ease = 2.5;
};

struct SchedStep {
  SchedState state;
  std::int64_t dueMs = 0;  // the start of the local day on which the question is due again
};

// Applies one answer. Due dates fall at the start of a calendar day in zone, so a question
// missed in the evening is back the next morning rather than 24 hours later.
SchedStep nextStep(const ScheduleRule& rule, const SchedState& before, bool correct,
                   std::int64_t nowMs, const QTimeZone& zone);

}  // namespace corvane::backend::qbank
