#include "qbank/activity.h"

#include <algorithm>

#include "qbank/local_day.h"

namespace corvane::backend::qbank {

using nlohmann::json;

json dailySeries(const std::map<QDate, DayCount>& byDay, const QDate& today, int days) {
  json out = json::array();
  for (int i = days - 1; i >= 0; --i) {
    const QDate d = today.addDays(-i);
    const auto it = byDay.find(d);
    const DayCount c = it == byDay.end() ? DayCount{} : it->second;
    out.push_back({{"day", isoDate(d)}, {"answered", c.answered}, {"correct", c.correct}});
  }
  return out;
}

json weeklySeries(const std::map<QDate, DayCount>& byDay, const QDate& today, int weeks) {
  json out = json::array();
  const QDate thisWeek = weekStart(today);
  for (int i = weeks - 1; i >= 0; --i) {
    const QDate from = thisWeek.addDays(-7 * i);
    const QDate to = from.addDays(7);
    DayCount sum;
    for (auto it = byDay.lower_bound(from); it != byDay.end() && it->first < to; ++it) {
      sum.answered += it->second.answered;
      sum.correct += it->second.correct;
    }
    out.push_back({{"week", isoDate(from)}, {"answered", sum.answered}, {"correct", sum.correct}});
  }
  return out;
}

Streak streaks(const std::vector<QDate>& activeDays, const QDate& today) {
  Streak s;
  int run = 0;
  QDate prev;
  for (const QDate& d : activeDays) {
    if (d > today) break;  // a clock set back must not invent a streak
    run = (prev.isValid() && prev.addDays(1) == d) ? run + 1 : 1;
    s.longest = std::max(s.longest, run);
    prev = d;
  }
  // The run that ends on the last active day counts as current only while it is still alive.
  if (prev.isValid() && (prev == today || prev == today.addDays(-1))) s.current = run;
  return s;
}

}  // namespace corvane::backend::qbank
