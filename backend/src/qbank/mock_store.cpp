/*
 * Reads, stores and marks mock papers. A paper's question ids and final answers are kept as JSON
 * text in its row; loadMock and idsOf decode them tolerantly. paperQuestions prefers the paper's
 * snapshot, written with snapshotOf and read back with questionFromSnapshot, so a paper is marked
 * against the questions as they stood then. When there is no usable snapshot, it falls back to the
 * current questions. markMock first claims the paper, then records each answer through
 * recordAnswer, stores the totals and drops the saved answers. markFromSaved feeds it the saved
 * answers, dated at the paper's end.
 */
#include "qbank/mock_store.h"

#include "core/db.h"
#include "qbank/recording.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

// An absent optional becomes JSON null, so the key is still present in the snapshot.
json optJson(const std::optional<QString>& s) { return s ? json(s->toStdString()) : json(nullptr); }

// A missing key, or one that is not a string, yields nullopt; a malformed field reads as absent
// instead of throwing.
std::optional<QString> optText(const json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
  return QString::fromStdString(j[key].get<std::string>());
}

QString text(const json& j, const char* key) { return optText(j, key).value_or(QString()); }

// Returns a copy of the array, or an empty array when the key is missing or not an array.
json array(const json& j, const char* key) {
  return j.contains(key) && j[key].is_array() ? j[key] : json::array();
}

}  // namespace

// Unparseable or non-array text yields an empty list, and non-string elements are skipped. For
// example, ["a",1,"b"] gives a and b.
std::vector<QString> idsOf(const QVariant& text) {
  std::vector<QString> out;
  auto j = json::parse(text.toString().toStdString(), nullptr, false);
  if (j.is_array())
    for (const json& e : j)
      if (e.is_string()) out.push_back(QString::fromStdString(e.get<std::string>()));
  return out;
}

// questionFromSnapshot reads exactly these keys back, so a field added here must be added there
// too.
json snapshotOf(const QuestionRow& q) {
  return {{"id", q.id.toStdString()},
          {"ref", q.ref},
          {"category_id", q.category_id.toStdString()},
          {"subcategory_id", q.subcategory_id.toStdString()},
          {"subject", optJson(q.subject)},
          {"stem", q.stem.toStdString()},
          {"question", q.question.toStdString()},
          {"options", q.options},
          {"answer", q.answer},
          {"explanation", q.explanation.toStdString()},
          {"option_notes", q.option_notes},
          {"learning_points", q.learning_points},
          {"references", q.references},
          {"talmere", q.talmere},
          {"under_review", q.under_review},
          {"image", optJson(q.image)},
          {"credit", optJson(q.credit)},
          {"reviewed_at", optJson(q.reviewed_at)}};
}

std::optional<QuestionRow> questionFromSnapshot(const json& j) {
  // Only a string id is required; every other field takes a default when it is missing.
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) return std::nullopt;
  QuestionRow q;
  q.id = text(j, "id");
  q.ref = j.value("ref", 0);
  q.category_id = text(j, "category_id");
  q.subcategory_id = text(j, "subcategory_id");
  q.subject = optText(j, "subject");
  q.stem = text(j, "stem");
  q.question = text(j, "question");
  q.options = array(j, "options");
  q.answer = j.value("answer", 0);
  q.explanation = text(j, "explanation");
  q.option_notes = array(j, "option_notes");
  q.learning_points = array(j, "learning_points");
  q.references = array(j, "references");
  q.talmere = j.value("talmere", false);
  q.under_review = j.value("under_review", false);
  q.image = optText(j, "image");
  q.credit = optText(j, "credit");
  q.reviewed_at = optText(j, "reviewed_at");
  return q;
}

std::optional<MockRow> loadMock(Db& db, const QString& mockId, const QString& userId) {
  QSqlQuery m = db.exec(
      "SELECT format_code, name, questions, started_at, ends_at, finished_at, abandoned_at,"
      " answers, score, total, unanswered FROM qb_mocks WHERE id = ? AND user_id = ?",
      {mockId, userId});
  // Returns nullopt unless the id belongs to this user, so one user cannot load another's paper.
  if (!m.next()) return std::nullopt;
  MockRow p;
  p.id = mockId;
  p.userId = userId;
  p.formatCode = m.value(0).toString();
  p.name = m.value(1).toString();
  p.ids = idsOf(m.value(2));
  p.startedAt = m.value(3).toLongLong();
  p.endsAt = m.value(4).toLongLong();
  p.finished = !m.value(5).isNull();
  p.abandoned = !m.value(6).isNull();
  const auto answers = json::parse(m.value(7).toString().toStdString(), nullptr, false);
  // Answers that cannot be parsed, or are not an array, become an empty array.
  p.storedAnswers = answers.is_array() ? answers : json::array();
  p.score = m.value(8).toInt();
  p.total = m.value(9).toInt();
  p.unanswered = m.value(10).toInt();
  return p;
}

std::vector<std::optional<QuestionRow>> paperQuestions(Db& db, const QString& mockId,
                                                       const std::vector<QString>& ids) {
  // There is one slot per id, in paper order; a slot stays empty when its question cannot be
  // found.
  std::vector<std::optional<QuestionRow>> out(ids.size());
  QSqlQuery s = db.exec("SELECT snapshot FROM qb_mocks WHERE id = ?", {mockId});
  const json snapshot = s.next() && !s.value(0).isNull()
                            ? json::parse(s.value(0).toString().toStdString(), nullptr, false)
                            : json();
  // The snapshot query is finished before loadQuestions may run another query on the same
  // connection.
  s.finish();
  // The snapshot is used only when it has exactly one entry per id. For example, 3 ids with a
  // 2-entry snapshot falls back to the current questions. An entry whose id differs from the id at
  // its position leaves that slot empty.
  if (snapshot.is_array() && snapshot.size() == ids.size()) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto q = questionFromSnapshot(snapshot[i]);
      if (q && q->id == ids[i]) out[i] = std::move(q);
    }
    return out;
  }
  // The fallback matches by id, so the order follows ids and not the rows' order.
  const auto rows = loadQuestions(db, ids);
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (const QuestionRow& q : rows)
      if (q.id == ids[i]) out[i] = q;
  return out;
}

std::map<QString, int> savedAnswers(Db& db, const QString& mockId) {
  std::map<QString, int> out;
  QSqlQuery r =
      db.exec("SELECT question_id, chosen FROM qb_mock_answers WHERE mock_id = ?", {mockId});
  while (r.next()) out[r.value(0).toString()] = r.value(1).toInt();
  return out;
}

json resultOf(Db& db, const MockRow& paper, int score, int total, int unanswered,
              const json& answers) {
  json results = json::array();
  const auto questions = paperQuestions(db, paper.id, paper.ids);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    // A question that cannot be found is left out, so results may be shorter than the paper.
    // chosen is still taken from the question's paper position, and -1 there means unanswered.
    if (!questions[i]) continue;
    json pack = answerPack(*questions[i]);
    pack["id"] = questions[i]->id.toStdString();
    if (i < answers.size()) pack["chosen"] = answers[i];
    results.push_back(pack);
  }
  return {{"score", score}, {"total", total}, {"unanswered", unanswered}, {"results", results}};
}

std::optional<json> markMock(Db& db, const QbankConfig& cfg, const MockRow& paper,
                             const std::vector<int>& chosen,
                             const std::vector<std::optional<std::int64_t>>& ms,
                             std::int64_t atMs) {
  // Claim the paper first: of two markings that meet (a submission and the expiry sweep, or
  // two servers), only the one whose claim changes the row goes on.
  QSqlQuery claim = db.exec(
      "UPDATE qb_mocks SET finished_at = ? WHERE id = ? AND finished_at IS NULL"
      " AND abandoned_at IS NULL",
      {qlonglong(atMs), paper.id});
  // Zero rows are affected when the paper is already finished or abandoned, or another marking
  // claimed it first. Nothing is recorded and the caller gets nullopt.
  if (claim.numRowsAffected() != 1) return std::nullopt;
  claim.finish();

  // chosen and ms are indexed by paper position without a bounds check, so both must be at least
  // as long as paper.ids.
  const auto questions = paperQuestions(db, paper.id, paper.ids);
  int score = 0, unanswered = 0;
  json answerList = json::array(), timeList = json::array();
  for (std::size_t i = 0; i < paper.ids.size(); ++i) {
    answerList.push_back(chosen[i]);
    timeList.push_back(ms[i] ? json(*ms[i]) : json(nullptr));
    // A negative choice counts as unanswered and records no answer.
    if (chosen[i] < 0) {
      ++unanswered;
      continue;
    }
    const auto& row = questions[i];
    if (!row) continue;  // only for papers older than snapshots: the question is gone
    const bool right = row->answer == chosen[i];
    score += right ? 1 : 0;
    AnswerInput in;
    in.userId = paper.userId;
    in.questionId = paper.ids[i];
    in.chosen = chosen[i];
    in.correct = right;
    in.ms = ms[i];
    in.mode = "mock";
    in.mockId = paper.id;
    // Every answer is dated atMs, the marking time, and tied to this paper in mock mode.
    recordAnswer(db, in, atMs, cfg.zone, cfg.rule);
  }
  // total counts every question, including unanswered and missing ones. For example, 10 questions
  // with 6 right, 3 unanswered and 1 gone give score 6, total 10, unanswered 3.
  const int total = int(paper.ids.size());
  db.exec(
      "UPDATE qb_mocks SET answers = ?, times = ?, score = ?, total = ?, unanswered = ?"
      " WHERE id = ?",
      {QString::fromStdString(answerList.dump()), QString::fromStdString(timeList.dump()), score,
       total, unanswered, paper.id});
  // Saved answers are no longer needed once the final list is on the paper row.
  db.exec("DELETE FROM qb_mock_answers WHERE mock_id = ?", {paper.id});
  return resultOf(db, paper, score, total, unanswered, answerList);
}

// Questions without a saved answer get -1. The paper is marked at endsAt rather than now, so a
// late expiry sweep still dates its answers at the paper's end.
std::optional<json> markFromSaved(Db& db, const QbankConfig& cfg, const MockRow& paper) {
  const auto saved = savedAnswers(db, paper.id);
  std::vector<int> chosen(paper.ids.size(), -1);
  for (std::size_t i = 0; i < paper.ids.size(); ++i)
    if (auto it = saved.find(paper.ids[i]); it != saved.end()) chosen[i] = it->second;
  // The time spent on each question is not known from saves.
  return markMock(db, cfg, paper, chosen,
                  std::vector<std::optional<std::int64_t>>(paper.ids.size()), paper.endsAt);
}

}  // namespace corvane::backend::qbank
