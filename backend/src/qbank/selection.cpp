/*
 * Parses practice requests from JSON and picks the question ids for a practice set.
 * PracticeRequest::parse checks each member and fills in defaults, and toJson writes the request
 * back out. selectPractice builds one SQL statement. It joins each question to the user's qb_state
 * and revision_schedule rows, adds each restriction as an AND clause with named bound values, lets
 * the filter choose an extra clause and the ordering, and binds LIMIT last. For the revision
 * filter, weakSubcategories reads qb_sub_stats and gives the weak subtopics that feed one of the
 * revision groups.
 */
#include "qbank/selection.h"

#include <QSqlError>
#include <algorithm>
#include <set>

#include "core/db.h"
#include "qbank/errors.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

// parse refuses any filter outside this set. selectPractice has no branch for "all", so "all" adds
// no clause and leaves the default random order.
const std::set<std::string> kFilters = {"all",     "unseen", "wrong",   "bookmarked",
                                        "flagged", "review", "revision"};
// Each id becomes its own bound placeholder in an IN list, so this cap also limits the size of the
// statement.
constexpr std::size_t kMaxIds = 200;
// Ids and subject names of the bank are short; a longer text names nothing and is refused.
constexpr std::size_t kMaxNameBytes = 200;

// A missing or null key gives an empty list, which selectPractice reads as no restriction. A
// non-array, more than 200 entries, or any entry that is not a string or is too long throws
// badRequest: {"categories": ["a", 3]} throws.
std::vector<QString> idList(const json& body, const char* key) {
  std::vector<QString> out;
  if (!body.contains(key) || body[key].is_null()) return out;
  const json& a = body[key];
  if (!a.is_array() || a.size() > kMaxIds) throw badRequest();
  for (const json& e : a) {
    if (!e.is_string() || e.get_ref<const std::string&>().size() > kMaxNameBytes)
      throw badRequest();
    out.push_back(QString::fromStdString(e.get<std::string>()));
  }
  return out;
}

// "Due": in the schedule (missed at least once, or flagged) and its day has come. A flagged
// question that was never scheduled has no date and is due at once.
const char* kInSchedule = "(r.question_id IS NOT NULL AND (r.lapses > 0 OR r.flagged = 1))";
// Both review and revision use this, and it needs :now, which selectPractice binds for every
// query. A scheduled row with a NULL due_at counts as due.
const char* kDue =
    "(r.question_id IS NOT NULL AND (r.lapses > 0 OR r.flagged = 1)"
    " AND (r.due_at IS NULL OR r.due_at <= :now))";

}  // namespace

// Each member is optional, and an absent or null one keeps its default: filter "all", limit 20,
// talmere false, no subject, images unset.
PracticeRequest PracticeRequest::parse(const json& body) {
  PracticeRequest r;
  r.categories = idList(body, "categories");
  r.subcategories = idList(body, "subcategories");
  if (body.contains("subject") && !body["subject"].is_null()) {
    if (!body["subject"].is_string() ||
        body["subject"].get_ref<const std::string&>().size() > kMaxNameBytes)
      throw badRequest();
    r.subject = QString::fromStdString(body["subject"].get<std::string>());
  }
  if (body.contains("talmere") && !body["talmere"].is_null()) {
    if (!body["talmere"].is_boolean()) throw badRequest();
    r.talmere = body["talmere"].get<bool>();
  }
  if (body.contains("images") && !body["images"].is_null()) {
    if (!body["images"].is_boolean()) throw badRequest();
    r.images = body["images"].get<bool>();
  }
  if (body.contains("filter") && !body["filter"].is_null()) {
    if (!body["filter"].is_string() || !kFilters.count(body["filter"].get<std::string>()))
      throw badRequest();
    r.filter = body["filter"].get<std::string>();
  }
  if (body.contains("limit") && !body["limit"].is_null()) {
    if (!body["limit"].is_number_integer() || body["limit"].get<long long>() < 0)
      throw badRequest();
    // Negative values are refused and zero is accepted. Values are capped before the int
    // conversion, so 5000000000 becomes 1000000 rather than overflowing.
    r.limit = int(std::min<long long>(body["limit"].get<long long>(), 1000000));
  }
  return r;
}

// filter, limit and talmere are always written. Empty lists, a missing subject and unset images
// are left out, which parse reads back as the same defaults.
json PracticeRequest::toJson() const {
  json j = {{"filter", filter}, {"limit", limit}, {"talmere", talmere}};
  auto list = [](const std::vector<QString>& ids) {
    json a = json::array();
    for (const QString& id : ids) a.push_back(id.toStdString());
    return a;
  };
  if (!categories.empty()) j["categories"] = list(categories);
  if (!subcategories.empty()) j["subcategories"] = list(subcategories);
  if (subject) j["subject"] = subject->toStdString();
  if (images) j["images"] = *images;
  return j;
}

std::vector<WeakArea> weakSubcategories(Db& db, const QString& userId) {
  std::vector<WeakArea> out;
  QSqlQuery r = db.exec(
      "SELECT subcategory_id, attempts, correct FROM qb_sub_stats WHERE user_id = ?", {userId});
  while (r.next()) {
    WeakArea w{r.value(0).toString(), r.value(1).toInt(), r.value(2).toInt()};
    // A subtopic needs at least 5 answers, which also keeps the ratios in the sort below from
    // dividing by zero. With 5 answers, 3 right gives 3 < 3.0, so it is not weak; 2 right is weak.
    if (w.attempts >= kWeakMinAnswers && w.correct < kWeakAccuracy * w.attempts) out.push_back(w);
  }
  // Weakest first; among equals, more answers (firmer evidence) first, then by id for stability.
  std::sort(out.begin(), out.end(), [](const WeakArea& a, const WeakArea& b) {
    const double ka = double(a.correct) / a.attempts, kb = double(b.correct) / b.attempts;
    if (ka != kb) return ka < kb;
    if (a.attempts != b.attempts) return a.attempts > b.attempts;
    return a.id < b.id;
  });
  return out;
}

std::vector<QString> selectPractice(Db& db, const QString& userId, const PracticeRequest& req,
                                    int limit, std::int64_t nowMs, std::int64_t startOfTodayMs,
                                    const std::vector<QString>& leaveOut) {
  std::vector<QString> out;
  // Nothing is queried for a limit of zero or less.
  if (limit <= 0) return out;

  // Named placeholders keep the many repeated values readable; every value is bound.
  QString sql = QStringLiteral(
      "SELECT q.id FROM questions q"
      " LEFT JOIN qb_state s ON s.user_id = :user AND s.question_id = q.id"
      " LEFT JOIN revision_schedule r ON r.user_id = :user AND r.question_id = q.id"
      " WHERE 1 = 1");
  // One named value serves every use of :user: both joins and the bookmarks subquery.
  std::vector<std::pair<QString, QVariant>> binds = {{":user", userId}, {":now", qlonglong(nowMs)}};
  // Numbers the placeholders of one list under its prefix, so categories {A, B} give ":c0, :c1".
  // Each list uses a different prefix (c, s, x, w), so names never clash.
  auto bindList = [&](const QString& prefix, const std::vector<QString>& ids) {
    QStringList names;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const QString n = QStringLiteral(":%1%2").arg(prefix).arg(i);
      names << n;
      binds.emplace_back(n, ids[i]);
    }
    return names.join(QStringLiteral(", "));
  };
  // With both lists given, a question qualifies if it is in any listed category or in any listed
  // subcategory.
  if (!req.categories.empty() && !req.subcategories.empty())
    sql += QStringLiteral(" AND (q.category_id IN (%1) OR q.subcategory_id IN (%2))")
               .arg(bindList(QStringLiteral("c"), req.categories),
                    bindList(QStringLiteral("s"), req.subcategories));
  else if (!req.categories.empty())
    sql += QStringLiteral(" AND q.category_id IN (%1)")
               .arg(bindList(QStringLiteral("c"), req.categories));
  else if (!req.subcategories.empty())
    sql += QStringLiteral(" AND q.subcategory_id IN (%1)")
               .arg(bindList(QStringLiteral("s"), req.subcategories));
  if (req.subject) {
    sql += QStringLiteral(" AND q.subject = :subject");
    binds.emplace_back(QStringLiteral(":subject"), *req.subject);
  }
  if (!leaveOut.empty())
    sql += QStringLiteral(" AND q.id NOT IN (%1)").arg(bindList(QStringLiteral("x"), leaveOut));
  if (req.talmere) sql += QStringLiteral(" AND q.talmere = 1");
  // images has three states: unset adds no clause, true keeps only questions with an image, false
  // keeps only those without.
  if (req.images)
    sql += *req.images ? QStringLiteral(" AND q.image IS NOT NULL")
                       : QStringLiteral(" AND q.image IS NULL");

  QString order = QStringLiteral(" ORDER BY RANDOM()");
  const std::string& f = req.filter;
  // "Unseen" means the user has no qb_state row for the question. "Wrong" needs a row whose latest
  // answer was wrong.
  if (f == "unseen") {
    sql += QStringLiteral(" AND s.question_id IS NULL");
  } else if (f == "wrong") {
    sql += QStringLiteral(" AND s.question_id IS NOT NULL AND s.last_correct = 0");
  } else if (f == "bookmarked") {
    sql += QStringLiteral(
        " AND EXISTS (SELECT 1 FROM bookmarks b WHERE b.user_id = :user AND b.question_id = q.id)");
  } else if (f == "flagged") {
    sql += QStringLiteral(" AND r.flagged = 1");
  } else if (f == "review") {
    sql += QStringLiteral(" AND ") + QLatin1String(kDue);
    // A NULL due_at sorts as 0, so flagged questions that were never scheduled come before any
    // dated one.
    order = QStringLiteral(" ORDER BY COALESCE(r.due_at, 0), RANDOM()");
  } else if (f == "revision") {
    std::vector<QString> weak;
    for (const WeakArea& w : weakSubcategories(db, userId)) weak.push_back(w.id);
    // With no weak subtopic the test is always false, so group 3 never matches.
    const QString inWeak =
        weak.empty()
            ? QStringLiteral("0 = 1")
            : QStringLiteral("q.subcategory_id IN (%1)").arg(bindList(QStringLiteral("w"), weak));
    // :today is bound only here, because only the revision rank compares last_at with it.
    binds.emplace_back(QStringLiteral(":today"), qlonglong(startOfTodayMs));
    const QString due = QLatin1String(kDue);
    // (A flagged question never scheduled has no date: it is not waiting for a later day.)
    const QString rank = QStringLiteral(
                             "(CASE WHEN %1 AND r.lapses >= 2 THEN 1"
                             " WHEN %1 AND s.last_correct = 0 THEN 2"
                             " WHEN %2 AND (s.question_id IS NULL OR s.last_at < :today)"
                             "  AND NOT (%3 AND COALESCE(r.due_at, 0) > :now) THEN 3"
                             " WHEN %1 AND r.flagged = 1 THEN 4"
                             " WHEN %1 THEN 5"
                             " WHEN s.question_id IS NULL THEN 6"
                             " ELSE 7 END)")
                             .arg(due, inWeak, QLatin1String(kInSchedule));
    // Adds the rank as a second column; q.value(0) below still reads the id.
    sql = sql.replace(QStringLiteral("SELECT q.id FROM"),
                      QStringLiteral("SELECT q.id, %1 AS grp FROM").arg(rank));
    // The rank is repeated in full because the output name cannot be used in WHERE. Group 7 is
    // dropped. Example: a due question with 3 lapses is group 1. A weak-subtopic question last
    // answered yesterday with no schedule is group 3. A weak one scheduled for tomorrow fails the
    // NOT test; if it was already answered it ends in 7 and is left out.
    sql += QStringLiteral(" AND %1 < 7").arg(rank);
    // Within a scheduled group (1, 2, 4, 5: the due ones) the longest overdue come first; the
    // rest are shuffled, the weak subtopics' group too, whose due questions would otherwise
    // always come after its others. PostgreSQL takes an output name alone in ORDER BY, not
    // inside an expression, so the group is written out.
    order = QStringLiteral(
                " ORDER BY grp, CASE WHEN %1 IN (1, 2, 4, 5) THEN COALESCE(r.due_at, 0) ELSE 0 END,"
                " RANDOM()")
                .arg(rank);
  }
  // LIMIT is bound like every other value.
  sql += order + QStringLiteral(" LIMIT :limit");
  binds.emplace_back(QStringLiteral(":limit"), limit);

  QSqlQuery q(db.connection());
  q.setForwardOnly(true);
  // A failed prepare throws with the whole statement in the message.
  if (!q.prepare(sql)) throw DbError(DbError::Kind::Other, "prepare failed: " + sql.toStdString());
  for (const auto& [name, value] : binds) q.bindValue(name, value);
  // A failed execution throws with the driver's error text.
  if (!q.exec()) throw DbError(DbError::Kind::Other, q.lastError().text().toStdString());
  while (q.next()) out.push_back(q.value(0).toString());
  return out;
}

}  // namespace corvane::backend::qbank
