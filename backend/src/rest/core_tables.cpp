// The tables the app reads and writes, with exactly the columns, filters and orderings it uses,
// and the database function flag_question.
#include "core/clock.h"
#include "core/db.h"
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
  db.write([&] {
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
  });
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
                   required(col("body", T::Text, false, false, 20000)),
                   required(col("updated_at", T::Timestamp, false, true))};
  notes.canInsert = notes.canDelete = true;
  notes.conflictKeys = {{"user_id", "question_id"}};
  notes.touchColumn = "updated_at";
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
}

}  // namespace corvane::backend
