#include "qbank/schedule.h"

#include <algorithm>
#include <cmath>

#include "qbank/local_day.h"

namespace corvane::backend::qbank {

SchedStep nextStep(const ScheduleRule& rule, const SchedState& before, bool correct,
                   std::int64_t nowMs, const QTimeZone& zone) {
  SchedState s = before;
  if (s.ease <= 0) s.ease = rule.startEase;
  if (!correct) {
    s.reps = 0;
    s.lapses += 1;
    s.ease = std::max(rule.minEase, s.ease - rule.easeLoss);
    s.intervalDays = rule.wrongDays;
  } else {
    s.reps += 1;
    int days;
    if (s.reps == 1) {
      days = rule.firstRightDays;
    } else {
      const int prev = std::max(before.intervalDays, rule.firstRightDays);
      days = int(std::ceil(prev * s.ease));
      days = std::max(days, prev + 1);  // the gap always grows while answers stay right
    }
    s.intervalDays = std::min(days, rule.maxDays);
    s.ease = std::min(rule.maxEase, s.ease + rule.easeGain);
  }
  s.ease = std::round(s.ease * 100.0) / 100.0;  // keep the factor free of drift from repeated sums
  const QDate today = localDate(nowMs, zone);
  return {s, startOfDayMs(today.addDays(s.intervalDays), zone)};
}

}  // namespace corvane::backend::qbank
