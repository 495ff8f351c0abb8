#include "qbank/mocks.h"

#include <algorithm>
#include <random>

#include "core/crypto.h"
#include "core/db.h"
#include "core/time_util.h"
#include "qbank/bank.h"
#include "qbank/errors.h"
#include "qbank/limits.h"
#include "qbank/questions.h"
#include "qbank/recording.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

std::optional<json> findFormat(Db& db, const QbankConfig& cfg, const std::string& code) {
  for (const json& f : mockFormats(db, cfg))
    if (f.value("code", "") == code) return f;
  return std::nullopt;
}

std::vector<QString> idsOf(const QVariant& text) {
  std::vector<QString> out;
  auto j = json::parse(text.toString().toStdString(), nullptr, false);
  if (j.is_array())
    for (const json& e : j)
      if (e.is_string()) out.push_back(QString::fromStdString(e.get<std::string>()));
  return out;
}

json intArray(const QVariant& text) {
  auto j = json::parse(text.toString().toStdString(), nullptr, false);
  return j.is_array() ? j : json::array();
}

json resultOf(Db& db, const std::vector<QString>& ids, int score, int total, int unanswered,
              const json& answers) {
  json results = json::array();
  const auto rows = loadQuestions(db, ids);
  for (const QuestionRow& q : rows) {
    json pack = answerPack(q);
    pack["id"] = q.id.toStdString();
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == q.id && i < answers.size()) pack["chosen"] = answers[i];
    results.push_back(pack);
  }
  return {{"score", score}, {"total", total}, {"unanswered", unanswered}, {"results", results}};
}

}  // namespace

json mockFormats(Db& db, const QbankConfig& cfg) {
  if (cfg.mockFormats) return *cfg.mockFormats;
  json out = json::array();
  QSqlQuery r = db.exec(
      "SELECT code, name, description, questions, minutes FROM qb_mock_formats ORDER BY sort");
  while (r.next())
    out.push_back({{"code", str(r.value(0))},
                   {"name", str(r.value(1))},
                   {"description", str(r.value(2))},
                   {"questions", r.value(3).toInt()},
                   {"minutes", r.value(4).toInt()}});
  return out;
}

std::vector<std::pair<QString, int>> apportion(const std::vector<std::pair<QString, int>>& counts,
                                               int n) {
  long long total = 0;
  for (const auto& c : counts) total += c.second;
  std::vector<std::pair<QString, int>> out;
  if (total <= 0 || n <= 0) return out;
  n = int(std::min<long long>(n, total));
  struct Part {
    std::size_t index;
    long long remainder;
  };
  std::vector<Part> parts;
  int given = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const long long exact = (long long)counts[i].second * n;  // share × n, in units of 1/total
    out.emplace_back(counts[i].first, int(exact / total));
    given += int(exact / total);
    parts.push_back({i, exact % total});
  }
  // The seats left go to the largest remainders; ties to the larger category, then list order.
  std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) {
    if (a.remainder != b.remainder) return a.remainder > b.remainder;
    return counts[a.index].second > counts[b.index].second;
  });
  for (std::size_t k = 0; given < n && k < parts.size(); ++k) {
    auto& slot = out[parts[k].index];
    if (slot.second < counts[parts[k].index].second) {
      ++slot.second;
      ++given;
    }
  }
  return out;
}

json startMock(Db& db, const QbankConfig& cfg, const QString& userId, const json& body,
               std::int64_t nowMs) {
  if (!body.contains("format") || !body["format"].is_string()) throw badRequest();
  const auto format = findFormat(db, cfg, body["format"].get<std::string>());
  if (!format) throw badRequest();
  const int wanted = format->value("questions", 0);
  const int minutes = format->value("minutes", 0);
  if (wanted <= 0 || minutes <= 0) throw emptyPaper();

  return db.write([&] {
    std::vector<std::pair<QString, int>> counts;
    QSqlQuery c = db.exec(
        "SELECT category_id, COUNT(*) FROM questions GROUP BY category_id ORDER BY category_id");
    while (c.next()) counts.emplace_back(c.value(0).toString(), c.value(1).toInt());
    c.finish();
    const auto quotas = apportion(counts, wanted);
    int size = 0;
    for (const auto& q : quotas) size += q.second;
    if (size == 0) throw emptyPaper();
    if (remainingAllowance(db, userId, cfg.hourlyLimit, cfg.dailyLimit, nowMs, cfg.zone) < size)
      throw rateLimited();

    std::vector<QString> ids;
    for (const auto& [category, quota] : quotas) {
      if (quota <= 0) continue;
      QSqlQuery r =
          db.exec("SELECT id FROM questions WHERE category_id = ? ORDER BY RANDOM() LIMIT ?",
                  {category, quota});
      while (r.next()) ids.push_back(r.value(0).toString());
    }
    std::shuffle(ids.begin(), ids.end(), std::mt19937(std::random_device{}()));

    const QString id = QString::fromStdString(crypto::uuid4());
    const std::int64_t endsAt = nowMs + std::int64_t(minutes) * 60000;
    json idList = json::array();
    for (const QString& q : ids) idList.push_back(q.toStdString());
    db.exec(
        "INSERT INTO qb_mocks (id, user_id, format_code, name, questions, started_at, ends_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, userId, QString::fromStdString(format->value("code", "")),
         QString::fromStdString(format->value("name", "")), QString::fromStdString(idList.dump()),
         qlonglong(nowMs), qlonglong(endsAt)});
    countServed(db, userId, int(ids.size()), nowMs, cfg.zone);

    json questions = json::array();
    for (const QuestionRow& q : loadQuestions(db, ids))
      questions.push_back(publicQuestion(q, cfg.publicUrl));
    return json{{"id", id.toStdString()}, {"ends_at", rfc3339(endsAt)}, {"questions", questions}};
  });
}

json finishMock(Db& db, const QbankConfig& cfg, const QString& userId, const json& body,
                std::int64_t nowMs) {
  if (!body.contains("mock") || !body["mock"].is_string() || !body.contains("answers") ||
      !body["answers"].is_array() || !body.contains("times") || !body["times"].is_array())
    throw badRequest();
  const QString mockId = QString::fromStdString(body["mock"].get<std::string>());

  return db.write([&] {
    // Only the owner's papers exist as far as the caller can tell.
    QSqlQuery m = db.exec(
        "SELECT questions, finished_at, answers, score, total, unanswered FROM qb_mocks"
        " WHERE id = ? AND user_id = ?",
        {mockId, userId});
    if (!m.next()) throw badRequest();
    const std::vector<QString> ids = idsOf(m.value(0));
    const bool finished = !m.value(1).isNull();
    const json storedAnswers = intArray(m.value(2));
    const int storedScore = m.value(3).toInt(), storedTotal = m.value(4).toInt(),
              storedUnanswered = m.value(5).toInt();
    m.finish();

    const json& answers = body["answers"];
    const json& times = body["times"];
    if (answers.size() != ids.size() || times.size() != ids.size()) throw badRequest();
    const auto rows = loadQuestions(db, ids);
    std::vector<int> chosen(ids.size(), -1);
    std::vector<std::int64_t> ms(ids.size(), 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!answers[i].is_number_integer() || !times[i].is_number()) throw badRequest();
      const long long a = answers[i].get<long long>();
      const QuestionRow* row = nullptr;
      for (const QuestionRow& q : rows)
        if (q.id == ids[i]) row = &q;
      // A question withdrawn from the bank since the paper began still takes an answer.
      const int options = row ? row->optionCount() : kOptionCount;
      if (a < -1 || a >= options) throw badRequest();
      chosen[i] = int(a);
      ms[i] = std::clamp<std::int64_t>(std::int64_t(times[i].get<double>()), 0, kMaxAnswerMs);
    }

    // A repeated finish (a reply lost on the way) gets the first marking again.
    if (finished)
      return resultOf(db, ids, storedScore, storedTotal, storedUnanswered, storedAnswers);

    int score = 0, unanswered = 0;
    json answerList = json::array(), timeList = json::array();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      answerList.push_back(chosen[i]);
      timeList.push_back(ms[i]);
      if (chosen[i] < 0) {
        ++unanswered;
        continue;
      }
      const QuestionRow* row = nullptr;
      for (const QuestionRow& q : rows)
        if (q.id == ids[i]) row = &q;
      if (!row) continue;
      const bool right = row->answer == chosen[i];
      score += right ? 1 : 0;
      AnswerInput in;
      in.userId = userId;
      in.questionId = ids[i];
      in.chosen = chosen[i];
      in.correct = right;
      in.ms = ms[i];
      in.mode = "mock";
      in.mockId = mockId;
      recordAnswer(db, in, nowMs, cfg.zone, cfg.rule);
    }
    const int total = int(ids.size());
    db.exec(
        "UPDATE qb_mocks SET finished_at = ?, answers = ?, times = ?, score = ?, total = ?, "
        "unanswered = ?"
        " WHERE id = ?",
        {qlonglong(nowMs), QString::fromStdString(answerList.dump()),
         QString::fromStdString(timeList.dump()), score, total, unanswered, mockId});
    return resultOf(db, ids, score, total, unanswered, answerList);
  });
}

}  // namespace corvane::backend::qbank
