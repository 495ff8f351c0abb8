#pragma once
// Calendar days in the server's time zone. Revision due dates, daily limits and the analytics'
// days and streaks all count days the way the user's wall clock does, not in UTC.
#include <QDate>
#include <QTimeZone>
#include <cstdint>
#include <string>

namespace corvane::backend::qbank {

// The zone named by the setting; UTC when the name is unknown to the system's zone data.
QTimeZone zoneNamed(const std::string& name);
// The calendar day that contains the instant ms.
QDate localDate(std::int64_t ms, const QTimeZone& zone);
// The first instant of day (midnight, or the first valid time when a clock change skips it).
std::int64_t startOfDayMs(const QDate& day, const QTimeZone& zone);
// Monday of the week that holds day.
QDate weekStart(const QDate& day);
// "YYYY-MM-DD"
std::string isoDate(const QDate& day);

}  // namespace corvane::backend::qbank
