#include "qbank/limits.h"

#include <algorithm>

#include "core/db.h"
#include "qbank/local_day.h"

namespace corvane::backend::qbank {

ServedWindows servedWindows(std::int64_t nowMs, const QTimeZone& zone) {
  return {QStringLiteral("h%1").arg(nowMs / 3600000),
          QStringLiteral("d") + QString::fromStdString(isoDate(localDate(nowMs, zone)))};
}

int remainingAllowance(Db& db, const QString& userId, int hourly, int daily, std::int64_t nowMs,
                       const QTimeZone& zone) {
  const ServedWindows w = servedWindows(nowMs, zone);
  int hourN = 0, dayN = 0;
  QSqlQuery r = db.exec("SELECT win, n FROM qb_served WHERE user_id = ? AND win IN (?, ?)",
                        {userId, w.hour, w.day});
  while (r.next()) {
    if (r.value(0).toString() == w.hour)
      hourN = r.value(1).toInt();
    else
      dayN = r.value(1).toInt();
  }
  return std::max(0, std::min(hourly - hourN, daily - dayN));
}

void countServed(Db& db, const QString& userId, const std::vector<QString>& ids, std::int64_t nowMs,
                 const QTimeZone& zone) {
  const int n = int(ids.size());
  if (n <= 0) return;
  recordServed(db, userId, ids, nowMs);
  const ServedWindows w = servedWindows(nowMs, zone);
  for (const QString& win : {w.hour, w.day})
    db.exec(
        "INSERT INTO qb_served (user_id, win, n) VALUES (?, ?, ?)"
        " ON CONFLICT (user_id, win) DO UPDATE SET n = qb_served.n + excluded.n",
        {userId, win, n});
  // Past windows are of no further use. Only older ones go: a request that read the clock
  // before another one of the same user (and waited for the store behind it) must not take that
  // one's newer window with it.
  db.exec(
      "DELETE FROM qb_served WHERE user_id = ? AND ((win LIKE 'h%' AND"
      " CAST(SUBSTR(win, 2) AS BIGINT) < ?) OR (win LIKE 'd%' AND win < ?))",
      {userId, qlonglong(nowMs / 3600000), w.day});
}

void recordServed(Db& db, const QString& userId, const std::vector<QString>& ids,
                  std::int64_t nowMs) {
  for (const QString& id : ids)
    db.exec(
        "INSERT INTO qb_served_questions (user_id, question_id, served_at) VALUES (?, ?, ?)"
        " ON CONFLICT (user_id, question_id) DO UPDATE SET served_at = excluded.served_at",
        {userId, id, qlonglong(nowMs)});
  // What can no longer be answered need not be kept.
  db.exec("DELETE FROM qb_served_questions WHERE user_id = ? AND served_at <= ?",
          {userId, qlonglong(nowMs - kAnswerableMs)});
}

bool servedRecently(Db& db, const QString& userId, const QString& questionId, std::int64_t nowMs) {
  return db
      .query(
          "SELECT 1 FROM qb_served_questions WHERE user_id = ? AND question_id = ?"
          " AND served_at > ?",
          {userId, questionId, qlonglong(nowMs - kAnswerableMs)})
      .next();
}

}  // namespace corvane::backend::qbank
