// The question bank's tables (schema versions 100–199).
//
// Answers are kept forever in qb_answers; everything the app asks for often is read from small
// per-user summaries that each answer keeps up to date, so practice sets and analytics cost the
// same however long a user's history grows:
//   qb_state         one row per user and question answered: counts, latest result, time spent
//   qb_mode_state    the same per answer mode (practice, review, mock)
//   qb_daily         answers per user and calendar day
//   revision_schedule (shared with flags) the spacing state and due date of scheduled questions
#include "core/db.h"
#include "qbank/install.h"
#include "qbank/search_index.h"

namespace corvane::backend::qbank {

void installSchema(Registry& registry) {
  registry.addMigration(
      {100,
       "question bank",
       {
           // The schedule's columns sit on the flag rows: one row per user and scheduled question.
           "ALTER TABLE revision_schedule ADD COLUMN due_at BIGINT",
           "ALTER TABLE revision_schedule ADD COLUMN interval_days INTEGER NOT NULL DEFAULT 0",
           "ALTER TABLE revision_schedule ADD COLUMN ease REAL NOT NULL DEFAULT 2.5",
           "ALTER TABLE revision_schedule ADD COLUMN reps INTEGER NOT NULL DEFAULT 0",
           "ALTER TABLE revision_schedule ADD COLUMN lapses INTEGER NOT NULL DEFAULT 0",
           "CREATE INDEX revision_schedule_due ON revision_schedule(user_id, due_at)",

           "CREATE TABLE qb_bank ("
           " id INTEGER PRIMARY KEY CHECK (id = 1),"
           " name TEXT NOT NULL,"
           " sample INTEGER NOT NULL,"
           " notice TEXT NOT NULL,"
           " loaded_at BIGINT NOT NULL)",
           "CREATE TABLE qb_mock_formats ("
           " code TEXT PRIMARY KEY,"
           " name TEXT NOT NULL,"
           " description TEXT NOT NULL,"
           " questions INTEGER NOT NULL,"
           " minutes INTEGER NOT NULL,"
           " sort INTEGER NOT NULL)",
           // Lower-cased stem, lead-in and options, for word search.
           "CREATE TABLE qb_search ("
           " question_id TEXT PRIMARY KEY REFERENCES questions(id) ON DELETE CASCADE,"
           " body TEXT NOT NULL)",

           // The key is stored wrapped under a key derived from the server's secret, never in
           // clear.
           "CREATE TABLE qb_service_sessions ("
           " auth_session_id TEXT PRIMARY KEY,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " key_wrapped TEXT NOT NULL,"
           " created_at BIGINT NOT NULL,"
           " expires_at BIGINT NOT NULL)",
           "CREATE INDEX qb_service_sessions_user ON qb_service_sessions(user_id)",

           "CREATE TABLE qb_practice_sessions ("
           " id TEXT PRIMARY KEY,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " filter TEXT NOT NULL,"
           " served INTEGER NOT NULL,"
           " created_at BIGINT NOT NULL)",
           "CREATE INDEX qb_practice_sessions_user ON qb_practice_sessions(user_id, created_at)",

           "CREATE TABLE qb_answers ("
           " id TEXT PRIMARY KEY,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " chosen INTEGER NOT NULL,"
           " correct INTEGER NOT NULL,"
           " ms INTEGER,"
           " mode TEXT NOT NULL CHECK (mode IN ('practice', 'review', 'mock')),"
           " practice_session TEXT,"
           " mock_id TEXT,"
           " was_due INTEGER NOT NULL DEFAULT 0,"
           " at BIGINT NOT NULL)",
           "CREATE INDEX qb_answers_user_at ON qb_answers(user_id, at)",

           "CREATE TABLE qb_state ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " attempts INTEGER NOT NULL,"
           " correct INTEGER NOT NULL,"
           " first_correct INTEGER NOT NULL,"
           " last_correct INTEGER NOT NULL,"
           " timed INTEGER NOT NULL,"
           " total_ms BIGINT NOT NULL,"
           " first_at BIGINT NOT NULL,"
           " last_at BIGINT NOT NULL,"
           " PRIMARY KEY (user_id, question_id))",
           "CREATE TABLE qb_mode_state ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " mode TEXT NOT NULL,"
           " question_id TEXT NOT NULL,"
           " attempts INTEGER NOT NULL,"
           " correct INTEGER NOT NULL,"
           " timed INTEGER NOT NULL,"
           " total_ms BIGINT NOT NULL,"
           " PRIMARY KEY (user_id, mode, question_id))",
           "CREATE TABLE qb_daily ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " day TEXT NOT NULL,"
           " answered INTEGER NOT NULL,"
           " correct INTEGER NOT NULL,"
           " revised INTEGER NOT NULL,"
           " PRIMARY KEY (user_id, day))",

           "CREATE TABLE qb_mocks ("
           " id TEXT PRIMARY KEY,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " format_code TEXT NOT NULL,"
           " name TEXT NOT NULL,"
           " questions TEXT NOT NULL,"  // JSON array of question ids, in paper order
           " started_at BIGINT NOT NULL,"
           " ends_at BIGINT NOT NULL,"
           " finished_at BIGINT,"
           " answers TEXT,"
           " times TEXT,"
           " score INTEGER,"
           " total INTEGER,"
           " unanswered INTEGER)",
           "CREATE INDEX qb_mocks_user ON qb_mocks(user_id, finished_at)",

           // Questions served per user in the current hour ("h…") and day ("d…") windows.
           "CREATE TABLE qb_served ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " win TEXT NOT NULL,"
           " n INTEGER NOT NULL,"
           " PRIMARY KEY (user_id, win))",
       }});

  // Word search moves to the store's own text index (stems, ranking); the old lower-cased copy
  // of each question goes.
  registry.addMigration({110, "question text index", {"DROP TABLE qb_search"}, [](Db& db) {
                           searchIndex(db).createTables(db);
                         }});

  registry.addMigration(
      {160,
       "mock papers that survive a crash",
       {
           // The paper's questions as they were at its start (JSON array of whole questions, in
           // paper order), so that a re-import while it runs changes nothing about its marking.
           "ALTER TABLE qb_mocks ADD COLUMN snapshot TEXT",
           // Left on purpose: never resumed, never marked.
           "ALTER TABLE qb_mocks ADD COLUMN abandoned_at BIGINT",
           // Answers saved while the paper runs; marked from these when no submission comes.
           "CREATE TABLE qb_mock_answers ("
           " mock_id TEXT NOT NULL REFERENCES qb_mocks(id) ON DELETE CASCADE,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " chosen INTEGER NOT NULL,"
           " saved_at BIGINT NOT NULL,"
           " PRIMARY KEY (mock_id, question_id))",
           "CREATE INDEX qb_mocks_open ON qb_mocks(user_id, ends_at)",
       }});

  // The schedule's memory model: a stability and a difficulty per question, and when it was
  // last reviewed (the ease of the earlier rule is no longer read).
  registry.addMigration(
      {170,
       "revision schedule by stability and difficulty",
       {
           "ALTER TABLE revision_schedule ADD COLUMN stability REAL NOT NULL DEFAULT 0",
           "ALTER TABLE revision_schedule ADD COLUMN difficulty REAL NOT NULL DEFAULT 0",
           "ALTER TABLE revision_schedule ADD COLUMN last_review_at BIGINT",
           // Rows of the earlier rule carry on from their last gap, as if reviewed that long
           // before their due date, at a middling difficulty.
           "UPDATE revision_schedule SET stability = interval_days, difficulty = 5,"
           " last_review_at = due_at - CAST(interval_days AS BIGINT) * 86400000"
           " WHERE interval_days > 0 AND due_at IS NOT NULL",
       }});

  // When each question was last served to each user: only those may be answered.
  registry.addMigration({180,
                         "questions served",
                         {
                             "CREATE TABLE qb_served_questions ("
                             " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                             " question_id TEXT NOT NULL,"
                             " served_at BIGINT NOT NULL,"
                             " PRIMARY KEY (user_id, question_id))",
                         }});

  // SQLite's index held the texts as written, which its tokenizer cuts otherwise than a query
  // is cut ("m²" stayed "m²", while a query for it asks for "m2"): indexed again as words.
  registry.addMigration({190, "search index of plain words", {}, [](Db& db) {
                           if (!db.isSqlite()) return;
                           db.exec("DELETE FROM qb_search_text");
                           db.exec("DELETE FROM qb_search_docs");
                           searchIndex(db).addMissing(db);
                         }});
}

}  // namespace corvane::backend::qbank
