#pragma once

// A scripted backend for the data layer's tests: records every call with its exact request
// and answers from a handler that may throw the backend client's errors. FakeQbank plays the
// question service's session and sealing so that sealed replies are real AES-256-GCM.

#include <qcoro/qcorotimer.h>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <chrono>
#include <functional>

#include "core/sealed_box.h"
#include "data/app_state.h"
#include "data/backend_port.h"

struct PortCall {
  QString kind;  // auth, invoke, select, selectMaybeOne, insert, upsert, update, remove, rpc
  QString name;  // auth action, function, table or database function
  QJsonObject body;
  QString query;  // the encoded query string, for table operations
  QString onConflict;
  QString action() const { return body.value("action").toString(); }
};

class ScriptedPort : public BackendPort {
 public:
  std::function<QJsonValue(const PortCall&)> handler;
  QList<PortCall> calls;
  QString uid = QStringLiteral("user-1");
  QString mail = QStringLiteral("ann@example.com");
  bool session = true;
  int delayMs = 0;  // answers come after this long (0: on the next resumption, synchronously)
  // When set, the delay of each call instead (in ms, as delayMs).
  std::function<int(const PortCall&)> delayFor;
  int signOuts = 0;
  int inFlight = 0;
  int maxInFlight = 0;  // the most calls that were waiting for an answer at once
  bool failSignOut = false;
  bool holdSignOut = false;  // sign-outs wait while this is set (a service that does not answer)

  void emitAuth(backend::AuthEvent e) { emit authEvent(e); }
  void signIn() {
    session = true;
    emit authEvent(backend::AuthEvent::SignedIn);
  }

  QList<PortCall> callsOf(const QString& kind) const {
    QList<PortCall> out;
    for (const PortCall& c : calls)
      if (c.kind == kind) out << c;
    return out;
  }

  bool hasSession() const override { return session; }
  QString userId() const override { return session ? uid : QString(); }
  QString email() const override { return session ? mail : QString(); }
  QCoro::Task<void> signOut() override {
    ++signOuts;
    while (holdSignOut) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (failSignOut) throw backend::ConnectionError(QStringLiteral("offline"));
    session = false;
    emit authEvent(backend::AuthEvent::SignedOut);
    co_return;
  }

  // Auth actions are recorded as kind "auth" with the action as name; the handler's reply to
  // "signUp" is true when the account is signed in at once. A successful sign-in or code check
  // signs the port in and sends the signed-in event, as the real client does.
  QCoro::Task<bool> signUp(QString email, QString password) override {
    PortCall call = makeCall("auth", QStringLiteral("signUp"),
                             {{"email", email}, {"password", password}}, {}, {});
    const QJsonValue v = co_await respond(std::move(call));
    if (v.toBool()) signIn();
    co_return v.toBool();
  }
  QCoro::Task<void> signInWithPassword(QString email, QString password) override {
    PortCall call = makeCall("auth", QStringLiteral("signInWithPassword"),
                             {{"email", email}, {"password", password}}, {}, {});
    co_await respond(std::move(call));
    signIn();
  }
  QCoro::Task<void> verifyOtp(QString type, QString email, QString code) override {
    PortCall call = makeCall("auth", QStringLiteral("verifyOtp"),
                             {{"type", type}, {"email", email}, {"code", code}}, {}, {});
    co_await respond(std::move(call));
    session = true;
    emit authEvent(type == QLatin1String("recovery") ? backend::AuthEvent::PasswordRecovery
                                                     : backend::AuthEvent::SignedIn);
  }
  QCoro::Task<void> resendSignup(QString email) override {
    PortCall call = makeCall("auth", QStringLiteral("resendSignup"), {{"email", email}}, {}, {});
    co_await respond(std::move(call));
  }
  QCoro::Task<void> resetPasswordForEmail(QString email) override {
    PortCall call =
        makeCall("auth", QStringLiteral("resetPasswordForEmail"), {{"email", email}}, {}, {});
    co_await respond(std::move(call));
  }
  QCoro::Task<void> updatePassword(QString password) override {
    PortCall call =
        makeCall("auth", QStringLiteral("updatePassword"), {{"password", password}}, {}, {});
    co_await respond(std::move(call));
  }

  QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body) override {
    PortCall call = makeCall("invoke", name, body, QString(), QString());
    co_return co_await respond(std::move(call));
  }
  QCoro::Task<QJsonArray> select(QString table, backend::Query query) override {
    PortCall call = makeCall("select", table, {}, query.toQueryString(), {});
    const QJsonValue v = co_await respond(std::move(call));
    co_return v.toArray();
  }
  QCoro::Task<std::optional<QJsonObject>> selectMaybeOne(QString table,
                                                         backend::Query query) override {
    PortCall call = makeCall("selectMaybeOne", table, {}, query.toQueryString(), {});
    const QJsonValue v = co_await respond(std::move(call));
    if (v.isObject()) co_return v.toObject();
    co_return std::nullopt;
  }
  QCoro::Task<void> insert(QString table, QJsonObject row) override {
    PortCall call = makeCall("insert", table, row, {}, {});
    co_await respond(std::move(call));
  }
  QCoro::Task<void> upsert(QString table, QJsonObject row, QString onConflict) override {
    PortCall call = makeCall("upsert", table, row, {}, onConflict);
    co_await respond(std::move(call));
  }
  QCoro::Task<void> update(QString table, QJsonObject values, backend::Query filters) override {
    PortCall call = makeCall("update", table, values, filters.toQueryString(), {});
    co_await respond(std::move(call));
  }
  QCoro::Task<void> remove(QString table, backend::Query filters) override {
    PortCall call = makeCall("remove", table, {}, filters.toQueryString(), {});
    co_await respond(std::move(call));
  }
  QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args) override {
    PortCall call = makeCall("rpc", function, args, {}, {});
    co_return co_await respond(std::move(call));
  }

 private:
  // Built outside the coroutines: GCC 12 destroys temporaries of a braced list inside a
  // co_await expression too early.
  static PortCall makeCall(const char* kind, const QString& name, const QJsonObject& body,
                           const QString& query, const QString& onConflict) {
    PortCall c;
    c.kind = QString::fromLatin1(kind);
    c.name = name;
    c.body = body;
    c.query = query;
    c.onConflict = onConflict;
    return c;
  }

  QCoro::Task<QJsonValue> respond(PortCall call) {
    calls << call;
    maxInFlight = std::max(maxInFlight, ++inFlight);
    struct Done {
      int& n;
      ~Done() { --n; }
    } done{inFlight};
    const int delay = delayFor ? delayFor(call) : delayMs;
    if (delay > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    if (!handler) co_return QJsonValue();
    co_return handler(call);
  }
};

// The question service's side of sessions and sealing.
struct FakeQbank {
  QByteArray key;
  int sessions = 0;
  QJsonArray formats;
  bool sendConfig = true;
  // The plaintext reply of every non-session action.
  std::function<QJsonObject(const QJsonObject& request)> reply = [](const QJsonObject&) {
    return QJsonObject{{"questions", QJsonArray{}}};
  };

  static QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
  }

  QJsonObject seal(const QByteArray& plain) const {
    const QByteArray nonce = randomBytes(12);
    return {{"iv", QString::fromLatin1(nonce.toBase64())},
            {"ct", QString::fromLatin1(SealedBox::seal(key, nonce, plain).toBase64())}};
  }

  QJsonValue handle(const QJsonObject& request) {
    if (request.value("action").toString() == "session") {
      ++sessions;
      key = randomBytes(32);
      QJsonObject r{{"key", QString::fromLatin1(key.toBase64())}};
      if (sendConfig) r.insert("config", QJsonObject{{"mock_formats", formats}});
      return r;
    }
    return seal(QJsonDocument(reply(request)).toJson(QJsonDocument::Compact));
  }
};

inline backend::FunctionError qbankError(int status, const char* code) {
  return backend::FunctionError(status, QJsonObject{{"error", code}});
}

// The port of the process's app state, which keeps its port for the life of the process: one
// for every case of a test that needs AppState::instance().
inline ScriptedPort& appStatePort() {
  static ScriptedPort port;
  static bool ready = (AppState::initialize(port), true);
  Q_UNUSED(ready);
  return port;
}
