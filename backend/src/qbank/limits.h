#pragma once
// Limits on questions served (practice sets, search results, mock papers): so many per user in
// the current clock hour and so many in the current calendar day. Counted in the database so
// that several server processes share them. Answers and mock submissions are never limited.
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <vector>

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

// Counts these questions as served and records when, for servedRecently. Every action that hands
// out questions (practice sets, search results, mock papers) calls it in the same write
// transaction as remainingAllowance.
void countServed(Db& db, const QString& userId, const std::vector<QString>& ids, std::int64_t nowMs,
                 const QTimeZone& zone);

// How long after it was served a question may be answered.
constexpr std::int64_t kAnswerableMs = 24LL * 3600 * 1000;
// Records the questions as served to the user at nowMs (countServed does; so may a test).
void recordServed(Db& db, const QString& userId, const std::vector<QString>& ids,
                  std::int64_t nowMs);
// Whether the question was served to the user within the last kAnswerableMs.
bool servedRecently(Db& db, const QString& userId, const QString& questionId, std::int64_t nowMs);

}  // namespace corvane::backend::qbank
