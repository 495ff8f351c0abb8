#pragma once

// The real local backend, in process, on a free loopback port with a temporary data folder,
// and the app's data layer signed in against it. RecordingPort sits between RemoteBank and the
// backend client: it keeps every question-bank request as sent, and can be told to refuse the
// next request of an action with a service error code, or to hold replies back.

#include <backend_client/backend_client.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <test_server.h>

#include <QJsonObject>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "data/bank_exception.h"
#include "qbank/install.h"

class RecordingPort : public BackendPort {
 public:
  explicit RecordingPort(BackendPort& inner) : inner_(inner) {
    connect(&inner_, &BackendPort::authEvent, this, &BackendPort::authEvent);
  }

  // Question-bank requests in the order they were sent (the "session" action included).
  QList<QJsonObject> requests;
  // Table writes: {kind, table, row}.
  QList<QJsonObject> writes;
  // The next request whose action is the key fails with the code (once).
  QHash<QString, QString> failNext;
  // The next reply to each of these actions cannot be read (it is not a JSON object).
  QSet<QString> garbleNext;
  // Table writes to these tables fail with a connection error.
  QSet<QString> failingTables;
  // Replies to these actions wait this long before they are handed back.
  int holdMs = 0;
  // Table writes wait this long before they go (or fail); how many inserts and upserts have
  // ended, either way.
  int writeHoldMs = 0;
  int writesEnded = 0;
  // Table reads wait this long before they go.
  int readHoldMs = 0;
  int finished = 0;
  // How many requests of each action have come back (answered or failed).
  QHash<QString, int> ended;
  // How many calls of each database function have come back answered.
  QHash<QString, int> rpcsAnswered;

  QList<QJsonObject> actions(const QString& action) const {
    QList<QJsonObject> out;
    for (const QJsonObject& r : requests)
      if (r.value("action").toString() == action) out << r;
    return out;
  }

  bool hasSession() const override { return inner_.hasSession(); }
  QString userId() const override { return inner_.userId(); }
  QString email() const override { return inner_.email(); }
  QCoro::Task<void> signOut() override { co_await inner_.signOut(); }
  QCoro::Task<bool> signUp(QString email, QString password) override {
    co_return co_await inner_.signUp(email, password);
  }
  QCoro::Task<void> signInWithPassword(QString email, QString password) override {
    co_await inner_.signInWithPassword(email, password);
  }
  QCoro::Task<void> verifyOtp(QString type, QString email, QString code) override {
    co_await inner_.verifyOtp(type, email, code);
  }
  QCoro::Task<void> resendSignup(QString email) override { co_await inner_.resendSignup(email); }
  QCoro::Task<void> resetPasswordForEmail(QString email) override {
    co_await inner_.resetPasswordForEmail(email);
  }
  QCoro::Task<void> updatePassword(QString password) override {
    co_await inner_.updatePassword(password);
  }

  QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body) override {
    requests << body;
    const QString action = body.value("action").toString();
    if (failNext.contains(action)) {
      const QString code = failNext.take(action);
      if (holdMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(holdMs));
      ++finished;
      ++ended[action];
      throw BankException(code);
    }
    QJsonValue reply = co_await inner_.invoke(name, body);
    if (garbleNext.remove(action)) reply = QJsonValue(QStringLiteral("garbled"));
    if (holdMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(holdMs));
    ++finished;
    ++ended[action];
    co_return reply;
  }
  QCoro::Task<QJsonArray> select(QString table, backend::Query query) override {
    if (readHoldMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(readHoldMs));
    co_return co_await inner_.select(table, query);
  }
  QCoro::Task<std::optional<QJsonObject>> selectMaybeOne(QString table,
                                                         backend::Query query) override {
    if (readHoldMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(readHoldMs));
    co_return co_await inner_.selectMaybeOne(table, query);
  }
  QCoro::Task<void> insert(QString table, QJsonObject row) override {
    writes << QJsonObject{{"kind", "insert"}, {"table", table}, {"row", row}};
    if (writeHoldMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(writeHoldMs));
    struct Ended {
      int& n;
      ~Ended() { ++n; }
    } ended{writesEnded};
    if (failingTables.contains(table)) throw backend::ConnectionError(QStringLiteral("offline"));
    co_await inner_.insert(table, row);
  }
  QCoro::Task<void> upsert(QString table, QJsonObject row, QString onConflict) override {
    writes << QJsonObject{{"kind", "upsert"}, {"table", table}, {"row", row}};
    if (writeHoldMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(writeHoldMs));
    struct Ended {
      int& n;
      ~Ended() { ++n; }
    } ended{writesEnded};
    if (failingTables.contains(table)) throw backend::ConnectionError(QStringLiteral("offline"));
    co_await inner_.upsert(table, row, onConflict);
  }
  QCoro::Task<void> update(QString table, QJsonObject values, backend::Query filters) override {
    co_await inner_.update(table, values, filters);
  }
  QCoro::Task<void> remove(QString table, backend::Query filters) override {
    writes << QJsonObject{{"kind", "remove"}, {"table", table}};
    if (failingTables.contains(table)) throw backend::ConnectionError(QStringLiteral("offline"));
    co_await inner_.remove(table, filters);
  }
  QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args) override {
    QJsonValue reply = co_await inner_.rpc(function, args);
    ++rpcsAnswered[function];
    co_return reply;
  }

 private:
  BackendPort& inner_;
};

struct LiveBackend {
  corvane::backend::testing::TestServer server;
  std::unique_ptr<backend::Client> client;
  std::unique_ptr<ClientPort> clientPort;
  std::unique_ptr<RecordingPort> port;
  std::unique_ptr<AppState> state;

  explicit LiveBackend(const QString& email = QStringLiteral("ann@example.com"),
                       corvane::backend::testing::TestServerOptions options = {})
      : server(std::move(options)) {
    const std::string password = "correct horse battery";
    server.signUpAndConfirm(email.toStdString(), password);
    client = std::make_unique<backend::Client>(QUrl(QString::fromStdString(server.baseUrl())),
                                               QString::fromStdString(server.publishableKey()),
                                               std::make_unique<backend::MemorySessionStore>());
    QCoro::waitFor(client->initialize());
    QCoro::waitFor(client->signInWithPassword(email, QString::fromStdString(password)));
    clientPort = std::make_unique<ClientPort>(*client);
    port = std::make_unique<RecordingPort>(*clientPort);
    state = std::make_unique<AppState>(*port);
  }

  RemoteBank* bank() const { return state->bank(); }
};

// A live backend whose bank is the sample bank, loaded as the server loads it on its first start.
inline std::unique_ptr<LiveBackend> liveOnSampleBank(const QString& email) {
  corvane::backend::testing::TestServerOptions options;
  options.loadCatalogue = false;
  options.tweak = [](corvane::backend::Settings& s) {
    s.raw["content_dir"] = CORVANE_SAMPLE_BANK_DIR;
  };
  auto live = std::make_unique<LiveBackend>(email, std::move(options));
  corvane::backend::loadBankOnFirstStart(live->server.server());
  return live;
}

// The keyed answer of the fixture question "q{i}".
inline int fixtureAnswer(const QString& id) { return id.mid(1).toInt() % 5; }
