/*
 * Records one answer across several tables, and spots a request that was sent twice.
 * recentSameAnswer looks up the latest matching answer in qb_answers so a repeat can be answered
 * without recording it again. recordAnswer first reads the question's revision_schedule row and
 * decides from it whether the question is scheduled and was due. It then writes the answer, the
 * per-question and per-mode totals, the day's counts and, for scheduled or missed questions, the
 * next due date. The was-due flag read before any write feeds both the answer row and the day's
 * revised count.
 */
#include "qbank/recording.h"

#include "core/crypto.h"
#include "core/db.h"
#include "qbank/local_day.h"
#include "qbank/summaries.h"

namespace corvane::backend::qbank {

namespace {

// The user's exam day, if they gave one: no review is put after it.
std::optional<QDate> examDate(Db& db, const QString& userId) {
  // A missing row and a NULL date both give none.
  auto g = db.query("SELECT exam_date FROM user_goals WHERE user_id = ?", {userId});
  if (!g.next() || g.value(0).isNull()) return std::nullopt;
  // left(10) keeps only the ISO date part, so a value stored with a time still parses; anything
  // unparsable gives none.
  const QDate d = QDate::fromString(g.value(0).toString().left(10), Qt::ISODate);
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace

std::optional<bool> recentSameAnswer(Db& db, const AnswerInput& a, std::int64_t sinceMs) {
  // COALESCE makes an absent session equal to an empty one, so an answer without a session only
  // matches earlier answers without one; only the newest match is read.
  auto r = db.query(
      "SELECT correct FROM qb_answers WHERE user_id = ? AND at > ? AND question_id = ?"
      " AND chosen = ? AND mode = ?"
      " AND COALESCE(practice_session, '') = COALESCE(?, '')"
      " ORDER BY at DESC LIMIT 1",
      {a.userId, qlonglong(sinceMs), a.questionId, a.chosen, QString::fromStdString(a.mode),
       a.practiceSession.value_or(QString())});
  if (!r.next()) return std::nullopt;
  // The stored correct flag, read as a bool.
  return r.value(0).toInt() != 0;
}

void recordAnswer(Db& db, const AnswerInput& a, std::int64_t nowMs, const QTimeZone& zone,
                  const ScheduleRule& rule) {
  // With no time given, timed adds 0, total_ms adds 0 and the answer's ms column is NULL.
  const int correct = a.correct ? 1 : 0;
  const int timed = a.ms ? 1 : 0;
  const qlonglong ms = a.ms.value_or(0);

  // The schedule row, if the question is in the schedule (missed before, or flagged).
  auto r = db.query(
      "SELECT due_at, interval_days, stability, difficulty, last_review_at, reps, lapses, flagged"
      " FROM revision_schedule WHERE user_id = ? AND question_id = ?",
      {a.userId, a.questionId});
  const bool hasRow = r.next();
  SchedState st;
  bool inSchedule = false;
  bool wasDue = false;
  if (hasRow) {
    st.dueMs = r.value(0).isNull() ? 0 : r.value(0).toLongLong();
    st.intervalDays = r.value(1).toInt();
    st.stability = r.value(2).toDouble();
    st.difficulty = r.value(3).toDouble();
    st.lastReviewMs = r.value(4).isNull() ? 0 : r.value(4).toLongLong();
    st.reps = r.value(5).toInt();
    st.lapses = r.value(6).toInt();
    // A row that exists but has no lapses and no flag counts as outside the schedule, so a right
    // answer leaves it alone.
    inSchedule = st.lapses > 0 || r.value(7).toInt() != 0;
    // A NULL due date counts as due at once; for example, due 1000 and now 2000 is due.
    wasDue = inSchedule && (r.value(0).isNull() || st.dueMs <= nowMs);
  }
  // Releases the read before the writes that follow on the same connection.
  r.finish();

  addToSummaries(db, a, localDate(nowMs, zone));
  db.exec(
      "INSERT INTO qb_answers (id, user_id, question_id, chosen, correct, ms, mode, "
      "practice_session, mock_id,"
      " was_due, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {QString::fromStdString(crypto::uuid4()), a.userId, a.questionId, a.chosen, correct,
       a.ms ? QVariant(ms) : QVariant(QMetaType(QMetaType::LongLong)),
       QString::fromStdString(a.mode), a.practiceSession ? QVariant(*a.practiceSession) : qvNull(),
       a.mockId ? QVariant(*a.mockId) : qvNull(), wasDue ? 1 : 0, qlonglong(nowMs)});

  // first_correct and first_at are set only when the row is inserted; the conflict branch never
  // touches them, so they keep the first attempt.
  db.exec(
      "INSERT INTO qb_state (user_id, question_id, attempts, correct, first_correct, last_correct, "
      "timed,"
      " total_ms, first_at, last_at) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (user_id, question_id) DO UPDATE SET attempts = qb_state.attempts + 1,"
      " correct = qb_state.correct + excluded.correct, last_correct = excluded.last_correct,"
      " timed = qb_state.timed + excluded.timed, total_ms = qb_state.total_ms + excluded.total_ms,"
      " last_at = excluded.last_at",
      {a.userId, a.questionId, correct, correct, correct, timed, ms, qlonglong(nowMs),
       qlonglong(nowMs)});

  db.exec(
      "INSERT INTO qb_mode_state (user_id, mode, question_id, attempts, correct, timed, total_ms)"
      " VALUES (?, ?, ?, 1, ?, ?, ?)"
      " ON CONFLICT (user_id, mode, question_id) DO UPDATE SET attempts = qb_mode_state.attempts + "
      "1,"
      " correct = qb_mode_state.correct + excluded.correct, timed = qb_mode_state.timed + "
      "excluded.timed,"
      " total_ms = qb_mode_state.total_ms + excluded.total_ms",
      {a.userId, QString::fromStdString(a.mode), a.questionId, correct, timed, ms});

  // The day is the user's local calendar day in zone; revised counts only answers to questions
  // that were due.
  db.exec(
      "INSERT INTO qb_daily (user_id, day, answered, correct, revised) VALUES (?, ?, 1, ?, ?)"
      " ON CONFLICT (user_id, day) DO UPDATE SET answered = qb_daily.answered + 1,"
      " correct = qb_daily.correct + excluded.correct, revised = qb_daily.revised + "
      "excluded.revised",
      {a.userId, QString::fromStdString(isoDate(localDate(nowMs, zone))), correct, wasDue ? 1 : 0});

  // A miss puts the question into the schedule; once there, every answer moves its date.
  if (inSchedule || !a.correct) {
    // A first miss arrives with the default state (no last review), so nextStep starts it from the
    // initial stability and difficulty.
    const SchedStep step = nextStep(rule, st, a.correct, nowMs, zone, examDate(db, a.userId));
    // flagged is 0 only for a new row; an existing row keeps its flag.
    db.exec(
        "INSERT INTO revision_schedule (user_id, question_id, flagged, due_at, interval_days,"
        " stability, difficulty, last_review_at, reps, lapses)"
        " VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (user_id, question_id) DO UPDATE SET due_at = excluded.due_at,"
        " interval_days = excluded.interval_days, stability = excluded.stability,"
        " difficulty = excluded.difficulty, last_review_at = excluded.last_review_at,"
        " reps = excluded.reps, lapses = excluded.lapses",
        {a.userId, a.questionId, qlonglong(step.dueMs), step.state.intervalDays,
         step.state.stability, step.state.difficulty, qlonglong(step.state.lastReviewMs),
         step.state.reps, step.state.lapses});
  }
}

}  // namespace corvane::backend::qbank
