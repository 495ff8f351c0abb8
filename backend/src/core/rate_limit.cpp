#include "core/rate_limit.h"

#include <algorithm>
#include <atomic>

#include "core/db.h"

namespace corvane::backend {

namespace {
// Records for keys that never come back (one-off addresses) would stay for ever; every so often
// drop everything older than the longest window in use.
void pruneNow(Db& db, std::int64_t nowMs) {
  static std::atomic<unsigned> calls{0};
  if (calls++ % 256 != 0) return;
  db.exec("DELETE FROM rate_events WHERE at < ?", {qlonglong(nowMs - 24LL * 3600 * 1000)});
}
}  // namespace

bool rateHit(Db& db, const std::string& bucket, const std::string& key, int limit, int windowS,
             std::int64_t nowMs) {
  pruneNow(db, nowMs);
  const std::int64_t since = nowMs - static_cast<std::int64_t>(windowS) * 1000;
  db.exec("DELETE FROM rate_events WHERE bucket = ? AND key = ? AND at <= ?",
          {qv(bucket), qv(key), qlonglong(since)});
  QSqlQuery q = db.exec("SELECT COUNT(*) FROM rate_events WHERE bucket = ? AND key = ? AND at > ?",
                        {qv(bucket), qv(key), qlonglong(since)});
  const int count = q.next() ? q.value(0).toInt() : 0;
  if (count >= limit) return false;
  db.exec("INSERT INTO rate_events (bucket, key, at) VALUES (?, ?, ?)",
          {qv(bucket), qv(key), qlonglong(nowMs)});
  return true;
}

int emailHit(Db& db, const std::string& address, int minGapS, int perHour, std::int64_t nowMs) {
  pruneNow(db, nowMs);
  const std::int64_t hourAgo = nowMs - 3600 * 1000;
  db.exec("DELETE FROM rate_events WHERE bucket = 'email' AND key = ? AND at <= ?",
          {qv(address), qlonglong(hourAgo)});
  QSqlQuery q = db.exec(
      "SELECT COUNT(*), MAX(at), MIN(at) FROM rate_events WHERE bucket = 'email' AND key = ? AND "
      "at > ?",
      {qv(address), qlonglong(hourAgo)});
  int count = 0;
  std::int64_t last = 0, first = 0;
  if (q.next()) {
    count = q.value(0).toInt();
    last = q.value(1).toLongLong();
    first = q.value(2).toLongLong();
  }
  if (count > 0 && nowMs - last < static_cast<std::int64_t>(minGapS) * 1000)
    return static_cast<int>(
        std::max<std::int64_t>(1, (last + minGapS * 1000LL - nowMs + 999) / 1000));
  if (count >= perHour)
    return static_cast<int>(
        std::max<std::int64_t>(1, (first + 3600 * 1000LL - nowMs + 999) / 1000));
  db.exec("INSERT INTO rate_events (bucket, key, at) VALUES ('email', ?, ?)",
          {qv(address), qlonglong(nowMs)});
  return 0;
}

}  // namespace corvane::backend
