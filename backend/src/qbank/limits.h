#pragma once
// Limits on questions served (practice sets, search results, mock papers): so many per user in
// the current clock hour and so many in the current calendar day. Counted in the database so
// that several server processes share them. Answers and mock submissions are never limited.
#include <QString>
#include <QTimeZone>
#include <cstdint>

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

struct ServedWindows {
  QString hour;  // "h<hour number since the epoch>"
  QString day;   // "d<YYYY-MM-DD>" in the server's zone
};
ServedWindows servedWindows(std::int64_t nowMs, const QTimeZone& zone);

// How many more questions the user may be served now (0: refuse with rate_limited).
int remainingAllowance(Db& db, const QString& userId, int hourly, int daily, std::int64_t nowMs,
                       const QTimeZone& zone);

// Counts n questions as served. Call in the same write transaction as remainingAllowance.
void countServed(Db& db, const QString& userId, int n, std::int64_t nowMs, const QTimeZone& zone);

}  // namespace corvane::backend::qbank
