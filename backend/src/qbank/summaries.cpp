/*
 * Keeps per-user summary tables: per-subtopic and per-mode answer totals, the answering streak,
 * and revision counts bucketed by due date. addToSummaries updates the first three as each answer
 * is recorded. Database triggers on revision_schedule keep qb_rev_stats current, and they count
 * only rows whose question is in the bank. rebuildSummaries recomputes every table from qb_state,
 * qb_mode_state, revision_schedule and qb_daily. installSummaries registers migration 150, whose
 * callback installs the triggers for the running store and then rebuilds so the counts start out
 * matching the existing rows.
 */
#include "qbank/summaries.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/db.h"
#include "qbank/activity.h"
#include "qbank/local_day.h"
#include "qbank/recording.h"

namespace corvane::backend::qbank {

namespace {

// One schedule row's share of its due date's counts (a NULL due date, a flagged question never
// missed, is due at once: bucket -1).
#define REV_SHARE(ROW)                                                                       \
  "(CASE WHEN " ROW ".lapses > 0 OR " ROW ".flagged = 1 THEN 1 ELSE 0 END), (CASE WHEN " ROW \
  ".flagged = 1 THEN 1 ELSE 0 END), (CASE WHEN " ROW ".lapses >= 2 THEN 1 ELSE 0 END)"

// Adds one row's shares to its (user, due date) bucket, creating the bucket if needed. A NULL due
// date goes to bucket -1.
#define REV_ADD(ROW) \
  "INSERT INTO qb_rev_stats (user_id, due_at, scheduled, flagged, repeated) VALUES (" ROW \
  ".user_id, COALESCE(" ROW ".due_at, -1), " REV_SHARE(ROW)                             \
  ") ON CONFLICT (user_id, due_at) DO UPDATE SET"                                       \
  " scheduled = qb_rev_stats.scheduled + excluded.scheduled,"                           \
  " flagged = qb_rev_stats.flagged + excluded.flagged,"                                 \
  " repeated = qb_rev_stats.repeated + excluded.repeated;"

// Subtracts the same shares, then deletes the bucket once all three counts reach zero. Example: a
// bucket of (1, 1, 0) loses a flagged row with no lapses and becomes (0, 0, 0), so it is deleted.
#define REV_REMOVE(ROW)                                                                  \
  "UPDATE qb_rev_stats SET"                                                              \
  " scheduled = scheduled - (CASE WHEN " ROW ".lapses > 0 OR " ROW                       \
  ".flagged = 1 THEN 1 ELSE 0 "                                                          \
  "END),"                                                                                \
  " flagged = flagged - (CASE WHEN " ROW                                                 \
  ".flagged = 1 THEN 1 ELSE 0 END),"                                                     \
  " repeated = repeated - (CASE WHEN " ROW                                               \
  ".lapses >= 2 THEN 1 ELSE 0 END)"                                                      \
  " WHERE user_id = " ROW ".user_id AND due_at = COALESCE(" ROW                          \
  ".due_at, -1);"                                                                        \
  " DELETE FROM qb_rev_stats WHERE user_id = " ROW ".user_id AND due_at = COALESCE(" ROW \
  ".due_at, -1) AND scheduled = 0 AND flagged = 0 AND repeated = 0;"

// Rows of questions not in the bank are skipped, matching the join with questions in
// rebuildSummaries.
#define IN_BANK(ROW) "EXISTS (SELECT 1 FROM questions WHERE id = " ROW ".question_id)"

const std::vector<std::string> kTables = {
    "CREATE TABLE qb_sub_stats ("
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " subcategory_id TEXT NOT NULL,"
    " attempted INTEGER NOT NULL,"
    " latest_correct INTEGER NOT NULL,"
    " first_correct INTEGER NOT NULL,"
    " attempts INTEGER NOT NULL,"
    " correct INTEGER NOT NULL,"
    " timed INTEGER NOT NULL,"
    " total_ms BIGINT NOT NULL,"
    " PRIMARY KEY (user_id, subcategory_id))",
    "CREATE TABLE qb_mode_stats ("
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " mode TEXT NOT NULL,"
    " questions INTEGER NOT NULL,"
    " attempts INTEGER NOT NULL,"
    " correct INTEGER NOT NULL,"
    " timed INTEGER NOT NULL,"
    " total_ms BIGINT NOT NULL,"
    " PRIMARY KEY (user_id, mode))",
    "CREATE TABLE qb_user_stats ("
    " user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
    " streak_day TEXT NOT NULL,"
    " streak_run INTEGER NOT NULL,"
    " streak_longest INTEGER NOT NULL)",
    "CREATE TABLE qb_rev_stats ("
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " due_at BIGINT NOT NULL,"
    " scheduled INTEGER NOT NULL,"
    " flagged INTEGER NOT NULL,"
    " repeated INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, due_at))",
};

// SQLite: one trigger per direction (a trigger's WHEN covers the whole trigger).
const std::vector<std::string> kSqliteTriggers = {
    "CREATE TRIGGER qb_rev_insert AFTER INSERT ON revision_schedule WHEN " IN_BANK(
        "NEW") " BEGIN " REV_ADD("NEW") " END",
    "CREATE TRIGGER qb_rev_update_old AFTER UPDATE OF flagged, due_at, lapses ON "
    "revision_schedule WHEN " IN_BANK("OLD") " BEGIN " REV_REMOVE("OLD") " END",
    "CREATE TRIGGER qb_rev_update_new AFTER UPDATE OF flagged, due_at, lapses ON "
    "revision_schedule WHEN " IN_BANK("NEW") " BEGIN " REV_ADD("NEW") " END",
    "CREATE TRIGGER qb_rev_delete AFTER DELETE ON revision_schedule WHEN " IN_BANK(
        "OLD") " BEGIN " REV_REMOVE("OLD") " END",
};

// One function serves every operation. An update removes the old row's shares and then adds the
// new row's, and each half is tested separately against the bank. RETURN NULL is ignored for AFTER
// row triggers.
const std::vector<std::string> kPostgresTriggers = {
    "CREATE FUNCTION qb_rev_track() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP <> 'INSERT' AND " IN_BANK("OLD") " THEN " REV_REMOVE("OLD") " END IF;"
    " IF TG_OP <> 'DELETE' AND " IN_BANK("NEW") " THEN " REV_ADD("NEW") " END IF;"
    " RETURN NULL; END $$",
    "CREATE TRIGGER qb_rev_insert_delete AFTER INSERT OR DELETE ON revision_schedule"
    " FOR EACH ROW EXECUTE FUNCTION qb_rev_track()",
    "CREATE TRIGGER qb_rev_update AFTER UPDATE OF flagged, due_at, lapses ON revision_schedule"
    " FOR EACH ROW EXECUTE FUNCTION qb_rev_track()",
};

// Duplicate days are removed after sorting. The streak is measured back from the latest active
// day, and no days gives the default summary.
StreakSummary streakOf(std::vector<QDate> active) {
  std::sort(active.begin(), active.end());
  active.erase(std::unique(active.begin(), active.end()), active.end());
  StreakSummary s;
  if (active.empty()) return s;
  s.lastDay = active.back();
  const Streak st = streaks(active, s.lastDay);
  s.run = st.current;
  s.longest = st.longest;
  return s;
}

// The day is stored as ISO text, which readStreak parses back.
void storeStreak(Db& db, const QString& userId, const StreakSummary& s) {
  db.exec(
      "INSERT INTO qb_user_stats (user_id, streak_day, streak_run, streak_longest)"
      " VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET streak_day = excluded.streak_day,"
      " streak_run = excluded.streak_run, streak_longest = excluded.streak_longest",
      {userId, QString::fromStdString(isoDate(s.lastDay)), s.run, s.longest});
}

}  // namespace

void installSummaries(Registry& registry) {
  registry.addMigration({150, "analytics summaries", kTables, [](Db& db) {
                           for (const auto& sql :
                                db.isPostgres() ? kPostgresTriggers : kSqliteTriggers)
                             db.exec(QString::fromStdString(sql));
                           rebuildSummaries(db);
                         }});
}

// Without a row, lastDay is an invalid date, which addToSummaries treats as the first active day.
StreakSummary readStreak(Db& db, const QString& userId) {
  auto r =
      db.query("SELECT streak_day, streak_run, streak_longest FROM qb_user_stats WHERE user_id = ?",
               {userId});
  StreakSummary s;
  if (r.next()) {
    s.lastDay = QDate::fromString(r.value(0).toString(), Qt::ISODate);
    s.run = r.value(1).toInt();
    s.longest = r.value(2).toInt();
  }
  return s;
}

void addToSummaries(Db& db, const AnswerInput& a, const QDate& day) {
  // An answer counts as timed only when it carries a duration; otherwise it adds 0 ms.
  const int correct = a.correct ? 1 : 0;
  const int timed = a.ms ? 1 : 0;
  const qlonglong ms = a.ms.value_or(0);
  const QString mode = QString::fromStdString(a.mode);

  // The question's subtopic, and whether this user has answered it before (in this mode).
  auto r = db.query(
      "SELECT q.subcategory_id, s.last_correct,"
      " (SELECT 1 FROM qb_mode_state m WHERE m.user_id = ? AND m.mode = ? AND m.question_id = q.id)"
      " FROM questions q LEFT JOIN qb_state s ON s.user_id = ? AND s.question_id = q.id"
      " WHERE q.id = ?",
      {a.userId, mode, a.userId, a.questionId});
  // A question no longer in the bank counts nowhere in the figures.
  if (r.next()) {
    const QString sub = r.value(0).toString();
    // A NULL last_correct from the left join means the user has never answered this question.
    const bool seen = !r.value(1).isNull();
    const int latestBefore = seen ? r.value(1).toInt() : 0;
    const bool seenInMode = !r.value(2).isNull();
    // Releases the read before the writes below.
    r.finish();
    // attempted and first_correct move only on a first answer. latest_correct moves by correct -
    // latestBefore, so it keeps counting questions whose latest answer is right: wrong-then-right
    // adds 1, right-then-wrong subtracts 1, and right-then-right adds 0.
    db.exec(
        "INSERT INTO qb_sub_stats (user_id, subcategory_id, attempted, latest_correct,"
        " first_correct, attempts, correct, timed, total_ms) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)"
        " ON CONFLICT (user_id, subcategory_id) DO UPDATE SET"
        " attempted = qb_sub_stats.attempted + excluded.attempted,"
        " latest_correct = qb_sub_stats.latest_correct + excluded.latest_correct,"
        " first_correct = qb_sub_stats.first_correct + excluded.first_correct,"
        " attempts = qb_sub_stats.attempts + 1, correct = qb_sub_stats.correct + excluded.correct,"
        " timed = qb_sub_stats.timed + excluded.timed,"
        " total_ms = qb_sub_stats.total_ms + excluded.total_ms",
        {a.userId, sub, seen ? 0 : 1, correct - latestBefore, seen ? 0 : correct, correct, timed,
         ms});
    // questions grows only on the first answer to this question in this mode.
    db.exec(
        "INSERT INTO qb_mode_stats (user_id, mode, questions, attempts, correct, timed, total_ms)"
        " VALUES (?, ?, ?, 1, ?, ?, ?) ON CONFLICT (user_id, mode) DO UPDATE SET"
        " questions = qb_mode_stats.questions + excluded.questions,"
        " attempts = qb_mode_stats.attempts + 1, correct = qb_mode_stats.correct + "
        "excluded.correct,"
        " timed = qb_mode_stats.timed + excluded.timed,"
        " total_ms = qb_mode_stats.total_ms + excluded.total_ms",
        {a.userId, mode, seenInMode ? 0 : 1, correct, timed, ms});
  }

  // The streak moves on with the calendar; a day before the last active one (a clock set back)
  // is rare enough to recount from the daily rows.
  StreakSummary s = readStreak(db, a.userId);
  // The first activity starts a run of 1. A second answer on the same day changes nothing, so the
  // function returns without storing.
  if (!s.lastDay.isValid()) {
    s = {day, 1, 1};
  } else if (day == s.lastDay) {
    return;
  } else if (day == s.lastDay.addDays(1)) {
    s.lastDay = day;
    s.longest = std::max(s.longest, ++s.run);
  } else if (day > s.lastDay) {
    s.lastDay = day;
    s.run = 1;
    s.longest = std::max(s.longest, 1);
  } else {
    // The day is added to the recount because it may not yet be in qb_daily as an answered day.
    std::vector<QDate> active{day};
    QSqlQuery d =
        db.exec("SELECT day FROM qb_daily WHERE user_id = ? AND answered > 0", {a.userId});
    while (d.next()) active.push_back(QDate::fromString(d.value(0).toString(), Qt::ISODate));
    s = streakOf(std::move(active));
  }
  storeStreak(db, a.userId, s);
}

// All four tables are emptied and refilled inside one write. Answers to questions no longer in the
// bank drop out through the joins.
void rebuildSummaries(Db& db) {
  db.write([&] {
    db.exec("DELETE FROM qb_sub_stats");
    db.exec(
        "INSERT INTO qb_sub_stats (user_id, subcategory_id, attempted, latest_correct,"
        " first_correct, attempts, correct, timed, total_ms)"
        " SELECT s.user_id, q.subcategory_id, COUNT(*), SUM(s.last_correct), SUM(s.first_correct),"
        " SUM(s.attempts), SUM(s.correct), SUM(s.timed), SUM(s.total_ms)"
        " FROM qb_state s JOIN questions q ON q.id = s.question_id"
        " GROUP BY s.user_id, q.subcategory_id");
    db.exec("DELETE FROM qb_mode_stats");
    db.exec(
        "INSERT INTO qb_mode_stats (user_id, mode, questions, attempts, correct, timed, total_ms)"
        " SELECT m.user_id, m.mode, COUNT(*), SUM(m.attempts), SUM(m.correct), SUM(m.timed),"
        " SUM(m.total_ms) FROM qb_mode_state m JOIN questions q ON q.id = m.question_id"
        " GROUP BY m.user_id, m.mode");
    db.exec("DELETE FROM qb_rev_stats");
    db.exec(
        "INSERT INTO qb_rev_stats (user_id, due_at, scheduled, flagged, repeated)"
        " SELECT r.user_id, COALESCE(r.due_at, -1),"
        " SUM(CASE WHEN r.lapses > 0 OR r.flagged = 1 THEN 1 ELSE 0 END),"
        " SUM(CASE WHEN r.flagged = 1 THEN 1 ELSE 0 END),"
        " SUM(CASE WHEN r.lapses >= 2 THEN 1 ELSE 0 END)"
        " FROM revision_schedule r JOIN questions q ON q.id = r.question_id"
        " GROUP BY r.user_id, COALESCE(r.due_at, -1)");
    // Schedule rows that are neither lapsed nor flagged add up to all-zero buckets, so those are
    // removed, as REV_REMOVE does.
    db.exec("DELETE FROM qb_rev_stats WHERE scheduled = 0 AND flagged = 0 AND repeated = 0");

    db.exec("DELETE FROM qb_user_stats");
    // Only days with answers count. A user with none gets no qb_user_stats row.
    std::map<QString, std::vector<QDate>> active;
    QSqlQuery d = db.exec("SELECT user_id, day FROM qb_daily WHERE answered > 0");
    while (d.next())
      active[d.value(0).toString()].push_back(
          QDate::fromString(d.value(1).toString(), Qt::ISODate));
    for (auto& [user, days] : active) storeStreak(db, user, streakOf(std::move(days)));
  });
}

}  // namespace corvane::backend::qbank
