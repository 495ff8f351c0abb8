// Several corvane-server processes on one store: they start at once on a fresh store (one applies
// the schema), and a user's requests sent to them in turn behave as on one server: sign-in on
// one, refresh on another, a service session opened on one and used on all, answers spread over
// all and counted once each, and the hourly limit counted across all. A process with another
// signing secret is refused at start with a clear message. Runs on SQLite (one data folder) and,
// in the _pg run, on PostgreSQL.
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/crypto.h"
#include "qbank/seal.h"
#include "server_process.h"
#include "test_server.h"

using namespace corvane::backend;
using corvane::backend::testing::ProcessReply;
using corvane::backend::testing::ProcessStore;
using corvane::backend::testing::ServerProcess;
using nlohmann::json;

namespace {

const std::string kKey = "sb_publishable_processes_test_key";

// A sealed qbank action through one process; the opened reply, or the status as {"status": n}.
json sealed(const ServerProcess& p, const std::string& token, const std::string& key,
            const json& body) {
  const ProcessReply r = p.call("POST", "/functions/v1/qbank", kKey, body, token);
  if (r.status != 200) return {{"status", r.status}, {"body", r.body}};
  auto opened = corvane::backend::qbank::openReply(key, r.json);
  return opened ? *opened : json{{"status", -1}};
}

}  // namespace

class TestBackendProcesses : public QObject {
  Q_OBJECT

 private slots:
  void oneUserAcrossThreeProcesses() {
    // The hourly limit is low so that the three processes reach it together.
    const ProcessStore store(kKey, 4, testing::postgresForTests(),
                             {QStringLiteral("--qbank-hourly-limit"), QStringLiteral("25")});
    std::vector<std::unique_ptr<ServerProcess>> p;
    for (int i = 0; i < 3; ++i) p.push_back(std::make_unique<ServerProcess>(store.args()));
    for (auto& s : p) QVERIFY2(s->waitListening(), qPrintable(s->output()));

    // Sign-up on the first, sign-in on the second, refresh on the third and back on the first.
    ProcessReply r = p[0]->call("POST", "/auth/v1/signup", kKey,
                                json{{"email", "a@example.com"}, {"password", "correct horse"}});
    QVERIFY2(r.status == 200, r.body.c_str());
    r = p[1]->call("POST", "/auth/v1/token?grant_type=password", kKey,
                   json{{"email", "a@example.com"}, {"password", "correct horse"}});
    QVERIFY2(r.status == 200, r.body.c_str());
    const std::string firstRefresh = r.json["refresh_token"];
    r = p[2]->call("POST", "/auth/v1/token?grant_type=refresh_token", kKey,
                   json{{"refresh_token", firstRefresh}});
    QVERIFY2(r.status == 200, r.body.c_str());
    r = p[0]->call("POST", "/auth/v1/token?grant_type=refresh_token", kKey,
                   json{{"refresh_token", r.json["refresh_token"]}});
    QVERIFY2(r.status == 200, r.body.c_str());
    const std::string token = r.json["access_token"];
    const std::string finalRefresh = r.json["refresh_token"];
    // The token works on every process.
    for (auto& s : p) {
      const ProcessReply u = s->call("GET", "/auth/v1/user", kKey, std::nullopt, token);
      QCOMPARE(u.status, 200);
    }

    // A service session opened on one process seals replies on the others.
    r = p[1]->call("POST", "/functions/v1/qbank", kKey, json{{"action", "session"}}, token);
    QVERIFY2(r.status == 200, r.body.c_str());
    const std::string key = *crypto::fromBase64(r.json["key"].get<std::string>());

    // The hourly limit (25 questions) is counted across processes: 10 + 10 served, then 5 of
    // the next 10, then none.
    std::vector<std::string> served;
    for (int i = 0; i < 3; ++i) {
      const json set = sealed(*p[std::size_t(i)], token, key,
                              {{"action", "practice"}, {"filter", "all"}, {"limit", 10}});
      QVERIFY2(set.contains("questions"), set.dump().c_str());
      QCOMPARE(set["questions"].size(), std::size_t(i < 2 ? 10 : 5));
      for (const auto& q : set["questions"]) served.push_back(q["id"]);
    }
    const json refused =
        sealed(*p[0], token, key, {{"action", "practice"}, {"filter", "all"}, {"limit", 10}});
    QCOMPARE(refused.value("status", 0), 429);

    // Answers spread over all three are each recorded once (one per question: sets may overlap).
    std::sort(served.begin(), served.end());
    served.erase(std::unique(served.begin(), served.end()), served.end());
    for (std::size_t i = 0; i < served.size(); ++i) {
      const json a = sealed(*p[i % 3], token, key,
                            {{"action", "answer"},
                             {"question", served[i]},
                             {"chosen", int(i % 5)},
                             {"ms", 1000},
                             {"mode", "practice"}});
      QVERIFY2(a.contains("correct") || a.contains("answer"), a.dump().c_str());
    }
    for (auto& s : p) {
      const ProcessReply an =
          s->call("POST", "/rest/v1/rpc/my_analytics", kKey, json::object(), token);
      QVERIFY2(an.status == 200, an.body.c_str());
      QCOMPARE(an.json["totals"]["attempts"].get<int>(), int(served.size()));
    }

    // Signing out on one process ends the refresh token everywhere.
    r = p[2]->call("POST", "/auth/v1/logout?scope=global", kKey, json::object(), token);
    QVERIFY2(r.status / 100 == 2, r.body.c_str());
    r = p[1]->call("POST", "/auth/v1/token?grant_type=refresh_token", kKey,
                   json{{"refresh_token", finalRefresh}});
    QVERIFY2(r.status >= 400, r.body.c_str());

    // A process that would sign with another secret is refused, and says why.
    ServerProcess stranger(store.args(crypto::base64Url(crypto::randomBytes(48))));
    QVERIFY(!stranger.waitListening(60000));
    QVERIFY(stranger.waitExit() != 0);
    QVERIFY2(stranger.output().contains(QStringLiteral("another jwt_secret")),
             qPrintable(stranger.output()));
  }
};

QTEST_GUILESS_MAIN(TestBackendProcesses)
#include "tst_backend_processes.moc"
