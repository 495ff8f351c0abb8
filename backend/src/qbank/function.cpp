// The function qbank (/functions/v1/qbank): service sessions, practice sets, answers, search and
// mock papers. Every reply but "session" is sealed under the caller's service-session key.
#include <QStringList>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/log.h"
#include "core/server.h"
#include "qbank/config.h"
#include "qbank/errors.h"
#include "qbank/install.h"
#include "qbank/limits.h"
#include "qbank/local_day.h"
#include "qbank/mocks.h"
#include "qbank/questions.h"
#include "qbank/recording.h"
#include "qbank/seal.h"
#include "qbank/search_index.h"
#include "qbank/selection.h"
#include "qbank/sessions.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

constexpr int kSearchMax = 20;
constexpr int kSearchMinLetters = 3;
constexpr int kSearchMaxChars = 200;

struct Ctx {
  Server& server;
  Db& db;
  QbankConfig cfg;
  QString userId;
  QString authSession;
  std::int64_t now;
};

json questionsJson(const Ctx& c, const std::vector<QString>& ids) {
  json out = json::array();
  for (const QuestionRow& q : loadQuestions(c.db, ids))
    out.push_back(publicQuestion(q, c.cfg.publicUrl));
  return out;
}

json practice(Ctx& c, const json& body) {
  const PracticeRequest req = PracticeRequest::parse(body);
  // A paper that ran out unmarked is marked before its questions are served again: its answers
  // come before any given to this set.
  markExpiredMocks(c.db, c.cfg, c.userId, c.now);
  return c.db.write([&] {
    const int allowance =
        remainingAllowance(c.db, c.userId, c.cfg.hourlyLimit, c.cfg.dailyLimit, c.now, c.cfg.zone);
    if (allowance <= 0) throw rateLimited();
    const int limit = std::min({req.limit, c.cfg.maxSet, allowance});
    const std::int64_t today = startOfDayMs(localDate(c.now, c.cfg.zone), c.cfg.zone);
    const auto ids = selectPractice(c.db, c.userId, req, limit, c.now, today,
                                    openMockQuestions(c.db, c.userId, c.now));
    const QString session = QString::fromStdString(crypto::uuid4());
    // A set that serves nothing takes no answers and leaves no row: asking for nothing over and
    // over (it costs none of the allowance) must not fill the store.
    if (!ids.empty())
      c.db.exec(
          "INSERT INTO qb_practice_sessions (id, user_id, filter, served, created_at) VALUES (?, "
          "?, ?, ?, ?)",
          {session, c.userId, QString::fromStdString(req.toJson().dump()), int(ids.size()),
           qlonglong(c.now)});
    countServed(c.db, c.userId, ids, c.now, c.cfg.zone);
    return json{{"questions", questionsJson(c, ids)}, {"session", session.toStdString()}};
  });
}

json answer(Ctx& c, const json& body) {
  if (!body.contains("question") || !body["question"].is_string() || !body.contains("chosen") ||
      !body["chosen"].is_number_integer())
    throw badRequest();
  AnswerInput in;
  in.userId = c.userId;
  in.questionId = QString::fromStdString(body["question"].get<std::string>());
  in.mode = "practice";
  if (body.contains("mode") && !body["mode"].is_null()) {
    if (!body["mode"].is_string()) throw badRequest();
    in.mode = body["mode"].get<std::string>();
    if (in.mode != "practice" && in.mode != "review")
      throw badRequest();  // mock answers arrive with the paper
  }
  if (body.contains("ms") && !body["ms"].is_null()) {
    if (!body["ms"].is_number()) throw badRequest();
    in.ms = clampAnswerMs(body["ms"].get<double>());
  }
  if (body.contains("session") && !body["session"].is_null()) {
    if (!body["session"].is_string()) throw badRequest();
    in.practiceSession = QString::fromStdString(body["session"].get<std::string>());
  }
  const auto q = loadQuestion(c.db, in.questionId);
  if (!q) throw badRequest();
  const long long chosen = body["chosen"].get<long long>();
  if (chosen < 0 || chosen >= q->optionCount()) throw badRequest();
  in.chosen = int(chosen);
  in.correct = in.chosen == q->answer;
  // Answers come in bursts from many users: they share commits (SQLite), or run at once
  // (PostgreSQL: one user's answers wait only for that user's).
  c.db.writeGrouped(
      [&] {
        std::int64_t sameSince = c.now - kSameAnswerMs;
        if (in.practiceSession) {
          auto s =
              c.db.query("SELECT created_at FROM qb_practice_sessions WHERE id = ? AND user_id = ?",
                         {*in.practiceSession, c.userId});
          if (!s.next()) throw badRequest();
          sameSince = std::min(sameSince, std::int64_t(s.value(0).toLongLong()) - 1);
        }
        // Answers only for what was handed out, so that nobody collects the bank's answers, and
        // none for a paper still running.
        const PaperHold papers = paperHold(c.db, c.userId, in.questionId, c.now);
        if (!servedRecently(c.db, c.userId, in.questionId, c.now) || papers.onRunningPaper)
          throw badRequest();
        // A paper that ran out unmarked holds older answers: they are recorded first, so that
        // this one stays the question's latest.
        if (papers.expiredUnmarked) markExpiredMocks(c.db, c.cfg, c.userId, c.now);
        // The same request again (its reply was lost on the way) is the same answer.
        if (const auto first = recentSameAnswer(c.db, in, sameSince)) {
          in.correct = *first;
          return;
        }
        recordAnswer(c.db, in, c.now, c.cfg.zone, c.cfg.rule);
      },
      c.userId);
  json reply = answerPack(*q);
  reply["correct"] = in.correct;
  return reply;
}

json search(Ctx& c, const json& body) {
  if (!body.contains("query") || !body["query"].is_string()) throw badRequest();
  QString query = QString::fromStdString(body["query"].get<std::string>()).trimmed();
  if (query.size() < kSearchMinLetters) throw badRequest();
  // A longer text is searched by its beginning rather than refused.
  query.truncate(kSearchMaxChars);
  const QStringList terms = searchTerms(query);
  markExpiredMocks(c.db, c.cfg, c.userId, c.now);  // as for a practice set
  return c.db.write([&] {
    const int allowance =
        remainingAllowance(c.db, c.userId, c.cfg.hourlyLimit, c.cfg.dailyLimit, c.now, c.cfg.zone);
    if (allowance <= 0) throw rateLimited();
    SearchIndex& index = searchIndex(c.db);
    // Questions written by other means than the bank loader are indexed on first search.
    index.addMissing(c.db);
    // The questions of a running paper are not found: their answers wait for its marking.
    const std::vector<QString> onPaper = openMockQuestions(c.db, c.userId, c.now);
    const int wanted = std::min(kSearchMax, allowance);
    std::vector<QString> ids = index.search(c.db, terms, wanted + int(onPaper.size()));
    std::erase_if(ids, [&](const QString& id) {
      return std::find(onPaper.begin(), onPaper.end(), id) != onPaper.end();
    });
    if (ids.size() > std::size_t(wanted)) ids.resize(std::size_t(wanted));
    countServed(c.db, c.userId, ids, c.now, c.cfg.zone);
    return json{{"questions", questionsJson(c, ids)}};
  });
}

Reply handle(FunctionCall& call) {
  if (call.auth.kind != AuthState::Kind::Valid || !call.auth.caller) throw notAuthenticated();
  const Caller& caller = *call.auth.caller;
  if (caller.sessionId.empty()) throw notAuthenticated();
  const json& body = call.body;
  if (body.is_discarded() || !body.is_object() || !body.contains("action") ||
      !body["action"].is_string())
    throw badRequest();
  const std::string action = body["action"].get<std::string>();

  Ctx c{call.server,
        call.server.db(),
        QbankConfig::from(call.server),
        QString::fromStdString(caller.userId),
        QString::fromStdString(caller.sessionId),
        call.server.clock().nowMs()};
  const std::string wrapKey = wrappingKey(call.server.settings().jwtSecret);

  if (action == "session") {
    const std::string key =
        openServiceSession(c.db, wrapKey, c.userId, c.authSession, c.now, c.cfg.sessionTtlS);
    return Reply::json(200, {{"key", crypto::base64(key)},
                             {"config", {{"mock_formats", mockFormats(c.db, c.cfg)}}}});
  }

  using Action = json (*)(Ctx&, const json&);
  static const std::map<std::string, Action> actions = {
      {"practice", practice},
      {"answer", answer},
      {"search", search},
      {"mock_start",
       [](Ctx& c, const json& b) { return startMock(c.db, c.cfg, c.userId, b, c.now); }},
      {"mock_finish",
       [](Ctx& c, const json& b) { return finishMock(c.db, c.cfg, c.userId, b, c.now); }},
      {"mock_save", [](Ctx& c, const json& b) { return saveMock(c.db, c.userId, b, c.now); }},
      {"mock_open", [](Ctx& c, const json&) { return openMock(c.db, c.cfg, c.userId, c.now); }},
      {"mock_resume",
       [](Ctx& c, const json& b) { return resumeMock(c.db, c.cfg, c.userId, b, c.now); }},
      {"mock_abandon", [](Ctx& c, const json& b) { return abandonMock(c.db, c.userId, b, c.now); }},
  };
  const auto it = actions.find(action);
  if (it == actions.end()) throw badRequest();
  const auto key = serviceSessionKey(c.db, wrapKey, c.userId, c.authSession, c.now);
  if (!key) throw sessionRequired();
  return Reply::json(200, sealReply(*key, it->second(c, body)));
}

}  // namespace

void installFunction(Registry& registry) {
  registry.addFunction("qbank", [](FunctionCall& call) -> Reply {
    try {
      return handle(call);
    } catch (const QbankError& e) {
      return functionError(e.status, e.code);
    } catch (const std::exception& e) {
      log::error(std::string("qbank: ") + e.what());
      return functionError(500, "server_error");
    }
  });
}

}  // namespace corvane::backend::qbank
