#pragma once
// Day-by-day activity: the filled series of the last N days and weeks, and streaks. Kept free of
// the database so the calendar arithmetic can be tested on its own.
#include <QDate>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace corvane::backend::qbank {

struct DayCount {
  int answered = 0;
  int correct = 0;
};

// One entry per day for the `days` days ending today, oldest first, empty days included:
// [{"day": "YYYY-MM-DD", "answered", "correct"}].
nlohmann::json dailySeries(const std::map<QDate, DayCount>& byDay, const QDate& today, int days);
// One entry per week (Monday to Sunday) for the `weeks` weeks ending with this week, oldest first:
// [{"week": date of the Monday, "answered", "correct"}].
nlohmann::json weeklySeries(const std::map<QDate, DayCount>& byDay, const QDate& today, int weeks);

struct Streak {
  int current =
      0;  // active days in a row up to today, or up to yesterday while today is still open
  int longest = 0;
};
// activeDays: days with at least one answer, ascending, no duplicates.
Streak streaks(const std::vector<QDate>& activeDays, const QDate& today);

}  // namespace corvane::backend::qbank
