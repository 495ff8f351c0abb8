// The core schema: accounts, attempt limits, the catalogue and the user's own tables.
// Tables that belong to a user reference users(id) with ON DELETE CASCADE, so deleting the user
// row deletes their data; problem reports keep the row and lose the sender (ON DELETE SET NULL).
#include "core/core_schema.h"

namespace corvane::backend {

namespace {
// ISO 8601 UTC with milliseconds, as every time text on the wire.
#define NOW_TEXT "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"
}  // namespace

void installCoreSchema(Registry& registry) {
  registry.addMigration(
      {1,
       "accounts",
       {
           "CREATE TABLE users ("
           " id TEXT PRIMARY KEY,"
           " email TEXT NOT NULL UNIQUE,"
           " password_hash TEXT NOT NULL,"
           " email_confirmed_at TEXT,"
           " confirmation_sent_at TEXT,"
           " recovery_sent_at TEXT,"
           " last_sign_in_at TEXT,"
           " created_at TEXT NOT NULL,"
           " updated_at TEXT NOT NULL)",
           // One row per signed-in device; refresh tokens hang off it.
           "CREATE TABLE auth_sessions ("
           " id TEXT PRIMARY KEY,"
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " created_at TEXT NOT NULL,"
           " updated_at TEXT NOT NULL)",
           "CREATE INDEX auth_sessions_user ON auth_sessions(user_id)",
           // Only a hash of each refresh token is kept.
           "CREATE TABLE refresh_tokens ("
           " token_hash TEXT PRIMARY KEY,"
           " session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,"
           " parent_hash TEXT,"
           " revoked INTEGER NOT NULL DEFAULT 0,"
           " revoked_at BIGINT,"
           " created_at BIGINT NOT NULL)",
           "CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id, revoked)",
           // One live code per user and kind; a keyed hash of the code, never the code.
           "CREATE TABLE one_time_codes ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " kind TEXT NOT NULL CHECK (kind IN ('signup', 'recovery')),"
           " code_hash TEXT NOT NULL,"
           " expires_at BIGINT NOT NULL,"
           " attempts INTEGER NOT NULL DEFAULT 0,"
           " created_at BIGINT NOT NULL,"
           " PRIMARY KEY (user_id, kind))",
           "CREATE TABLE rate_events ("
           " bucket TEXT NOT NULL,"
           " key TEXT NOT NULL,"
           " at BIGINT NOT NULL)",
           "CREATE INDEX rate_events_key ON rate_events(bucket, key, at)",
       }});

  registry.addMigration(
      {2,
       "catalogue",
       {
           "CREATE TABLE categories ("
           " id TEXT PRIMARY KEY,"
           " name TEXT NOT NULL,"
           " sort INTEGER)",
           "CREATE TABLE subcategories ("
           " id TEXT PRIMARY KEY,"
           " category_id TEXT NOT NULL REFERENCES categories(id) ON DELETE CASCADE,"
           " name TEXT NOT NULL,"
           " sort INTEGER,"
           " subjects TEXT NOT NULL DEFAULT '[]')",  // JSON array of texts
           "CREATE INDEX subcategories_category ON subcategories(category_id)",
           // "references" is an SQL keyword, so the column is refs.
           "CREATE TABLE questions ("
           " id TEXT PRIMARY KEY,"
           " ref TEXT,"
           " category_id TEXT NOT NULL REFERENCES categories(id) ON DELETE CASCADE,"
           " subcategory_id TEXT NOT NULL REFERENCES subcategories(id) ON DELETE CASCADE,"
           " subject TEXT,"
           " stem TEXT NOT NULL,"
           " question TEXT NOT NULL,"
           " options TEXT NOT NULL,"    // JSON array of texts
           " answer INTEGER NOT NULL,"  // 0-based
           " explanation TEXT NOT NULL DEFAULT '',"
           " option_notes TEXT NOT NULL DEFAULT '[]',"     // JSON array, one per option
           " learning_points TEXT NOT NULL DEFAULT '[]',"  // JSON array of texts
           " refs TEXT NOT NULL DEFAULT '[]',"             // JSON array of {citation, url?, pmid?}
           " talmere INTEGER NOT NULL DEFAULT 0,"
           " under_review INTEGER NOT NULL DEFAULT 0,"
           " image TEXT,"
           " credit TEXT,"
           " reviewed_at TEXT)",
           "CREATE INDEX questions_category ON questions(category_id)",
           "CREATE INDEX questions_subcategory ON questions(subcategory_id)",
       }});

  registry.addMigration(
      {3,
       "user tables",
       {
           "CREATE TABLE profiles ("
           " id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
           " display_name TEXT,"
           " training_grade TEXT,"
           " onboarded_at TEXT,"
           " created_at TEXT NOT NULL DEFAULT " NOW_TEXT ","
           " updated_at TEXT NOT NULL DEFAULT " NOW_TEXT ")",
           "CREATE TABLE user_goals ("
           " user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
           " daily_questions INTEGER NOT NULL DEFAULT 30 CHECK (daily_questions BETWEEN 1 AND "
           "1000),"
           " exam_date TEXT,"
           " updated_at TEXT NOT NULL DEFAULT " NOW_TEXT ")",
           "CREATE TABLE bookmarks ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " created_at TEXT NOT NULL DEFAULT " NOW_TEXT ","
           " PRIMARY KEY (user_id, question_id))",
           // Flags live here; the question bank adds its schedule columns to the same rows.
           "CREATE TABLE revision_schedule ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " flagged INTEGER NOT NULL DEFAULT 0,"
           " updated_at TEXT NOT NULL DEFAULT " NOW_TEXT ","
           " PRIMARY KEY (user_id, question_id))",
           "CREATE INDEX revision_schedule_flagged ON revision_schedule(user_id, flagged)",
           "CREATE TABLE notes ("
           " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
           " question_id TEXT NOT NULL,"
           " body TEXT NOT NULL,"
           " updated_at TEXT NOT NULL DEFAULT " NOW_TEXT ","
           " PRIMARY KEY (user_id, question_id))",
           "CREATE TABLE question_reports ("
           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " user_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
           " question_id TEXT NOT NULL,"
           " reason TEXT NOT NULL,"
           " detail TEXT NOT NULL DEFAULT '',"
           " created_at TEXT NOT NULL DEFAULT " NOW_TEXT ")",
           "CREATE INDEX question_reports_question ON question_reports(question_id)",
       }});

  // Lets old attempt records be pruned without a full scan.
  registry.addMigration({4,
                         "rate event pruning",
                         {
                             "CREATE INDEX rate_events_at ON rate_events(at)",
                         }});
  // A token handed out for a reused one stands for the active token it was rotated from: the
  // token that active one came from may be reused for it again.
  registry.addMigration({5,
                         "refresh reuse",
                         {
                             "ALTER TABLE refresh_tokens ADD COLUMN reuse_parent_hash TEXT",
                         }});
  // Fingerprints of the secrets every server process on this database must share.
  registry.addMigration({50,
                         "server identity",
                         {
                             "CREATE TABLE server_identity ("
                             " name TEXT PRIMARY KEY,"
                             " value TEXT NOT NULL)",
                         }});
}

}  // namespace corvane::backend
