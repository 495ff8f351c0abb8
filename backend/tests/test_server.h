#pragma once
// Starts the real corvane-server in-process on a free loopback port with a temporary data folder,
// for integration tests of any area. Time is a ManualClock that tests move forward.
//
//   corvane::backend::testing::TestServer srv;          // confirmation on, fixture catalogue
//   auto s = srv.signUpAndConfirm("a@example.com", "correct horse");
//   auto r = srv.call("GET", "/rest/v1/categories?select=id,name", std::nullopt, s.accessToken);
//   QCOMPARE(r.status, 200);
#include <httplib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/http.h"
#include "core/server.h"

namespace corvane::backend::testing {

struct TestServerOptions {
  bool confirmEmail = true;
  bool loadCatalogue = true;  // the small fixture catalogue (see loadFixtureCatalogue)
  // Last chance to change settings (raw keys, then applyRaw() is called for you).
  std::function<void(Settings&)> tweak;
};

struct HttpResult {
  int status = 0;  // 0: no reply (connection failed)
  std::string body;
  nlohmann::json json;  // parsed body (discarded when not JSON)
  httplib::Headers headers;
  std::string header(const std::string& name) const;
};

// The first column of the first row of `sql`, which takes the user's id as its one parameter
// (a COUNT(*) of that user's rows); -1 when there is no row.
int countRows(Server& server, const QString& sql, const std::string& userId);

struct TestSession {
  std::string accessToken;
  std::string refreshToken;
  std::string userId;
  json raw;
};

// The PostgreSQL a test run uses: CORVANE_TEST_STORE=postgresql and CORVANE_TEST_DATABASE_URL
// (./dev test sets both for the second run of each backend test). nullopt: SQLite.
std::optional<std::string> postgresForTests();

// A fresh schema in the test cluster, dropped with everything in it at the end. Cheaper than a
// database per server; url() points connections at it.
class PostgresSchema {
 public:
  explicit PostgresSchema(std::string baseUrl);
  ~PostgresSchema();
  PostgresSchema(const PostgresSchema&) = delete;
  PostgresSchema& operator=(const PostgresSchema&) = delete;
  std::string url() const;

 private:
  std::string _base;
  std::string _name;
};

class TestServer {
 public:
  explicit TestServer(TestServerOptions options = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  Server& server() { return *_server; }
  ManualClock& clock() { return *_clock; }
  int port() const { return _port; }
  std::string baseUrl() const;
  const std::string& publishableKey() const;
  std::filesystem::path dataDir() const;
  // The PostgreSQL URL the server uses, or "" on SQLite.
  std::string databaseUrl() const { return _schema ? _schema->url() : std::string(); }

  // One request. `token` empty: no Authorization header. apikey is sent unless withApiKey is false.
  HttpResult call(const std::string& method, const std::string& path,
                  const std::optional<json>& body = std::nullopt, const std::string& token = {},
                  const httplib::Headers& extra = {}, bool withApiKey = true) const;
  // Same with a raw body text (for malformed input).
  HttpResult callRaw(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& token = {}, const httplib::Headers& extra = {},
                     bool withApiKey = true) const;

  // The newest 6-digit code e-mailed to the address, or "" when there is none.
  std::string latestCode(const std::string& email) const;
  // Number of e-mails written to the outbox for the address.
  int mailCount(const std::string& email) const;

  // Sign-up, code from the outbox, verify: a confirmed user with a session. Fails the test
  // (QVERIFY-style, by throwing std::runtime_error) when a step does not answer as expected.
  TestSession signUpAndConfirm(const std::string& email, const std::string& password);
  TestSession signIn(const std::string& email, const std::string& password);

 private:
  QTemporaryDir _dir;
  std::unique_ptr<PostgresSchema> _schema;  // declared first: dropped after the server is gone
  std::shared_ptr<ManualClock> _clock;
  std::unique_ptr<Server> _server;
  std::thread _thread;
  int _port = 0;
};

// A small catalogue: categories "cat-a" (sort 20) and "cat-b" (sort 10), subcategories and six
// questions "q1"…"q6". Replaces nothing that is already there.
void loadFixtureCatalogue(Db& db);
// The newest code in an outbox folder for an address ("" when none).
std::string latestCodeInOutbox(const std::filesystem::path& outbox, const std::string& email);

TestSession sessionFrom(const json& body);

}  // namespace corvane::backend::testing
