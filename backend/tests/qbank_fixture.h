#pragma once
// Shared pieces of the question-bank tests: a ten-question bank with known answers, and a
// signed-in user who opens a service session and reads sealed replies.
#include <QDateTime>
#include <set>
#include <stdexcept>

#include "core/crypto.h"
#include "core/db.h"
#include "qbank/bank.h"
#include "qbank/bank_store.h"
#include "qbank/config.h"
#include "qbank/limits.h"
#include "qbank/seal.h"
#include "test_server.h"

// nlohmann::json converts to too many types for QCOMPARE; compare the compact texts instead.
#define QCOMPARE_JSON(actual, expected)                           \
  QCOMPARE(QString::fromStdString(nlohmann::json(actual).dump()), \
           QString::fromStdString(nlohmann::json(expected).dump()))

namespace qbank_test {

using namespace corvane::backend;
using corvane::backend::testing::HttpResult;
using corvane::backend::testing::TestServer;
using corvane::backend::testing::TestServerOptions;
using corvane::backend::testing::TestSession;
namespace qb = corvane::backend::qbank;

// Topics: cat-a (sub-a1: a1-1…a1-4, sub-a2: a2-1…a2-3) and cat-b (sub-b1: b1-1…b1-3).
// Every answer is option 1 (B), so 0 is always wrong. a1-1 is high-yield with subject "S1";
// a1-2 and b1-3 have pictures; b1-1's stem mentions an inguinal hernia.
inline qb::Bank fixtureBank(const QString& folder = {}) {
  qb::Bank bank;
  bank.folder = folder;
  bank.name = QStringLiteral("Fixture bank");
  bank.sample = true;
  bank.formats = {{QStringLiteral("mini"), QStringLiteral("Mini paper"),
                   QStringLiteral("Five questions"), 5, 10},
                  {QStringLiteral("big"), QStringLiteral("Big paper"),
                   QStringLiteral("More than the bank"), 50, 60}};
  bank.categories = {
      {QStringLiteral("cat-a"),
       QStringLiteral("Topic A"),
       {{QStringLiteral("sub-a1"),
         QStringLiteral("cat-a"),
         QStringLiteral("Sub A1"),
         {QStringLiteral("S1"), QStringLiteral("S2")}},
        {QStringLiteral("sub-a2"), QStringLiteral("cat-a"), QStringLiteral("Sub A2"), {}}}},
      {QStringLiteral("cat-b"),
       QStringLiteral("Topic B"),
       {{QStringLiteral("sub-b1"), QStringLiteral("cat-b"), QStringLiteral("Sub B1"), {}}}},
  };
  int ref = 100;
  auto add = [&](const QString& id, const QString& cat, const QString& sub) {
    qb::BankQuestion q;
    q.id = id;
    q.ref = ++ref;
    q.category_id = cat;
    q.subcategory_id = sub;
    q.stem = QStringLiteral("Stem of %1: a patient presents.").arg(id);
    q.question = QStringLiteral("Which is right?");
    q.options = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                 QStringLiteral("Delta"), QStringLiteral("Echo")};
    q.answer = 1;
    q.explanation = QStringLiteral("Bravo is right.");
    q.option_notes = {QStringLiteral("n0"), QStringLiteral("n1"), QStringLiteral("n2"),
                      QStringLiteral("n3"), QStringLiteral("n4")};
    q.learning_points = {QStringLiteral("Point")};
    q.references = nlohmann::json::array(
        {{{"citation", "Book."}}, {{"citation", "Paper."}, {"pmid", "1234"}}});
    q.reviewed_at = QDate(2026, 10, 14);
    bank.questions.append(q);
  };
  for (int i = 1; i <= 4; ++i)
    add(QStringLiteral("a1-%1").arg(i), QStringLiteral("cat-a"), QStringLiteral("sub-a1"));
  for (int i = 1; i <= 3; ++i)
    add(QStringLiteral("a2-%1").arg(i), QStringLiteral("cat-a"), QStringLiteral("sub-a2"));
  for (int i = 1; i <= 3; ++i)
    add(QStringLiteral("b1-%1").arg(i), QStringLiteral("cat-b"), QStringLiteral("sub-b1"));
  bank.questions[0].talmere = true;
  bank.questions[0].subject = QStringLiteral("S1");
  bank.questions[1].image = QStringLiteral("a1-2.png");
  bank.questions[1].credit = QStringLiteral("Diagram: fixture");
  bank.questions[9].image = QStringLiteral("b1-3.png");
  bank.questions[9].credit = QStringLiteral("Diagram: fixture");
  bank.questions[7].stem =
      QStringLiteral("A man has a reducible Inguinal HERNIA above the pubic tubercle.");
  bank.questions[7].options[3] = QStringLiteral("Open mesh repair (50% of cases)");
  return bank;
}

// Midday in London on 1 December 2026 (a Tuesday; London is on GMT then).
inline std::int64_t day0() {
  return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
}
constexpr std::int64_t kDay = 24LL * 3600 * 1000;
constexpr std::int64_t kHour = 3600LL * 1000;

// A server with the fixture bank (pictures written into a temporary bank folder first).
struct BankServer {
  QTemporaryDir bankDir;
  TestServer srv;

  explicit BankServer(std::function<void(Settings&)> tweak = {}, bool withBank = true)
      : srv(TestServerOptions{
            .confirmEmail = false, .loadCatalogue = false, .tweak = std::move(tweak)}) {
    srv.clock().set(day0());
    if (!withBank) return;
    QDir().mkpath(bankDir.filePath("images"));
    for (const char* name : {"a1-2.png", "b1-3.png"}) {
      QFile f(bankDir.filePath(QStringLiteral("images/") + QLatin1String(name)));
      if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write fixture image");
      f.write(QByteArray("\x89PNG fixture ") + name);
    }
    const auto cfg = qb::QbankConfig::from(srv.server());
    qb::storeBank(srv.server().db(), fixtureBank(bankDir.path()), cfg.imagesDir, day0());
  }
};

// One signed-in user talking to qbank.
struct User {
  TestServer& srv;
  TestSession s;
  std::string key;  // the current service-session key (raw bytes)

  User(TestServer& server, TestSession session) : srv(server), s(std::move(session)) {}

  static TestSession signUp(TestServer& srv, const std::string& email) {
    auto r = srv.call("POST", "/auth/v1/signup",
                      json{{"email", email}, {"password", "correct horse battery"}});
    if (r.status != 200) throw std::runtime_error("sign-up failed: " + r.body);
    return corvane::backend::testing::sessionFrom(r.json);
  }

  // After the clock has moved on by days: a fresh access token for the same auth session, and
  // a fresh service session.
  void renew() {
    auto r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                      json{{"refresh_token", s.refreshToken}});
    if (r.status != 200) throw std::runtime_error("refresh failed: " + r.body);
    s = corvane::backend::testing::sessionFrom(r.json);
    openSession();
  }

  HttpResult raw(const json& body) const {
    return srv.call("POST", "/functions/v1/qbank", body, s.accessToken);
  }

  // Opens a service session; returns the session reply.
  json openSession() {
    auto r = raw({{"action", "session"}});
    if (r.status != 200 || !r.json.is_object() || !r.json.contains("key"))
      throw std::runtime_error("session failed: " + std::to_string(r.status) + " " + r.body);
    key = *crypto::fromBase64(r.json["key"].get<std::string>());
    return r.json;
  }

  // A sealed action that must succeed; returns the opened reply.
  json call(const json& body) const {
    auto r = raw(body);
    if (r.status != 200)
      throw std::runtime_error("qbank " + body.value("action", "?") +
                               " failed: " + std::to_string(r.status) + " " + r.body);
    auto opened = qb::openReply(key, r.json);
    if (!opened) throw std::runtime_error("sealed reply did not open");
    return *opened;
  }

  std::set<std::string> practiceIds(json req) const {
    req["action"] = "practice";
    if (!req.contains("limit")) req["limit"] = 50;
    if (!req.contains("talmere")) req["talmere"] = false;
    std::set<std::string> ids;
    const json reply = call(req);
    for (const auto& q : reply["questions"]) ids.insert(q["id"].get<std::string>());
    return ids;
  }

  // Counts the questions as served to this user now, as a practice set would, without using up
  // the user's allowance (answers are taken only for questions served).
  void served(const std::vector<std::string>& questions) const {
    std::vector<QString> ids;
    for (const auto& q : questions) ids.push_back(QString::fromStdString(q));
    srv.server().db().write([&] {
      qb::recordServed(srv.server().db(), QString::fromStdString(s.userId), ids,
                       srv.clock().nowMs());
    });
  }

  // Answers a question as if served just before.
  json answer(const std::string& question, int chosen, int ms = 1000,
              const std::string& mode = "practice") const {
    served({question});
    return call({{"action", "answer"},
                 {"question", question},
                 {"chosen", chosen},
                 {"ms", ms},
                 {"mode", mode}});
  }

  json analytics() const {
    auto r = srv.call("POST", "/rest/v1/rpc/my_analytics", json::object(), s.accessToken);
    if (r.status != 200) throw std::runtime_error("my_analytics failed: " + r.body);
    return r.json;
  }

  void flag(const std::string& question, bool on) const {
    auto r = srv.call("POST", "/rest/v1/rpc/flag_question",
                      json{{"p_question", question}, {"p_on", on}}, s.accessToken);
    if (r.status / 100 != 2) throw std::runtime_error("flag failed: " + r.body);
  }

  void bookmark(const std::string& question) const {
    auto r = srv.call("POST", "/rest/v1/bookmarks?on_conflict=user_id,question_id",
                      json{{"user_id", s.userId}, {"question_id", question}}, s.accessToken,
                      {{"Prefer", "resolution=merge-duplicates"}});
    if (r.status / 100 != 2) throw std::runtime_error("bookmark failed: " + r.body);
  }
};

// A confirmed user with a service session.
inline User newUser(TestServer& srv, const std::string& email) {
  User u(srv, User::signUp(srv, email));
  u.openSession();
  return u;
}

}  // namespace qbank_test
