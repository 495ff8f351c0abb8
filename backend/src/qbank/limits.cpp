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

void countServed(Db& db, const QString& userId, int n, std::int64_t nowMs, const QTimeZone& zone) {
  if (n <= 0) return;
  const ServedWindows w = servedWindows(nowMs, zone);
  for (const QString& win : {w.hour, w.day})
    db.exec(
        "INSERT INTO qb_served (user_id, win, n) VALUES (?, ?, ?)"
        " ON CONFLICT (user_id, win) DO UPDATE SET n = qb_served.n + excluded.n",
        {userId, win, n});
  // Past windows are of no further use.
  db.exec("DELETE FROM qb_served WHERE user_id = ? AND win NOT IN (?, ?)", {userId, w.hour, w.day});
}

}  // namespace corvane::backend::qbank
