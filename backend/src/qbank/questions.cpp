/*
 * Reads question rows and shapes them into the two JSON forms the app gets: the public question
 * without its answer, and the answer pack. loadQuestions fetches many ids in batches and restores
 * the caller's order, while loadQuestion fetches one. Both go through rowFrom, which reads columns
 * by position from kColumns.
 */
#include "qbank/questions.h"

#include <QDate>
#include <QUrl>
#include <unordered_map>

#include "core/db.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

// rowFrom reads these by index 0–17, so the list and rowFrom must change together.
const char* kColumns =
    "id, ref, category_id, subcategory_id, subject, stem, question, options, answer, explanation,"
    " option_notes, learning_points, refs, talmere, under_review, image, credit, reviewed_at";

json parseArray(const QVariant& v) {
  // Parsed without exceptions: malformed or non-array text becomes an empty array.
  auto j = json::parse(v.toString().toStdString(), nullptr, false);
  return j.is_array() ? j : json::array();
}

std::optional<QString> optText(const QVariant& v) {
  // SQL NULL becomes none, while empty text stays a present value.
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

// Works on any row with value(int), such as the results of both db.exec and db.query.
template <class Row>
QuestionRow rowFrom(const Row& r) {
  QuestionRow q;
  q.id = r.value(0).toString();
  q.ref = r.value(1).toInt();
  q.category_id = r.value(2).toString();
  q.subcategory_id = r.value(3).toString();
  q.subject = optText(r.value(4));
  q.stem = r.value(5).toString();
  q.question = r.value(6).toString();
  q.options = parseArray(r.value(7));
  q.answer = r.value(8).toInt();
  q.explanation = r.value(9).toString();
  q.option_notes = parseArray(r.value(10));
  q.learning_points = parseArray(r.value(11));
  q.references = parseArray(r.value(12));
  q.talmere = r.value(13).toInt() != 0;
  q.under_review = r.value(14).toInt() != 0;
  q.image = optText(r.value(15));
  q.credit = optText(r.value(16));
  q.reviewed_at = optText(r.value(17));
  return q;
}

}  // namespace

std::vector<QuestionRow> loadQuestions(Db& db, const std::vector<QString>& ids) {
  // Results arrive in the engine's order; keying them by id lets the loop below rebuild the order
  // asked for.
  std::unordered_map<std::string, QuestionRow> found;
  constexpr std::size_t kChunk = 200;  // stays well under the engines' bound-parameter limits
  // Example: 450 ids run as three queries of 200, 200 and 50.
  for (std::size_t at = 0; at < ids.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, ids.size() - at);
    QString sql =
        QStringLiteral("SELECT %1 FROM questions WHERE id IN (").arg(QLatin1String(kColumns));
    QVariantList args;
    for (std::size_t i = 0; i < n; ++i) {
      sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
      args << ids[at + i];
    }
    sql += QLatin1Char(')');
    QSqlQuery r = db.exec(sql, args);
    while (r.next()) {
      QuestionRow q = rowFrom(r);
      found.emplace(q.id.toStdString(), std::move(q));
    }
  }
  std::vector<QuestionRow> out;
  out.reserve(ids.size());
  // Each requested id is looked up, so a repeated id gives a repeated row and an unknown one is
  // left out.
  for (const QString& id : ids) {
    auto it = found.find(id.toStdString());
    if (it != found.end()) out.push_back(it->second);
  }
  return out;
}

std::optional<QuestionRow> loadQuestion(Db& db, const QString& id) {
  // Every answer loads its question: one statement kept prepared.
  static const std::string sql = std::string("SELECT ") + kColumns + " FROM questions WHERE id = ?";
  auto r = db.query(sql.c_str(), {id});
  // None for an id not in the table.
  if (!r.next()) return std::nullopt;
  return rowFrom(r);
}

std::string imageUrl(const std::string& baseUrl, const QString& file) {
  // Percent-encodes the whole file name, slashes included: "a b.png" becomes "a%20b.png".
  return baseUrl + "/storage/v1/object/public/question-images/" +
         QString::fromLatin1(QUrl::toPercentEncoding(file)).toStdString();
}

json publicQuestion(const QuestionRow& q, const std::string& baseUrl) {
  // Carries no answer, explanation or notes; those only leave through answerPack.
  json j = {{"id", q.id.toStdString()},
            {"ref", q.ref},
            {"subcategory_id", q.subcategory_id.toStdString()},
            {"category_id", q.category_id.toStdString()},
            {"subject", q.subject ? json(q.subject->toStdString()) : json(nullptr)},
            {"stem", q.stem.toStdString()},
            {"question", q.question.toStdString()},
            {"options", q.options},
            {"talmere", q.talmere},
            {"under_review", q.under_review}};
  if (q.image) {
    j["image"] = imageUrl(baseUrl, *q.image);
    // Credit is sent only alongside an image, as null when the question has none.
    j["credit"] = q.credit ? json(q.credit->toStdString()) : json(nullptr);
  }
  return j;
}

json answerPack(const QuestionRow& q) {
  json reviewed = nullptr;
  if (q.reviewed_at) {
    // Stored as a calendar date and sent as one (RFC 3339 full-date): the app reads a date without
    // a zone as that day in its own time zone. The start of the day in UTC would show the day
    // before anywhere west of UTC.
    const QDate d = QDate::fromString(q.reviewed_at->left(10), Qt::ISODate);
    // An unparsable value leaves reviewed_at null rather than failing the reply.
    if (d.isValid()) reviewed = d.toString(Qt::ISODate).toStdString();
  }
  return {{"answer", q.answer},
          {"explanation", q.explanation.toStdString()},
          {"option_notes", q.option_notes},
          {"learning_points", q.learning_points},
          {"references", q.references},
          {"reviewed_at", reviewed}};
}

}  // namespace corvane::backend::qbank
