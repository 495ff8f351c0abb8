#include "qbank/analytics.h"

#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/db.h"
#include "core/server.h"
#include "core/time_util.h"
#include "qbank/activity.h"
#include "qbank/install.h"
#include "qbank/local_day.h"
#include "qbank/mocks.h"
#include "qbank/selection.h"
#include "qbank/summaries.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

struct Sums {
  long long available = 0;
  long long attempted = 0;      // distinct questions answered
  long long latestCorrect = 0;  // … whose latest answer was right
  long long firstCorrect = 0;
  long long attempts = 0;
  long long correct = 0;
  long long timed = 0;
  long long totalMs = 0;

  void add(const Sums& o) {
    available += o.available;
    attempted += o.attempted;
    latestCorrect += o.latestCorrect;
    firstCorrect += o.firstCorrect;
    attempts += o.attempts;
    correct += o.correct;
    timed += o.timed;
    totalMs += o.totalMs;
  }
};

json share(long long part, long long whole) {
  return whole > 0 ? json(double(part) / double(whole)) : json(nullptr);
}
json average(long long total, long long n) {
  return n > 0 ? json(std::llround(double(total) / double(n))) : json(nullptr);
}

json areaStat(const QString& id, const Sums& s) {
  return {{"id", id.toStdString()},
          {"available", s.available},
          {"attempted", s.attempted},
          {"latest_correct", s.latestCorrect},
          {"attempts", s.attempts},
          {"accuracy", share(s.correct, s.attempts)},
          {"avg_response_ms", average(s.totalMs, s.timed)}};
}

}  // namespace

json computeAnalytics(Db& db, const QbankConfig& cfg, const QString& userId, std::int64_t nowMs) {
  const QDate today = localDate(nowMs, cfg.zone);
  const std::int64_t todayStart = startOfDayMs(today, cfg.zone);

  return db.read([&] {
    // Topics and subtopics, in syllabus order, with their question counts.
    std::vector<QString> catOrder, subOrder;
    std::map<QString, Sums> cats, subs;
    std::map<QString, QString> catOfSub;
    QSqlQuery r = db.exec("SELECT id FROM categories ORDER BY sort, id");
    while (r.next()) {
      catOrder.push_back(r.value(0).toString());
      cats[catOrder.back()];
    }
    r = db.exec("SELECT id, category_id FROM subcategories ORDER BY sort, id");
    while (r.next()) {
      subOrder.push_back(r.value(0).toString());
      subs[subOrder.back()];
      catOfSub[subOrder.back()] = r.value(1).toString();
    }
    r = db.exec("SELECT subcategory_id, COUNT(*) FROM questions GROUP BY subcategory_id");
    while (r.next()) subs[r.value(0).toString()].available = r.value(1).toLongLong();

    // The user's summary per subtopic.
    r = db.exec(
        "SELECT subcategory_id, attempted, latest_correct, first_correct, attempts, correct, timed,"
        " total_ms FROM qb_sub_stats WHERE user_id = ?",
        {userId});
    while (r.next()) {
      const auto it = subs.find(r.value(0).toString());
      if (it == subs.end()) continue;  // a subtopic the bank no longer has
      Sums& s = it->second;
      s.attempted = r.value(1).toLongLong();
      s.latestCorrect = r.value(2).toLongLong();
      s.firstCorrect = r.value(3).toLongLong();
      s.attempts = r.value(4).toLongLong();
      s.correct = r.value(5).toLongLong();
      s.timed = r.value(6).toLongLong();
      s.totalMs = r.value(7).toLongLong();
    }
    Sums all;
    for (const auto& [id, s] : subs) {
      cats[catOfSub[id]].add(s);
      all.add(s);
    }
    json categories = json::array(), subcategories = json::array();
    for (const QString& id : catOrder) categories.push_back(areaStat(id, cats[id]));
    for (const QString& id : subOrder) subcategories.push_back(areaStat(id, subs[id]));

    long long blanks = 0;
    json mocks = json::array();
    r = db.exec(
        "SELECT name, score, total, unanswered, finished_at, started_at FROM qb_mocks"
        " WHERE user_id = ? AND finished_at IS NOT NULL ORDER BY finished_at DESC, id",
        {userId});
    while (r.next()) {
      blanks += r.value(3).toLongLong();
      if (mocks.size() >= std::size_t(kMocksListed)) continue;
      const std::int64_t finished = r.value(4).toLongLong();
      mocks.push_back({{"name", str(r.value(0))},
                       {"score", r.value(1).toInt()},
                       {"total", r.value(2).toInt()},
                       {"unanswered", r.value(3).toInt()},
                       {"at", rfc3339(finished)},
                       {"minutes_used", (finished - r.value(5).toLongLong() + 59999) / 60000}});
    }

    json byMode = json::object();
    for (const char* m : {"practice", "review", "mock"})
      byMode[m] = {{"attempts", 0},
                   {"unique", 0},
                   {"correct", 0},
                   {"accuracy", nullptr},
                   {"avg_response_ms", nullptr}};
    r = db.exec(
        "SELECT mode, questions, attempts, correct, timed, total_ms FROM qb_mode_stats"
        " WHERE user_id = ?",
        {userId});
    while (r.next()) {
      const long long attempts = r.value(2).toLongLong(), correct = r.value(3).toLongLong();
      byMode[str(r.value(0))] = {
          {"attempts", attempts},
          {"unique", r.value(1).toLongLong()},
          {"correct", correct},
          {"accuracy", share(correct, attempts)},
          {"avg_response_ms", average(r.value(5).toLongLong(), r.value(4).toLongLong())}};
    }

    json weak = json::array();
    for (const WeakArea& w : weakSubcategories(db, userId)) weak.push_back(w.id.toStdString());

    // Days: the last 12 weeks cover the last 30 days.
    const QDate from = weekStart(today).addDays(-7 * (kWeeklyWeeks - 1));
    std::map<QDate, DayCount> byDay;
    long long doneToday = 0, done7d = 0;
    r = db.exec(
        "SELECT day, answered, correct, revised FROM qb_daily WHERE user_id = ? AND day >= ?",
        {userId, QString::fromStdString(isoDate(std::min(from, today.addDays(-kDailyDays))))});
    while (r.next()) {
      const QDate d = QDate::fromString(r.value(0).toString(), Qt::ISODate);
      byDay[d] = {r.value(1).toInt(), r.value(2).toInt()};
      if (d == today) doneToday = r.value(3).toLongLong();
      if (d > today.addDays(-7) && d <= today) done7d += r.value(3).toLongLong();
    }
    Streak streak;
    const StreakSummary kept = readStreak(db, userId);
    if (kept.lastDay.isValid() && kept.lastDay <= today) {
      streak.longest = kept.longest;
      if (kept.lastDay >= today.addDays(-1)) streak.current = kept.run;
    } else if (kept.lastDay.isValid()) {
      // Answers dated after today (the clock was set back): count only the days up to today.
      std::vector<QDate> active;
      r = db.exec("SELECT day FROM qb_daily WHERE user_id = ? AND answered > 0 ORDER BY day",
                  {userId});
      while (r.next()) active.push_back(QDate::fromString(r.value(0).toString(), Qt::ISODate));
      streak = streaks(active, today);
    }
    const DayCount todayCount = byDay.count(today) ? byDay[today] : DayCount{};

    json revision = {{"in_schedule", 0}, {"due_now", 0},          {"overdue", 0},
                     {"flagged", 0},     {"repeatedly_wrong", 0}, {"done_today", doneToday},
                     {"done_7d", done7d}};
    // Scheduled questions counted per due date (-1: no date, due at once).
    r = db.exec(
        "SELECT SUM(scheduled), SUM(CASE WHEN due_at <= ? THEN scheduled ELSE 0 END),"
        " SUM(CASE WHEN due_at >= 0 AND due_at < ? THEN scheduled ELSE 0 END), SUM(flagged),"
        " SUM(repeated) FROM qb_rev_stats WHERE user_id = ?",
        {qlonglong(nowMs), qlonglong(todayStart), userId});
    if (r.next()) {
      revision["in_schedule"] = r.value(0).toLongLong();
      revision["due_now"] = r.value(1).toLongLong();
      revision["overdue"] = r.value(2).toLongLong();
      revision["flagged"] = r.value(3).toLongLong();
      revision["repeatedly_wrong"] = r.value(4).toLongLong();
    }

    json goals = {{"daily_questions", 30}, {"exam_date", nullptr}};
    r = db.exec("SELECT daily_questions, exam_date FROM user_goals WHERE user_id = ?", {userId});
    if (r.next()) {
      goals["daily_questions"] = r.value(0).toInt();
      goals["exam_date"] = r.value(1).isNull() ? json(nullptr) : json(str(r.value(1)));
    }
    long long bookmarks = 0;
    r = db.exec(
        "SELECT COUNT(*) FROM bookmarks b JOIN questions q ON q.id = b.question_id WHERE b.user_id "
        "= ?",
        {userId});
    if (r.next()) bookmarks = r.value(0).toLongLong();

    return json{
        {"totals",
         {{"available", all.available},
          {"unique_attempted", all.attempted},
          {"unique_correct", all.latestCorrect},
          {"unique_incorrect", all.attempted - all.latestCorrect},
          {"unanswered", blanks},
          {"attempts", all.attempts},
          {"correct_attempts", all.correct},
          {"accuracy", share(all.correct, all.attempts)},
          {"first_try_accuracy", share(all.firstCorrect, all.attempted)},
          {"avg_response_ms", average(all.totalMs, all.timed)}}},
        {"by_mode", byMode},
        {"categories", categories},
        {"subcategories", subcategories},
        {"weak", weak},
        {"daily", dailySeries(byDay, today, kDailyDays)},
        {"weekly", weeklySeries(byDay, today, kWeeklyWeeks)},
        {"streak", {{"current", streak.current}, {"longest", streak.longest}}},
        {"today", {{"answered", todayCount.answered}, {"correct", todayCount.correct}}},
        {"revision", revision},
        {"mocks", mocks},
        {"goals", goals},
        {"bookmarks", bookmarks},
    };
  });
}

void installAnalytics(Registry& registry) {
  registry.addRpc("my_analytics", [](RpcCall& call) -> Reply {
    const QbankConfig cfg = QbankConfig::from(call.server);
    const QString userId = QString::fromStdString(call.caller.userId);
    const std::int64_t now = call.server.clock().nowMs();
    // Papers whose time ran out without a submission count among the results from now on.
    markExpiredMocks(call.server.db(), cfg, userId, now);
    return Reply::json(200, computeAnalytics(call.server.db(), cfg, userId, now));
  });
}

}  // namespace corvane::backend::qbank
