/*
 * Runs a user's mock papers from start to marking, with qb_mocks holding each paper and
 * qb_mock_answers its saved answers. startMock marks any expired papers first, apportions the
 * format's question count over the categories not already held by the user's running papers, and
 * stores the ids with a snapshot. saveMock upserts answers while the paper takes them, and
 * finishMock marks once, through markMock with the submitted answers or markFromSaved when late.
 * openMock and resumeMock bring a running paper back, and abandonMock closes it. Each step that
 * changes state runs inside db.write.
 */
#include "qbank/mocks.h"

#include <algorithm>
#include <random>

#include "core/crypto.h"
#include "core/db.h"
#include "core/time_util.h"
#include "qbank/bank.h"
#include "qbank/errors.h"
#include "qbank/limits.h"
#include "qbank/mock_store.h"
#include "qbank/questions.h"
#include "qbank/recording.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

// Linear search by code; the first matching format wins, and none leads the caller to badRequest.
std::optional<json> findFormat(Db& db, const QbankConfig& cfg, const std::string& code) {
  for (const json& f : mockFormats(db, cfg))
    if (f.value("code", "") == code) return f;
  return std::nullopt;
}

QString mockIdOf(const json& body) {
  // A missing or non-string "mock" is refused before any transaction opens.
  if (!body.contains("mock") || !body["mock"].is_string()) throw badRequest();
  return QString::fromStdString(body["mock"].get<std::string>());
}

}  // namespace

json mockFormats(Db& db, const QbankConfig& cfg) {
  // A configured list replaces the table entirely; the table is only read when the setting is
  // absent.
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

// Example: counts A=5, B=3, C=2 (total 10), n=4. Exact shares ×10 are 20, 12, 8, so floors are 2,
// 1, 0 (given 3) and remainders 0, 2, 8. C has the largest remainder and gets the last seat: A 2,
// B 1, C 1.
std::vector<std::pair<QString, int>> apportion(const std::vector<std::pair<QString, int>>& counts,
                                               int n) {
  long long total = 0;
  for (const auto& c : counts) total += c.second;
  std::vector<std::pair<QString, int>> out;
  // An empty bank or a non-positive n gives an empty list, which startMock turns into emptyPaper.
  if (total <= 0 || n <= 0) return out;
  // A paper cannot ask for more than the bank holds: n=15 over a total of 10 becomes 10.
  n = int(std::min<long long>(n, total));
  struct Part {
    std::size_t index;
    long long remainder;
  };
  std::vector<Part> parts;
  int given = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Computed in long long so that count × n cannot overflow int before the division.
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
  // Hands out at most one extra seat per category, in sorted order, until the counts add up to n.
  for (std::size_t k = 0; given < n && k < parts.size(); ++k) {
    auto& slot = out[parts[k].index];
    // Keeps each quota within the number of questions its category actually has.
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
  // A format with no questions or no minutes is refused before the write transaction starts.
  if (wanted <= 0 || minutes <= 0) throw emptyPaper();

  // Exclusion, counting, the draw and the insert share one transaction, so they all see the same
  // bank and the same running papers.
  return db.write([&] {
    // Papers past their grace are marked before the new paper is drawn.
    markExpiredMocks(db, cfg, userId, nowMs);
    // The questions of the user's running papers are left out: marking this one would show
    // their answers while those still take answers.
    QString notRunning;
    QVariantList running;
    // One "?" placeholder per held id, with the values in `running`, which is bound after any
    // earlier parameters of each statement.
    for (const QString& q : openMockQuestions(db, userId, nowMs)) running << q;
    if (!running.isEmpty()) {
      QStringList marks;
      for (qsizetype i = 0; i < running.size(); ++i) marks << QStringLiteral("?");
      notRunning = QStringLiteral(" AND id NOT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    std::vector<std::pair<QString, int>> counts;
    QSqlQuery c =
        db.exec(QStringLiteral("SELECT category_id, COUNT(*) FROM questions WHERE 1 = 1") +
                    notRunning + QStringLiteral(" GROUP BY category_id ORDER BY category_id"),
                running);
    while (c.next()) counts.emplace_back(c.value(0).toString(), c.value(1).toInt());
    // Releases the counting statement before the next statements run on the same connection.
    c.finish();
    const auto quotas = apportion(counts, wanted);
    int size = 0;
    for (const auto& q : quotas) size += q.second;
    if (size == 0) throw emptyPaper();
    // The allowance is checked against the paper's real size, not the format's: a 100-question
    // format over 60 free questions needs 60.
    if (remainingAllowance(db, userId, cfg.hourlyLimit, cfg.dailyLimit, nowMs, cfg.zone) < size)
      throw rateLimited();

    std::vector<QString> ids;
    for (const auto& [category, quota] : quotas) {
      if (quota <= 0) continue;
      // Parameter order follows the placeholders: category, then the held ids, then the quota for
      // LIMIT.
      QSqlQuery r = db.exec(QStringLiteral("SELECT id FROM questions WHERE category_id = ?") +
                                notRunning + QStringLiteral(" ORDER BY RANDOM() LIMIT ?"),
                            QVariantList{category} + running + QVariantList{quota});
      while (r.next()) ids.push_back(r.value(0).toString());
    }
    // The draw comes grouped by category; shuffling mixes the topics through the paper.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(std::random_device{}()));

    const QString id = QString::fromStdString(crypto::uuid4());
    // Example: 90 minutes gives nowMs + 5,400,000. The int64 cast keeps the product from
    // overflowing int.
    const std::int64_t endsAt = nowMs + std::int64_t(minutes) * 60000;
    json idList = json::array(), snapshot = json::array(), questions = json::array();
    // loadQuestions skips ids it cannot find, so the stored id list, the snapshot and the reply
    // are built from the same rows and stay aligned index by index.
    for (const QuestionRow& q : loadQuestions(db, ids)) {
      idList.push_back(q.id.toStdString());
      snapshot.push_back(snapshotOf(q));
      questions.push_back(publicQuestion(q, cfg.publicUrl));
    }
    db.exec(
        "INSERT INTO qb_mocks (id, user_id, format_code, name, questions, snapshot, started_at,"
        " ends_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, userId, QString::fromStdString(format->value("code", "")),
         QString::fromStdString(format->value("name", "")), QString::fromStdString(idList.dump()),
         QString::fromStdString(snapshot.dump()), qlonglong(nowMs), qlonglong(endsAt)});
    // Records the drawn ids against the user's allowance, the same measure remainingAllowance
    // checked above.
    countServed(db, userId, ids, nowMs, cfg.zone);
    return json{{"id", id.toStdString()}, {"ends_at", rfc3339(endsAt)}, {"questions", questions}};
  });
}

// Running means unmarked, not left, and ends_at ≥ now − grace, the same bound as
// MockRow::takesAnswersAt. A question on two running papers appears twice.
std::vector<QString> openMockQuestions(Db& db, const QString& userId, std::int64_t nowMs) {
  auto m = db.query(
      "SELECT questions FROM qb_mocks WHERE user_id = ? AND finished_at IS NULL"
      " AND abandoned_at IS NULL AND ends_at >= ?",
      {userId, qlonglong(nowMs - kMockGraceMs)});
  std::vector<QString> out;
  while (m.next())
    for (QString& id : idsOf(m.value(0))) out.push_back(std::move(id));
  return out;
}

// All unmarked papers are read and split by time here rather than in SQL, so one pass answers both
// flags.
PaperHold paperHold(Db& db, const QString& userId, const QString& questionId, std::int64_t nowMs) {
  auto m = db.query(
      "SELECT questions, ends_at FROM qb_mocks WHERE user_id = ? AND finished_at IS NULL"
      " AND abandoned_at IS NULL",
      {userId});
  PaperHold hold;
  while (m.next()) {
    // Past end plus grace: only flagged. Its questions no longer hold an answer back.
    if (m.value(1).toLongLong() < nowMs - kMockGraceMs) {
      hold.expiredUnmarked = true;
      continue;
    }
    const std::vector<QString> ids = idsOf(m.value(0));
    if (std::find(ids.begin(), ids.end(), questionId) != ids.end()) hold.onRunningPaper = true;
  }
  return hold;
}

json finishMock(Db& db, const QbankConfig& cfg, const QString& userId, const json& body,
                std::int64_t nowMs) {
  const QString mockId = mockIdOf(body);
  // Shape is checked before the transaction, so even a repeated finish must send well-formed
  // arrays.
  if (!body.contains("answers") || !body["answers"].is_array() || !body.contains("times") ||
      !body["times"].is_array())
    throw badRequest();

  return db.write([&] {
    // Only the owner's papers exist as far as the caller can tell.
    const auto paper = loadMock(db, mockId, userId);
    if (!paper) throw badRequest();
    const std::vector<QString>& ids = paper->ids;
    const json& answers = body["answers"];
    const json& times = body["times"];
    // Both arrays must hold exactly one entry per question on the paper.
    if (answers.size() != ids.size() || times.size() != ids.size()) throw badRequest();
    const auto questions = paperQuestions(db, mockId, ids);
    std::vector<int> chosen(ids.size(), -1);
    std::vector<std::optional<std::int64_t>> ms(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!answers[i].is_number_integer() || !times[i].is_number()) throw badRequest();
      const long long a = answers[i].get<long long>();
      // A question missing from both snapshot and bank falls back to kOptionCount for the range
      // check.
      const int options = questions[i] ? questions[i]->optionCount() : kOptionCount;
      // −1 (blank) is accepted here, unlike in saveMock.
      if (a < -1 || a >= options) throw badRequest();
      chosen[i] = int(a);
      // Clamped as a real first: a huge value must not overflow the conversion. No time at all
      // is not a time: the app sends 0 for a question it has none for (an answer given before
      // the paper was resumed on a new start), and averages leave such answers out.
      const double t = std::clamp(times[i].get<double>(), 0.0, double(kMaxAnswerMs));
      // Example: 0 or 0.4 leaves the time empty, and 1500.7 becomes 1500.
      if (t >= 1) ms[i] = std::int64_t(t);
    }

    // A repeated finish (a reply lost on the way) gets the first marking again.
    auto repeat = [&]() -> json {
      // Reloads the paper so the marking stored by whichever call claimed it is the one returned.
      // A paper that is still unmarked (left) is closed.
      const auto marked = loadMock(db, mockId, userId);
      if (!marked || !marked->finished) throw paperClosed();
      return resultOf(db, *marked, marked->score, marked->total, marked->unanswered,
                      marked->storedAnswers);
    };
    if (paper->finished) return repeat();
    if (paper->abandoned) throw paperClosed();
    // Too late: the answers saved while the paper ran stand, not these.
    const auto result = paper->takesAnswersAt(nowMs) ? markMock(db, cfg, *paper, chosen, ms, nowMs)
                                                     : markFromSaved(db, cfg, *paper);
    // markMock gives none when another call claimed the paper first, so the stored marking is
    // returned instead.
    return result ? *result : repeat();
  });
}

json saveMock(Db& db, const QString& userId, const json& body, std::int64_t nowMs) {
  const QString mockId = mockIdOf(body);
  // Answers come as an object keyed by question id, so each key is checked against the paper.
  if (!body.contains("answers") || !body["answers"].is_object()) throw badRequest();
  const json& answers = body["answers"];

  return db.write([&] {
    const auto paper = loadMock(db, mockId, userId);
    if (!paper) throw badRequest();
    if (!paper->takesAnswersAt(nowMs)) throw paperClosed();
    const auto questions = paperQuestions(db, mockId, paper->ids);
    std::vector<std::pair<QString, int>> rows;
    // The whole batch is validated before any row is written, so one bad entry saves nothing.
    for (const auto& [key, value] : answers.items()) {
      const QString questionId = QString::fromStdString(key);
      const auto at = std::find(paper->ids.begin(), paper->ids.end(), questionId);
      if (at == paper->ids.end() || !value.is_number_integer()) throw badRequest();
      const auto& q = questions[std::size_t(at - paper->ids.begin())];
      const long long chosen = value.get<long long>();
      // Only real options are saved; −1 is refused, so a saved answer cannot be cleared back to
      // blank.
      if (chosen < 0 || chosen >= (q ? q->optionCount() : kOptionCount)) throw badRequest();
      rows.emplace_back(questionId, int(chosen));
    }
    // The upsert keeps one row per question: a later save replaces the choice and its saved_at.
    for (const auto& [questionId, chosen] : rows)
      db.exec(
          "INSERT INTO qb_mock_answers (mock_id, user_id, question_id, chosen, saved_at)"
          " VALUES (?, ?, ?, ?, ?) ON CONFLICT (mock_id, question_id) DO UPDATE SET"
          " chosen = excluded.chosen, saved_at = excluded.saved_at",
          {mockId, userId, questionId, chosen, qlonglong(nowMs)});
    // Counts the entries sent, including ones that repeat an already saved choice.
    return json{{"saved", rows.size()}};
  });
}

json openMock(Db& db, const QbankConfig& cfg, const QString& userId, std::int64_t nowMs) {
  return db.write([&] {
    markExpiredMocks(db, cfg, userId, nowMs);
    // Uses ends_at > now with no grace, so a paper in its grace period is not offered here even
    // though it still takes saves. Newest start wins, with id breaking ties.
    QSqlQuery r = db.exec(
        "SELECT id FROM qb_mocks WHERE user_id = ? AND finished_at IS NULL AND abandoned_at IS NULL"
        " AND ends_at > ? ORDER BY started_at DESC, id LIMIT 1",
        {userId, qlonglong(nowMs)});
    if (!r.next()) return json{{"paper", nullptr}};
    const auto paper = loadMock(db, r.value(0).toString(), userId);
    // Finished before loadMock and savedAnswers run their own statements.
    r.finish();
    if (!paper) return json{{"paper", nullptr}};
    return json{{"paper",
                 {{"id", paper->id.toStdString()},
                  {"format", paper->formatCode.toStdString()},
                  {"name", paper->name.toStdString()},
                  {"minutes", (paper->endsAt - paper->startedAt) / 60000},
                  {"ends_at", rfc3339(paper->endsAt)},
                  {"questions", paper->ids.size()},
                  {"answered", savedAnswers(db, paper->id).size()}}}};
  });
}

json resumeMock(Db& db, const QbankConfig& cfg, const QString& userId, const json& body,
                std::int64_t nowMs) {
  const QString mockId = mockIdOf(body);
  // Only reads, so no expired papers are marked here. It closes at the end time itself, without
  // the grace.
  return db.read([&] {
    const auto paper = loadMock(db, mockId, userId);
    if (!paper) throw badRequest();
    if (paper->finished || paper->abandoned || nowMs >= paper->endsAt) throw paperClosed();
    json questions = json::array();
    for (const auto& q : paperQuestions(db, mockId, paper->ids))
      if (q) questions.push_back(publicQuestion(*q, cfg.publicUrl));
    json answers = json::object();
    for (const auto& [questionId, chosen] : savedAnswers(db, mockId))
      answers[questionId.toStdString()] = chosen;
    return json{{"id", paper->id.toStdString()},
                {"ends_at", rfc3339(paper->endsAt)},
                {"questions", questions},
                {"answers", answers}};
  });
}

json abandonMock(Db& db, const QString& userId, const json& body, std::int64_t nowMs) {
  const QString mockId = mockIdOf(body);
  return db.write([&] {
    // Ownership is checked first, so another user's paper is indistinguishable from an unknown
    // one.
    if (!loadMock(db, mockId, userId)) throw badRequest();
    QSqlQuery u = db.exec(
        "UPDATE qb_mocks SET abandoned_at = COALESCE(abandoned_at, ?) WHERE id = ?"
        " AND finished_at IS NULL",
        {qlonglong(nowMs), mockId});
    const bool left = u.numRowsAffected() == 1;
    u.finish();
    // Saved answers are deleted only when the abandon took effect; a marked paper keeps them.
    if (left) db.exec("DELETE FROM qb_mock_answers WHERE mock_id = ?", {mockId});
    return json{{"abandoned", left}};
  });
}

int markExpiredMocks(Db& db, const QbankConfig& cfg, const QString& userId, std::int64_t nowMs) {
  // Expired means ends_at < now − grace, the exact complement of the bound used by
  // openMockQuestions.
  const auto expiredIds = [&] {
    std::vector<QString> ids;
    QSqlQuery r = db.exec(
        "SELECT id FROM qb_mocks WHERE user_id = ? AND finished_at IS NULL AND abandoned_at IS NULL"
        " AND ends_at < ? ORDER BY ends_at, id",
        {userId, qlonglong(nowMs - kMockGraceMs)});
    while (r.next()) ids.push_back(r.value(0).toString());
    r.finish();
    return ids;
  };
  // Nearly always nothing has run out: look before taking the write lock every reader would
  // otherwise queue on.
  if (db.read(expiredIds).empty()) return 0;
  return db.write([&] {
    // Read again under the write lock, since another writer may have marked some between the two
    // looks.
    const std::vector<QString> expired = expiredIds();
    int marked = 0;
    for (const QString& id : expired)
      if (const auto paper = loadMock(db, id, userId); paper && markFromSaved(db, cfg, *paper))
        ++marked;
    return marked;
  });
}

}  // namespace corvane::backend::qbank
