/*
 * Runs a real Server in-process on a loopback port with a temporary data folder and a ManualClock,
 * inside a throwaway PostgreSQL schema when the run asks for one, and gives tests helpers that
 * talk to it over HTTP. The constructor builds the Settings, binds, runs listen() on its own
 * thread and waits until the server reports running; the destructor stops and joins it before
 * freeing the server. Every request goes through callRaw, which opens a new client each time.
 * Confirmation codes are read back from the .eml files in the data folder's outbox, and
 * signUpAndConfirm uses them between sign-up and verify.
 */
#include "test_server.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/crypto.h"
#include "core/db.h"
#include "core/settings.h"

namespace corvane::backend::testing {

namespace fs = std::filesystem;

// Names are compared case-insensitively and the first match wins; an absent header and a present
// but empty one both give "".
std::string HttpResult::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

std::optional<std::string> postgresForTests() {
  const char* store = std::getenv("CORVANE_TEST_STORE");
  // Any other value of CORVANE_TEST_STORE, or none, means SQLite; once PostgreSQL is asked for, a
  // missing URL is an error rather than a quiet fallback.
  if (!store || std::string(store) != "postgresql") return std::nullopt;
  const char* url = std::getenv("CORVANE_TEST_DATABASE_URL");
  if (!url || !*url)
    throw std::runtime_error("CORVANE_TEST_STORE=postgresql needs CORVANE_TEST_DATABASE_URL");
  return std::string(url);
}

std::string withSearchPath(const std::string& url, const std::string& schema) {
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-c%20search_path%3D" +
         schema;
}

PostgresSchema::PostgresSchema(std::string baseUrl) : _base(std::move(baseUrl)) {
  // A random name, so test servers that share one cluster each get their own schema.
  _name = "t_" + crypto::hex(crypto::randomBytes(8));
  Db admin(DbTarget{{}, _base});
  admin.exec(QString::fromStdString("CREATE SCHEMA " + _name));
}

PostgresSchema::~PostgresSchema() {
  // A destructor must not throw, so a failed drop is only reported and the schema stays behind.
  try {
    Db admin(DbTarget{{}, _base});
    admin.exec(QString::fromStdString("DROP SCHEMA " + _name + " CASCADE"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "could not drop test schema %s: %s\n", _name.c_str(), e.what());
  }
}

std::string PostgresSchema::url() const { return withSearchPath(_base, _name); }

TestServer::TestServer(TestServerOptions options) {
  if (!_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
  if (auto base = postgresForTests()) _schema = std::make_unique<PostgresSchema>(*base);
  using namespace std::chrono;
  // Starts at the current wall time in milliseconds and then moves only when a test advances it.
  _clock = std::make_shared<ManualClock>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  Settings s = Settings::defaults();
  s.raw["host"] = "127.0.0.1";
  // Port 0 lets the system pick a free port; bind() returns the one it chose.
  s.raw["port"] = "0";
  s.raw["data"] = _dir.path().toStdString();
  s.raw["confirm_email"] = options.confirmEmail ? "true" : "false";
  // Cheap hashing keeps the tests quick; the algorithm is the same.
  s.raw["argon2_memory_kib"] = "64";
  s.raw["argon2_iterations"] = "1";
  // Each keep-alive connection holds a server thread while it stays open: room for an app that
  // opens six at once (the toolkit's limit per host) beside the test's own client.
  s.raw["threads"] = "12";
  s.raw["log_level"] = "warn";
  if (_schema) s.raw["database_url"] = _schema->url();
  // The tweak runs after every test default, so it can override any of them, and before applyRaw,
  // so the raw keys it sets take effect.
  if (options.tweak) options.tweak(s);
  s.applyRaw();
  s.clock = _clock;
  _server = std::make_unique<Server>(std::move(s));
  // Loaded before binding, so no request can see the tables before the fixtures are in them.
  if (options.loadCatalogue) loadFixtureCatalogue(_server->db());
  _port = _server->bind();
  // listen() blocks on this thread and captures this, which is one reason TestServer cannot be
  // copied.
  _thread = std::thread([this] { _server->listen(); });
  // Polls for at most 500 × 10 ms, that is 5 s.
  for (int i = 0; i < 500 && !_server->isRunning(); ++i)
    std::this_thread::sleep_for(milliseconds(10));
  if (!_server->isRunning()) throw std::runtime_error("the test server did not start");
}

TestServer::~TestServer() {
  // stop() has to come first, because join waits for listen() to return; the reset comes after the
  // join, so the thread no longer touches the server.
  _server->stop();
  if (_thread.joinable()) _thread.join();
  _server.reset();
}

std::string TestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
const std::string& TestServer::publishableKey() const { return _server->publishableKey(); }
fs::path TestServer::dataDir() const { return _dir.path().toStdString(); }

HttpResult TestServer::call(const std::string& method, const std::string& path,
                            const std::optional<json>& body, const std::string& token,
                            const httplib::Headers& extra, bool withApiKey) const {
  // With no body, an empty string is sent.
  return callRaw(method, path, body ? body->dump() : std::string(), token, extra, withApiKey);
}

HttpResult TestServer::callRaw(const std::string& method, const std::string& path,
                               const std::string& body, const std::string& token,
                               const httplib::Headers& extra, bool withApiKey) const {
  // A new client for each call, so no connection is kept between calls.
  httplib::Client client("127.0.0.1", _port);
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  httplib::Headers headers = extra;
  if (withApiKey) headers.emplace("apikey", publishableKey());
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const std::string type = "application/json";
  // GET and OPTIONS send no body; any other method name throws invalid_argument.
  auto send = [&]() -> httplib::Result {
    if (method == "GET") return client.Get(path.c_str(), headers);
    if (method == "POST") return client.Post(path.c_str(), headers, body, type.c_str());
    if (method == "PUT") return client.Put(path.c_str(), headers, body, type.c_str());
    if (method == "PATCH") return client.Patch(path.c_str(), headers, body, type.c_str());
    if (method == "DELETE") return client.Delete(path.c_str(), headers, body, type.c_str());
    if (method == "OPTIONS") return client.Options(path.c_str(), headers);
    throw std::invalid_argument("unsupported method " + method);
  };
  httplib::Result res = send();
  HttpResult out;
  // A failed connection returns status 0 with an empty body and no JSON.
  if (!res) return out;
  out.status = res->status;
  out.body = res->body;
  out.headers = res->headers;
  // Parsing without exceptions gives a discarded value when the body is not JSON.
  out.json = json::parse(res->body, nullptr, false);
  return out;
}

namespace {

struct OutboxMail {
  std::string to;
  std::string body;
};

// Files are sorted by path, and latestCodeInOutbox treats the last name in that order as the
// newest mail.
std::vector<OutboxMail> readOutbox(const fs::path& outbox) {
  std::vector<fs::path> files;
  if (fs::exists(outbox))
    for (const auto& e : fs::directory_iterator(outbox))
      if (e.path().extension() == ".eml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<OutboxMail> out;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    OutboxMail m;
    // Headers and body are split at the first blank CRLF line; with no blank line the whole text
    // counts as headers and the body is empty.
    const auto split = text.find("\r\n\r\n");
    const std::string head = text.substr(0, split);
    m.body = split == std::string::npos ? std::string() : text.substr(split + 4);
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The last "To: " line wins, and the address is later compared as an exact string.
      if (line.rfind("To: ", 0) == 0) m.to = line.substr(4);
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace

std::string latestCodeInOutbox(const fs::path& outbox, const std::string& email) {
  // Takes the first standalone run of six digits; "code 123456." gives "123456", while a
  // seven-digit run does not match because of the \b boundaries.
  static const QRegularExpression code(QStringLiteral(R"(\b(\d{6})\b)"));
  const auto mails = readOutbox(outbox);
  // The newest mail to the address that has no code is skipped, and older mails are searched.
  for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
    if (it->to != email) continue;
    const auto m = code.match(QString::fromStdString(it->body));
    if (m.hasMatch()) return m.captured(1).toStdString();
  }
  return {};
}

std::string TestServer::latestCode(const std::string& email) const {
  return latestCodeInOutbox(dataDir() / "outbox", email);
}

int TestServer::mailCount(const std::string& email) const {
  const auto mails = readOutbox(dataDir() / "outbox");
  return static_cast<int>(std::count_if(mails.begin(), mails.end(),
                                        [&](const OutboxMail& m) { return m.to == email; }));
}

TestSession sessionFrom(const json& body) {
  // Throws with the whole body in the message; a missing user id throws from the json accessor
  // instead.
  if (!body.is_object() || !body.contains("access_token") || !body.contains("refresh_token"))
    throw std::runtime_error("not a session: " + body.dump());
  TestSession s;
  s.accessToken = body["access_token"].get<std::string>();
  s.refreshToken = body["refresh_token"].get<std::string>();
  s.userId = body["user"]["id"].get<std::string>();
  s.raw = body;
  return s;
}

TestSession TestServer::signUpAndConfirm(const std::string& email, const std::string& password) {
  HttpResult r = call("POST", "/auth/v1/signup", json{{"email", email}, {"password", password}});
  if (r.status != 200)
    throw std::runtime_error("sign-up answered " + std::to_string(r.status) + ": " + r.body);
  // With confirmation off, sign-up already answers with a session, so no code is needed.
  if (r.json.contains("access_token")) return sessionFrom(r.json);
  const std::string code = latestCode(email);
  if (code.empty()) throw std::runtime_error("no code in the outbox for " + email);
  r = call("POST", "/auth/v1/verify", json{{"type", "signup"}, {"email", email}, {"token", code}});
  if (r.status != 200)
    throw std::runtime_error("verify answered " + std::to_string(r.status) + ": " + r.body);
  return sessionFrom(r.json);
}

TestSession TestServer::signIn(const std::string& email, const std::string& password) {
  HttpResult r = call("POST", "/auth/v1/token?grant_type=password",
                      json{{"email", email}, {"password", password}});
  if (r.status != 200)
    throw std::runtime_error("sign-in answered " + std::to_string(r.status) + ": " + r.body);
  return sessionFrom(r.json);
}

void loadFixtureCatalogue(Db& db) {
  // One write, so all the rows commit together; ON CONFLICT DO NOTHING makes a second load
  // harmless.
  db.write([&] {
    db.exec(
        "INSERT INTO categories (id, name, sort) VALUES"
        " ('cat-a', 'Anatomy', 20), ('cat-b', 'Physiology', 10), ('cat-c', 'Unsorted', NULL)"
        " ON CONFLICT DO NOTHING");
    db.exec(
        "INSERT INTO subcategories (id, category_id, name, sort, subjects) VALUES"
        " ('sub-a1', 'cat-a', 'Upper limb', 5, '[\"Brachial plexus\",\"Shoulder\"]'),"
        " ('sub-a2', 'cat-a', 'Thorax', 7, '[]'),"
        " ('sub-b1', 'cat-b', 'Cardiovascular', 3, '[\"Cardiac cycle\"]') ON CONFLICT DO NOTHING");
    // q1–q3 go to sub-a1 and q4–q5 to sub-a2, all in cat-a; q6 goes to sub-b1 in cat-b. The answer
    // is i % 5, so q5's answer is 0, and talmere alternates between 1 and 0.
    for (int i = 1; i <= 6; ++i) {
      const QString id = QStringLiteral("q%1").arg(i);
      const QString sub = i <= 3 ? QStringLiteral("sub-a1")
                                 : (i <= 5 ? QStringLiteral("sub-a2") : QStringLiteral("sub-b1"));
      const QString cat = i <= 5 ? QStringLiteral("cat-a") : QStringLiteral("cat-b");
      db.exec(
          "INSERT INTO questions (id, ref, category_id, subcategory_id, subject, stem, question,"
          " options, answer, explanation, option_notes, learning_points, refs, talmere, "
          "under_review)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT DO NOTHING",
          {id, QStringLiteral("FX-%1").arg(i), cat, sub, QStringLiteral("Fixture subject"),
           QStringLiteral("Fixture stem %1.").arg(i), QStringLiteral("Which option is right?"),
           QStringLiteral(R"(["A","B","C","D","E"])"), i % 5, QStringLiteral("Because."),
           QStringLiteral(R"(["a","b","c","d","e"])"), QStringLiteral(R"(["point"])"),
           QStringLiteral(R"([{"citation":"Fixture reference"}])"), i % 2});
    }
  });
}

int countRows(Server& server, const QString& sql, const std::string& userId) {
  QSqlQuery q = server.db().exec(sql, {qv(userId)});
  // Returns -1 when no row comes back, and otherwise the first column as an int.
  return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace corvane::backend::testing
