// The tables the app reads and writes, with exactly the columns, filters and orderings it uses,
// and the database function flag_question.
#include "core/clock.h"
#include "core/db.h"
#include "core/rate_limit.h"
#include "core/server.h"
#include "core/time_util.h"
#include "rest/rest_routes.h"

namespace corvane::backend {

namespace {

ColumnSpec col(std::string name, ColumnType type, bool filter = false, bool order = false,
               int maxLength = 0) {
  ColumnSpec c;
  c.name = std::move(name);
  c.type = type;
  c.filter = filter;
  c.order = order;
  c.maxLength = maxLength;
  return c;
}

ColumnSpec required(ColumnSpec c) {
  c.nullable = false;
  return c;
}

ColumnSpec readOnly(ColumnSpec c) {
  c.writable = false;
  return c;
}

constexpr int kIdLength = 200;

// Per-user write quotas; each is a setting (see installCoreTables).
struct WriteQuotas {
  std::int64_t noteMaxChars = 2000;  // what the app's note field takes
  std::int64_t notesPerUser = 5000;
  std::int64_t reportsPerDay = 20;

  static WriteQuotas of(const Settings& s) {
    WriteQuotas q;
    q.noteMaxChars = std::max<std::int64_t>(1, s.getInt("note_max_chars", q.noteMaxChars));
    q.notesPerUser = std::max<std::int64_t>(0, s.getInt("notes_per_user", q.notesPerUser));
    q.reportsPerDay = std::max<std::int64_t>(0, s.getInt("reports_per_day", q.reportsPerDay));
    return q;
  }
};

bool isQuestion(Db& db, const std::string& id) {
  return db.exec("SELECT 1 FROM questions WHERE id = ?", {qv(id)}).next();
}

// What PostgreSQL says when a foreign key to the bank's questions is violated.
Reply notAQuestion(const std::string& table) {
  return restError(409, "23503",
                   "insert or update on table \"" + table +
                       "\" violates foreign key constraint \"" + table + "_question_id_fkey\"",
                   "Key (question_id) is not present in table \"questions\".");
}

// What a refusing trigger (RAISE EXCEPTION) would say.
Reply quotaUsedUp(const std::string& message) { return restError(400, "P0001", message); }

// The row's question; none when it names none (the not-null rule then refuses it).
std::optional<std::string> questionOf(const json& row) {
  const auto it = row.find("question_id");
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<Reply> checkBookmark(Server& server, const std::string&, const json& row) {
  const auto question = questionOf(row);
  if (question && !isQuestion(server.db(), *question)) return notAQuestion("bookmarks");
  return std::nullopt;
}

std::optional<Reply> checkNote(Server& server, const std::string& userId, const json& row) {
  Db& db = server.db();
  const WriteQuotas quotas = WriteQuotas::of(server.settings());
  const auto question = questionOf(row);
  if (!question) return std::nullopt;
  if (!isQuestion(db, *question)) return notAQuestion("notes");
  // Counted as the app's field counts (UTF-16 units), so whatever it lets through is kept.
  const auto body = row.find("body");
  if (body != row.end() && body->is_string() &&
      QString::fromStdString(body->get<std::string>()).size() > quotas.noteMaxChars)
    return restError(400, "22001",
                     "value too long for column body (at most " +
                         std::to_string(quotas.noteMaxChars) + " characters)");
  // Replacing a note never counts against the quota.
  if (db.exec("SELECT 1 FROM notes WHERE user_id = ? AND question_id = ?",
              {qv(userId), qv(*question)})
          .next())
    return std::nullopt;
  QSqlQuery n = db.exec("SELECT COUNT(*) FROM notes WHERE user_id = ?", {qv(userId)});
  if (n.next() && n.value(0).toLongLong() >= quotas.notesPerUser)
    return quotaUsedUp("note limit reached (" + std::to_string(quotas.notesPerUser) + " notes)");
  return std::nullopt;
}

std::optional<Reply> checkReport(Server& server, const std::string& userId, const json&) {
  const WriteQuotas quotas = WriteQuotas::of(server.settings());
  const int perDay = int(std::min<std::int64_t>(quotas.reportsPerDay, 1000000));
  if (!rateHit(server.db(), "question_report", userId, perDay, 24 * 3600, server.clock().nowMs()))
    return quotaUsedUp("report limit reached (" + std::to_string(perDay) + " a day)");
  return std::nullopt;
}

Reply flagQuestion(RpcCall& call) {
  const json& a = call.args;
  const bool shapeOk = a.size() == 2 && a.contains("p_question") && a.contains("p_on");
  if (!shapeOk)
    return restError(
        404, "PGRST202",
        "Could not find the function public.flag_question with those parameters in the schema "
        "cache",
        nullptr, "Perhaps you meant to call the function public.flag_question(p_on, p_question)");
  if (!a["p_question"].is_string() || a["p_question"].get<std::string>().empty() ||
      a["p_question"].get<std::string>().size() > kIdLength)
    return restError(400, "22P02", "p_question must be a question id");
  if (!a["p_on"].is_boolean())
    return restError(400, "22P02", "invalid input syntax for type boolean: " + a["p_on"].dump());
  const std::string question = a["p_question"].get<std::string>();
  const bool on = a["p_on"].get<bool>();
  Db& db = call.server.db();
  const QString now = QString::fromStdString(rfc3339(call.server.clock().nowMs()));
  const bool known = db.write([&] {
    if (on && !isQuestion(db, question)) return false;
    if (on)
      db.exec(
          "INSERT INTO revision_schedule (user_id, question_id, flagged, updated_at) VALUES (?, ?, "
          "1, ?)"
          " ON CONFLICT (user_id, question_id) DO UPDATE SET flagged = 1, updated_at = "
          "excluded.updated_at",
          {qv(call.caller.userId), qv(question), now});
    else
      // Unflagging never creates a schedule row.
      db.exec(
          "UPDATE revision_schedule SET flagged = 0, updated_at = ? WHERE user_id = ? AND "
          "question_id = ?",
          {now, qv(call.caller.userId), qv(question)});
    return true;
  });
  if (!known) return notAQuestion("revision_schedule");
  return Reply::empty(204);
}

}  // namespace

void installCoreTables(Registry& registry) {
  using T = ColumnType;

  TableSpec categories;
  categories.name = "categories";
  categories.columns = {col("id", T::Text, true), col("name", T::Text),
                        col("sort", T::Integer, false, true)};
  registry.addTable(categories);

  TableSpec subcategories;
  subcategories.name = "subcategories";
  subcategories.columns = {col("id", T::Text, true), col("category_id", T::Text, true),
                           col("name", T::Text), col("sort", T::Integer, false, true),
                           col("subjects", T::JsonArray)};
  registry.addTable(subcategories);

  TableSpec profiles;
  profiles.name = "profiles";
  profiles.ownerColumn = "id";
  profiles.columns = {
      required(col("id", T::Text, true)), col("display_name", T::Text, false, false, 200),
      col("training_grade", T::Text, false, false, 100), col("onboarded_at", T::Timestamp)};
  profiles.canUpdate = true;
  profiles.touchColumn = "updated_at";
  registry.addTable(profiles);

  TableSpec bookmarks;
  bookmarks.name = "bookmarks";
  bookmarks.ownerColumn = "user_id";
  bookmarks.columns = {required(col("user_id", T::Text, true)),
                       required(col("question_id", T::Text, true, true, kIdLength))};
  bookmarks.canInsert = bookmarks.canDelete = true;
  bookmarks.conflictKeys = {{"user_id", "question_id"}};
  bookmarks.checkInsert = checkBookmark;
  registry.addTable(bookmarks);

  TableSpec schedule;
  schedule.name = "revision_schedule";
  schedule.ownerColumn = "user_id";
  schedule.columns = {readOnly(col("user_id", T::Text, true)),
                      readOnly(col("question_id", T::Text, true, true)),
                      readOnly(col("flagged", T::Boolean, true))};
  registry.addTable(schedule);

  TableSpec notes;
  notes.name = "notes";
  notes.ownerColumn = "user_id";
  notes.columns = {required(col("user_id", T::Text, true)),
                   required(col("question_id", T::Text, true, true, kIdLength)),
                   required(col("body", T::Text)),  // its length: note_max_chars
                   required(col("updated_at", T::Timestamp, false, true))};
  notes.canInsert = notes.canDelete = true;
  notes.conflictKeys = {{"user_id", "question_id"}};
  notes.touchColumn = "updated_at";
  notes.checkInsert = checkNote;
  registry.addTable(notes);

  TableSpec reports;
  reports.name = "question_reports";
  reports.ownerColumn = "user_id";
  reports.columns = {required(col("user_id", T::Text)),
                     required(col("question_id", T::Text, false, false, kIdLength)),
                     required(col("reason", T::Text, false, false, 200)),
                     required(col("detail", T::Text, false, false, 5000))};
  reports.canSelect = false;
  reports.canInsert = true;
  reports.checkInsert = checkReport;
  registry.addTable(reports);

  TableSpec goals;
  goals.name = "user_goals";
  goals.ownerColumn = "user_id";
  goals.columns = {required(col("user_id", T::Text, true)),
                   required(col("daily_questions", T::Integer)), col("exam_date", T::Date)};
  goals.canInsert = true;
  goals.conflictKeys = {{"user_id"}};
  goals.touchColumn = "updated_at";
  registry.addTable(goals);

  registry.addRpc("flag_question", flagQuestion);
  registry.addSettingKeys({
      {"note_max_chars", "longest note in characters (default 2000)"},
      {"notes_per_user", "notes one user may keep (default 5000)"},
      {"reports_per_day", "problem reports one user may send per 24 hours (default 20)"},
  });
}

}  // namespace corvane::backend
