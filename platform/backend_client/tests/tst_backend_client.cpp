// The backend client against a scripted server: what goes on the wire, how replies and faults
// become typed errors, and how the auth session is kept, refreshed and dropped.
#include <backend_client/backend_client.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <chrono>

#include "scripted_server.h"
#include "test_support.h"

using backend::AuthError;
using backend::AuthEvent;
using backend::Client;
using backend::ConnectionError;
using backend::DataError;
using backend::FunctionError;
using backend::Query;
using backend::ReplyFormatError;

namespace {

const QString kKey = QStringLiteral("sb_publishable_test_key");
constexpr qint64 kNow = 1700000000;

std::string sessionReply(const QString& access, const QString& refresh, qint64 expiresAt,
                         const QString& userId = "u1", const QString& email = "ann@example.com") {
  const QJsonObject o{{"access_token", access},
                      {"token_type", "bearer"},
                      {"expires_in", 3600},
                      {"expires_at", expiresAt},
                      {"refresh_token", refresh},
                      {"user", QJsonObject{{"id", userId},
                                           {"aud", "authenticated"},
                                           {"email", email},
                                           {"app_metadata", QJsonObject{{"provider", "email"}}}}}};
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QByteArray storedSession(const QString& access, const QString& refresh, qint64 expiresAt) {
  return QByteArray::fromStdString(sessionReply(access, refresh, expiresAt));
}

QJsonObject bodyOf(const ScriptedServer::Seen& s) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(s.body)).object();
}

// Closes the connection after the headers, so the body never arrives.
void breakConnection(const httplib::Request&, httplib::Response& res) {
  res.status = 200;
  res.set_content_provider(100, "application/json",
                           [](size_t, size_t, httplib::DataSink&) { return false; });
}

// One client over a scripted server, with a clock the test controls.
struct Rig {
  ScriptedServer server;
  backend::MemorySessionStore* store = nullptr;
  std::unique_ptr<Client> client;
  QList<AuthEvent> events;
  qint64 now = kNow;

  explicit Rig(std::optional<QByteArray> stored = std::nullopt,
               std::function<void(backend::ClientOptions&)> tweak = {}) {
    auto owned = std::make_unique<backend::MemorySessionStore>(std::move(stored));
    store = owned.get();
    client = std::make_unique<Client>(server.url(), kKey, std::move(owned));
    backend::ClientOptions options;
    options.now = [this] { return now; };
    options.refreshRetryDelay = std::chrono::milliseconds(10);
    options.requestTimeout = std::chrono::milliseconds(5000);
    if (tweak) tweak(options);
    client->setOptions(options);
    QObject::connect(client.get(), &Client::authEvent, client.get(),
                     [this](AuthEvent e) { events.append(e); });
  }

  void signIn(const QString& access = "access-1", const QString& refresh = "refresh-1",
              qint64 expiresAt = kNow + 3600) {
    server.reply("POST", "/auth/v1/token", 200, sessionReply(access, refresh, expiresAt));
    runTask(client->signInWithPassword("ann@example.com", "pw"));
    server.forget();
    events.clear();
  }

  QString storedRefreshToken() const {
    const auto c = store->contents();
    if (!c) return {};
    return QJsonDocument::fromJson(*c).object().value("refresh_token").toString();
  }

  // Every token refresh fails: a broken connection (status 0) or that status.
  void failRefreshes(int status) {
    if (status == 0) {
      server.on("POST", "/auth/v1/token", breakConnection);
    } else {
      server.reply("POST", "/auth/v1/token", status, R"({"message":"later"})");
    }
  }
};

// The ways a refresh fails without refusing the session, as a data table's "status" column.
void refreshFailureRows() {
  QTest::addColumn<int>("status");  // 0: connection broken
  QTest::addRow("offline") << 0;
  QTest::addRow("server fault") << 503;
  QTest::addRow("rate limited") << 429;
}

}  // namespace

class TestBackendClient : public QObject {
  Q_OBJECT

 private slots:
  // --- what every request carries

  void anonymousAndSignedInHeaders() {
    Rig rig;
    rig.server.reply("GET", "/rest/v1/categories", 200, "[]");
    runTask(rig.client->select("categories", Query().select("id")));
    auto anon = rig.server.seen("GET", "/rest/v1/categories").at(0);
    QCOMPARE(anon.header("apikey"), kKey.toStdString());
    QCOMPARE(anon.header("Authorization"), "Bearer " + kKey.toStdString());
    QVERIFY(!anon.hasHeader("X-Supabase-Api-Version"));

    rig.server.reply("POST", "/auth/v1/token", 200,
                     sessionReply("access-1", "refresh-1", kNow + 3600));
    runTask(rig.client->signInWithPassword("ann@example.com", "secret pw"));
    const auto signIn = rig.server.seen("POST", "/auth/v1/token").at(0);
    QCOMPARE(signIn.header("X-Supabase-Api-Version"), std::string("2024-01-01"));
    QCOMPARE(signIn.header("apikey"), kKey.toStdString());
    QCOMPARE(signIn.header("Content-Type"), std::string("application/json"));
    QCOMPARE(signIn.params.find("grant_type")->second, std::string("password"));
    QCOMPARE(bodyOf(signIn),
             (QJsonObject{{"email", "ann@example.com"}, {"password", "secret pw"}}));

    rig.server.forget();
    runTask(rig.client->select("categories", Query().select("id")));
    rig.server.reply("POST", "/functions/v1/qbank", 200, R"({"ok":true})");
    runTask(rig.client->invoke("qbank", QJsonObject{{"action", "session"}}));
    for (const auto& s : rig.server.seen()) {
      QCOMPARE(s.header("Authorization"), std::string("Bearer access-1"));
      QCOMPARE(s.header("apikey"), kKey.toStdString());
    }
    const auto fn = rig.server.seen("POST", "/functions/v1/qbank").at(0);
    QCOMPARE(fn.header("Content-Type"), std::string("application/json"));
    QCOMPARE(bodyOf(fn), (QJsonObject{{"action", "session"}}));
  }

  void baseUrlWithPathAndSlash() {
    ScriptedServer server;
    server.reply("GET", "/project/rest/v1/notes", 200, "[]");
    QUrl base = server.url();
    base.setPath("/project/");
    Client client(base, kKey, std::make_unique<backend::MemorySessionStore>());
    QCOMPARE(runTask(client.select("notes", Query().select("body"))), QJsonArray());
    QCOMPARE(server.seen("GET", "/project/rest/v1/notes").size(), size_t(1));
  }

  // --- auth replies and errors

  void authErrorShapes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("codeHeader");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addRow("current shape")
        << 400 << QByteArray(R"({"code":"email_not_confirmed","message":"Email not confirmed"})")
        << QByteArray("email_not_confirmed") << "email_not_confirmed"
        << "Email not confirmed";
    QTest::addRow("numeric code, error_code and msg")
        << 400
        << QByteArray(
               R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << QByteArray() << "invalid_credentials"
        << "Invalid login credentials";
    QTest::addRow("error and error_description")
        << 400
        << QByteArray(
               R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})")
        << QByteArray() << "invalid_grant"
        << "Invalid Refresh Token: Already Used";
    QTest::addRow("msg wins over message")
        << 422 << QByteArray(R"({"code":"weak_password","msg":"first","message":"second"})")
        << QByteArray() << "weak_password"
        << "first";
    QTest::addRow("only the error member")
        << 429 << QByteArray(R"({"error":"over_request_rate_limit"})") << QByteArray()
        << "over_request_rate_limit"
        << "over_request_rate_limit";
    QTest::addRow("body not JSON: code from the header")
        << 429 << QByteArray("Too many") << QByteArray("over_request_rate_limit")
        << "over_request_rate_limit"
        << "The sign-in service failed (status 429).";
    QTest::addRow("empty body") << 500 << QByteArray() << QByteArray() << ""
                                << "The sign-in service failed (status 500).";
  }

  void authErrorShapes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, codeHeader);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Rig rig;
    httplib::Headers headers;
    if (!codeHeader.isEmpty()) headers.emplace("x-sb-error-code", codeHeader.toStdString());
    rig.server.reply("POST", "/auth/v1/token", status, body.toStdString(), headers);
    try {
      runTask(rig.client->signInWithPassword("ann@example.com", "pw"));
      QFAIL("sign-in should have failed");
    } catch (const AuthError& e) {
      QCOMPARE(e.status(), status);
      QCOMPARE(e.code(), code);
      QCOMPARE(e.message(), message);
    }
    QVERIFY(!rig.client->currentSession());
    QVERIFY(rig.events.isEmpty());
    QVERIFY(!rig.store->contents());
  }

  void signInKeepsTheSession() {
    Rig rig;
    const QString token = fakeJwt("u1", "auth-session-7", kNow + 3600);
    rig.server.reply("POST", "/auth/v1/token", 200, sessionReply(token, "refresh-1", kNow + 3600));
    const auto s = runTask(rig.client->signInWithPassword("ann@example.com", "pw"));
    QCOMPARE(s.accessToken, token);
    QCOMPARE(rig.client->currentSession()->refreshToken, QString("refresh-1"));
    QCOMPARE(rig.client->currentSession()->sessionId(), QString("auth-session-7"));
    QCOMPARE(rig.client->userId(), QString("u1"));
    QCOMPARE(rig.client->email(), QString("ann@example.com"));
    QCOMPARE(rig.storedRefreshToken(), QString("refresh-1"));
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedIn});
  }

  void signUp_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("signedIn");
    QTest::addRow("code needed: a user comes back")
        << QByteArray(R"({"id":"u9","email":"new@example.com","identities":[{"id":"i"}]})")
        << false;
    QTest::addRow("address already confirmed: a user without identities")
        << QByteArray(R"({"id":"u9","email":"new@example.com","identities":[]})") << false;
    QTest::addRow("confirmation off: a session comes back")
        << QByteArray::fromStdString(sessionReply("a", "r", kNow + 3600, "u9", "new@example.com"))
        << true;
  }

  void signUp() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, signedIn);
    Rig rig;
    rig.server.reply("POST", "/auth/v1/signup", 200, reply.toStdString());
    const auto s = runTask(rig.client->signUp("new@example.com", "long password"));
    QCOMPARE(s.has_value(), signedIn);
    QCOMPARE(rig.client->currentSession().has_value(), signedIn);
    QCOMPARE(rig.store->contents().has_value(), signedIn);
    QCOMPARE(rig.events, signedIn ? QList<AuthEvent>{AuthEvent::SignedIn} : QList<AuthEvent>{});
    const auto sent = rig.server.seen("POST", "/auth/v1/signup").at(0);
    QCOMPARE(bodyOf(sent),
             (QJsonObject{{"email", "new@example.com"}, {"password", "long password"}}));
  }

  void verifyCode_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<AuthEvent>>("events");
    QTest::addRow("signup") << "signup" << QList<AuthEvent>{AuthEvent::SignedIn};
    QTest::addRow("recovery") << "recovery" << QList<AuthEvent>{AuthEvent::PasswordRecovery};
  }

  void verifyCode() {
    QFETCH(QString, type);
    QFETCH(QList<AuthEvent>, events);
    Rig rig;
    rig.server.reply("POST", "/auth/v1/verify", 200, sessionReply("a", "r", kNow + 3600));
    // The session is in place by the time the event is seen.
    bool hadSessionAtEvent = false;
    QObject::connect(rig.client.get(), &Client::authEvent, rig.client.get(), [&] {
      hadSessionAtEvent =
          rig.client->currentSession().has_value() && rig.store->contents().has_value();
    });
    runTask(rig.client->verifyOtp(type, "ann@example.com", "123456"));
    QCOMPARE(rig.events, events);
    QVERIFY(hadSessionAtEvent);
    QCOMPARE(bodyOf(rig.server.seen("POST", "/auth/v1/verify").at(0)),
             (QJsonObject{{"type", type}, {"email", "ann@example.com"}, {"token", "123456"}}));
  }

  void wrongCodeIsAnAuthError() {
    Rig rig;
    rig.server.reply("POST", "/auth/v1/verify", 403,
                     R"({"code":"otp_expired","message":"Token has expired or is invalid"})");
    try {
      runTask(rig.client->verifyOtp("signup", "ann@example.com", "000000"));
      QFAIL("expected a failure");
    } catch (const AuthError& e) {
      QCOMPARE(e.code(), QString("otp_expired"));
      QCOMPARE(e.message(), QString("Token has expired or is invalid"));
    }
    QVERIFY(!rig.client->currentSession());
  }

  void resendAndRecover() {
    Rig rig;
    rig.server.reply("POST", "/auth/v1/resend", 200, "{}");
    rig.server.reply("POST", "/auth/v1/recover", 200, "{}");
    runTask(rig.client->resendSignup("ann@example.com"));
    runTask(rig.client->resetPasswordForEmail("ann@example.com"));
    QCOMPARE(bodyOf(rig.server.seen("POST", "/auth/v1/resend").at(0)),
             (QJsonObject{{"type", "signup"}, {"email", "ann@example.com"}}));
    QCOMPARE(bodyOf(rig.server.seen("POST", "/auth/v1/recover").at(0)),
             (QJsonObject{{"email", "ann@example.com"}}));
    QVERIFY(rig.events.isEmpty());

    rig.server.reply(
        "POST", "/auth/v1/resend", 429,
        R"({"code":"over_email_send_rate_limit","message":"For security purposes, you can only request this after 42 seconds."})");
    try {
      runTask(rig.client->resendSignup("ann@example.com"));
      QFAIL("expected a failure");
    } catch (const AuthError& e) {
      QCOMPARE(e.status(), 429);
      QCOMPARE(e.code(), QString("over_email_send_rate_limit"));
    }
  }

  void updatePasswordUpdatesTheUser() {
    Rig rig;
    rig.signIn();
    rig.server.reply(
        "PUT", "/auth/v1/user", 200,
        R"({"id":"u1","email":"ann@example.com","updated_at":"2026-12-15T10:00:00Z"})");
    const auto user = runTask(rig.client->updatePassword("a new password"));
    QCOMPARE(user.id, QString("u1"));
    const auto sent = rig.server.seen("PUT", "/auth/v1/user").at(0);
    QCOMPARE(sent.header("Authorization"), std::string("Bearer access-1"));
    QCOMPARE(sent.header("X-Supabase-Api-Version"), std::string("2024-01-01"));
    QCOMPARE(bodyOf(sent), (QJsonObject{{"password", "a new password"}}));
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::UserUpdated});
    QCOMPARE(rig.client->currentSession()->user.raw.value("updated_at").toString(),
             QString("2026-12-15T10:00:00Z"));
    QCOMPARE(rig.client->currentSession()->accessToken, QString("access-1"));

    rig.server.reply(
        "PUT", "/auth/v1/user", 422,
        R"({"code":"same_password","message":"New password should be different from the old password."})");
    try {
      runTask(rig.client->updatePassword("a new password"));
      QFAIL("expected a failure");
    } catch (const AuthError& e) {
      QCOMPARE(e.code(), QString("same_password"));
    }
    QVERIFY(rig.client->currentSession());
  }

  void updatePasswordWithoutSession() {
    Rig rig;
    QVERIFY_THROWS_EXCEPTION(AuthError, runTask(rig.client->updatePassword("whatever pw")));
    QVERIFY(rig.server.seen().empty());
  }

  void signOutAlwaysClears_data() {
    QTest::addColumn<int>("status");  // 0: the connection breaks
    QTest::addRow("204") << 204;
    QTest::addRow("server fault") << 500;
    QTest::addRow("token already dead") << 403;
    QTest::addRow("connection broken") << 0;
  }

  void signOutAlwaysClears() {
    QFETCH(int, status);
    Rig rig;
    rig.signIn();
    if (status == 0) {
      rig.server.on("POST", "/auth/v1/logout", breakConnection);
    } else {
      rig.server.reply("POST", "/auth/v1/logout", status,
                       status == 204 ? "" : R"({"message":"x"})");
    }
    runTask(rig.client->signOut());
    QVERIFY(!rig.client->currentSession());
    QVERIFY(!rig.store->contents());
    QCOMPARE(rig.client->userId(), QString());
    QCOMPARE(rig.client->email(), QString());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedOut});
    const auto sent = rig.server.seen("POST", "/auth/v1/logout").at(0);
    QCOMPARE(sent.header("Authorization"), std::string("Bearer access-1"));
    QCOMPARE(sent.params.find("scope")->second, std::string("local"));
  }

  // --- refresh

  void a401IsRefreshedOnceAndRepeatedOnce() {
    Rig rig;
    rig.signIn();
    rig.server.on(
        "GET", "/rest/v1/bookmarks", [](const httplib::Request& req, httplib::Response& res) {
          if (req.get_header_value("Authorization") == "Bearer access-2") {
            res.set_content(R"([{"question_id":"q1"}])", "application/json");
          } else {
            res.status = 401;
            res.set_content(R"({"code":"PGRST303","message":"JWT expired"})", "application/json");
          }
        });
    rig.server.reply("POST", "/auth/v1/token", 200,
                     sessionReply("access-2", "refresh-2", kNow + 3600));
    const QJsonArray rows = runTask(rig.client->select("bookmarks", Query().select("question_id")));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rig.server.seen("GET", "/rest/v1/bookmarks").size(), size_t(2));
    const auto refresh = rig.server.seen("POST", "/auth/v1/token");
    QCOMPARE(refresh.size(), size_t(1));
    QCOMPARE(refresh.at(0).params.find("grant_type")->second, std::string("refresh_token"));
    QCOMPARE(bodyOf(refresh.at(0)), (QJsonObject{{"refresh_token", "refresh-1"}}));
    QCOMPARE(rig.storedRefreshToken(), QString("refresh-2"));
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
  }

  void secondRefusalIsTheCallersError() {
    Rig rig;
    rig.signIn();
    rig.server.reply("POST", "/functions/v1/qbank", 401, R"({"error":"not_authenticated"})");
    rig.server.reply("POST", "/auth/v1/token", 200,
                     sessionReply("access-2", "refresh-2", kNow + 3600));
    try {
      runTask(rig.client->invoke("qbank", QJsonObject{{"action", "practice"}}));
      QFAIL("expected a failure");
    } catch (const FunctionError& e) {
      QCOMPARE(e.status(), 401);
      QCOMPARE(e.body().toObject().value("error").toString(), QString("not_authenticated"));
    }
    QCOMPARE(rig.server.seen("POST", "/functions/v1/qbank").size(), size_t(2));
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(1));
  }

  void anonymous401IsNotRefreshed() {
    Rig rig;
    rig.server.reply("GET", "/rest/v1/notes", 401, R"({"code":"PGRST301","message":"bad"})");
    QVERIFY_THROWS_EXCEPTION(DataError, runTask(rig.client->select("notes", Query())));
    QCOMPARE(rig.server.seen().size(), size_t(1));
  }

  void refusedRefreshSignsOut_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addRow("already used")
        << 400
        << QByteArray(
               R"({"code":"refresh_token_already_used","message":"Invalid Refresh Token: Already Used"})");
    QTest::addRow("session gone")
        << 400
        << QByteArray(
               R"({"code":"session_not_found","message":"Invalid Refresh Token: Session not found"})");
    QTest::addRow("older shape")
        << 400
        << QByteArray(
               R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Refresh Token Not Found"})");
  }

  void refusedRefreshSignsOut() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Rig rig;
    rig.signIn();
    rig.server.reply("GET", "/rest/v1/profiles", 401,
                     R"({"code":"PGRST303","message":"JWT expired"})");
    rig.server.reply("POST", "/auth/v1/token", status, body.toStdString());
    try {
      runTask(rig.client->select("profiles", Query().eq("id", "u1")));
      QFAIL("expected a failure");
    } catch (const DataError& e) {
      QCOMPARE(e.status(), 401);  // the original refusal stands
    }
    QVERIFY(!rig.client->currentSession());
    QVERIFY(!rig.store->contents());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedOut});
    QCOMPARE(rig.server.seen("GET", "/rest/v1/profiles").size(), size_t(1));

    // The explicit refresh reports the refusal as well.
    rig.signIn();
    rig.server.reply("POST", "/auth/v1/token", status, body.toStdString());
    QVERIFY_THROWS_EXCEPTION(AuthError, runTask(rig.client->refreshSession()));
    QVERIFY(!rig.store->contents());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedOut});
  }

  void nearExpiryRefreshesBeforeTheRequest_data() {
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<bool>("refreshes");
    QTest::addRow("60 s left") << qint64(60) << true;
    QTest::addRow("already expired") << qint64(-10) << true;
    QTest::addRow("120 s left") << qint64(120) << false;
  }

  void nearExpiryRefreshesBeforeTheRequest() {
    QFETCH(qint64, secondsLeft);
    QFETCH(bool, refreshes);
    Rig rig;
    rig.signIn("access-1", "refresh-1", kNow + secondsLeft);
    rig.server.reply("POST", "/auth/v1/token", 200,
                     sessionReply("access-2", "refresh-2", kNow + 3600));
    rig.server.reply("POST", "/rest/v1/rpc/my_analytics", 200, R"({"total":3})");
    const QJsonValue v = runTask(rig.client->rpc("my_analytics"));
    QCOMPARE(v.toObject().value("total").toInt(), 3);
    const auto call = rig.server.seen("POST", "/rest/v1/rpc/my_analytics").at(0);
    QCOMPARE(call.header("Authorization"),
             std::string(refreshes ? "Bearer access-2" : "Bearer access-1"));
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(refreshes ? 1 : 0));
  }

  void concurrentCallsShareOneRefresh() {
    Rig rig;
    rig.signIn("access-1", "refresh-1", kNow + 30);
    rig.server.on("POST", "/auth/v1/token", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      res.set_content(sessionReply("access-2", "refresh-2", kNow + 3600), "application/json");
    });
    rig.server.reply("GET", "/rest/v1/categories", 200, "[]");
    rig.server.reply("GET", "/rest/v1/subcategories", 200, "[]");
    rig.server.reply("POST", "/rest/v1/rpc/my_analytics", 200, "{}");
    auto all = [&]() -> QCoro::Task<void> {
      auto a = rig.client->select("categories", Query());
      auto b = rig.client->select("subcategories", Query());
      auto c = rig.client->rpc("my_analytics");
      co_await a;
      co_await b;
      co_await c;
    };
    runTask(all());
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(1));
    for (const auto& s : rig.server.seen()) {
      if (s.path != "/auth/v1/token")
        QCOMPARE(s.header("Authorization"), std::string("Bearer access-2"));
    }
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
  }

  void refreshRetriesNetworkFailures() {
    Rig rig;
    rig.signIn();
    auto calls = std::make_shared<std::atomic<int>>(0);
    rig.server.on(
        "POST", "/auth/v1/token", [calls](const httplib::Request& req, httplib::Response& res) {
          if (++*calls <= 2) return breakConnection(req, res);
          res.set_content(sessionReply("access-2", "refresh-2", kNow + 3600), "application/json");
        });
    const auto s = runTask(rig.client->refreshSession());
    QCOMPARE(s.refreshToken, QString("refresh-2"));
    QCOMPARE(calls->load(), 3);
    // Every try sent the same refresh token: it was never used up by a failed attempt.
    for (const auto& seen : rig.server.seen("POST", "/auth/v1/token")) {
      QCOMPARE(bodyOf(seen).value("refresh_token").toString(), QString("refresh-1"));
    }
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
  }

  void failingRefreshKeepsAStillValidToken_data() { refreshFailureRows(); }

  void failingRefreshKeepsAStillValidToken() {
    QFETCH(int, status);
    Rig rig(std::nullopt, [](backend::ClientOptions& o) { o.refreshAttempts = 2; });
    rig.signIn("access-1", "refresh-1", kNow + 60);
    rig.failRefreshes(status);
    rig.server.reply("GET", "/rest/v1/categories", 200, "[]");
    runTask(rig.client->select("categories", Query()));
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(2));
    QCOMPARE(rig.server.seen("GET", "/rest/v1/categories").at(0).header("Authorization"),
             std::string("Bearer access-1"));
    QVERIFY(rig.client->currentSession());
    QCOMPARE(rig.storedRefreshToken(), QString("refresh-1"));
    QVERIFY(rig.events.isEmpty());
  }

  // With an expired token and no fresh one to be had (offline, or the auth service failing),
  // the call fails as the refresh did: sent with the dead token it would come back as "sign in
  // again", although nobody has signed the user out.
  void expiredTokenAndAFailingRefresh_data() { refreshFailureRows(); }
  void expiredTokenAndAFailingRefresh() {
    QFETCH(int, status);
    Rig rig(std::nullopt, [](backend::ClientOptions& o) { o.refreshAttempts = 2; });
    rig.signIn("access-1", "refresh-1", kNow - 5);
    rig.failRefreshes(status);
    rig.server.reply("POST", "/functions/v1/qbank", 401, R"({"error":"not_authenticated"})");
    if (status == 0) {
      QVERIFY_THROWS_EXCEPTION(
          ConnectionError, runTask(rig.client->invoke("qbank", QJsonObject{{"action", "search"}})));
    } else {
      QVERIFY_THROWS_EXCEPTION(
          AuthError, runTask(rig.client->invoke("qbank", QJsonObject{{"action", "search"}})));
    }
    QVERIFY(rig.server.seen("POST", "/functions/v1/qbank").empty());
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(2));
    QVERIFY(rig.client->currentSession());  // no reason to sign out
    QVERIFY(rig.events.isEmpty());
  }

  // A call waiting on a slow refresh while the user signs out and another signs in is not sent:
  // it belonged to the first sign-in, and would have gone out with the second one's token.
  void aCallOfAnEndedSignInIsNotSentAsTheNext() {
    Rig rig;
    rig.signIn("access-A", "refresh-A", kNow + 30);  // within the refresh margin
    rig.server.on(
        "POST", "/auth/v1/token", [](const httplib::Request& req, httplib::Response& res) {
          if (req.get_param_value("grant_type") == "refresh_token") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(sessionReply("access-A2", "refresh-A2", kNow + 3600),
                            "application/json");
          } else {
            res.set_content(sessionReply("access-B", "refresh-B", kNow + 3600), "application/json");
          }
        });
    rig.server.reply("POST", "/auth/v1/logout", 204, "");
    rig.server.reply("POST", "/rest/v1/rpc/flag_question", 200, "null");
    auto parked = rig.client->rpc("flag_question", QJsonObject{{"q", "a1-1"}});
    runTask(rig.client->signOut());
    runTask(rig.client->signInWithPassword("bo@example.com", "pw"));
    QVERIFY_THROWS_EXCEPTION(AuthError, runTask(std::move(parked)));
    QVERIFY(rig.server.seen("POST", "/rest/v1/rpc/flag_question").empty());
    QCOMPARE(rig.client->currentSession()->accessToken, QString("access-B"));
  }

  // A server slow to answer (or a network that swallows the request) does not hold the user:
  // the session is gone, and the event sent, before the server's answer.
  void signOutClearsBeforeTheServerAnswers() {
    Rig rig;
    rig.signIn();
    std::atomic<bool> answered = false;
    rig.server.on("POST", "/auth/v1/logout", [&](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      res.status = 204;
      answered = true;
    });
    auto task = rig.client->signOut();
    QTRY_VERIFY(rig.events.contains(AuthEvent::SignedOut));
    QVERIFY(!answered);
    QVERIFY(!rig.client->currentSession());
    runTask(std::move(task));
    QVERIFY(answered);
    QCOMPARE(rig.server.seen("POST", "/auth/v1/logout").at(0).header("Authorization"),
             std::string("Bearer access-1"));
  }

  void signOutDuringARefreshStaysSignedOut() {
    Rig rig;
    rig.signIn();
    rig.server.on("POST", "/auth/v1/token", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      res.set_content(sessionReply("access-2", "refresh-2", kNow + 3600), "application/json");
    });
    rig.server.reply("POST", "/auth/v1/logout", 204, "");
    auto both = [&]() -> QCoro::Task<void> {
      auto refresh = rig.client->refreshSession();
      co_await rig.client->signOut();
      try {
        co_await refresh;
      } catch (const AuthError&) {
      }
    };
    runTask(both());
    QVERIFY(!rig.client->currentSession());
    QVERIFY(!rig.store->contents());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedOut});
  }

  void theTimerRefreshesWithoutRequests() {
    Rig rig(std::nullopt,
            [](backend::ClientOptions& o) { o.checkInterval = std::chrono::milliseconds(30); });
    runTask(rig.client->initialize());
    rig.signIn("access-1", "refresh-1", kNow + 600);
    rig.server.reply("POST", "/auth/v1/token", 200,
                     sessionReply("access-2", "refresh-2", kNow + 4000));
    spin(150);
    QVERIFY(rig.server.seen().empty());  // far from expiry: nothing happens
    rig.now = kNow + 600 - 80;           // within the margin
    QTRY_COMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(1));
    QCOMPARE(rig.client->currentSession()->accessToken, QString("access-2"));
    spin(150);
    QCOMPARE(rig.server.seen("POST", "/auth/v1/token").size(), size_t(1));
  }

  // --- start-up

  void initializeRestoresTheStoredSession() {
    Rig rig(storedSession(fakeJwt("u1", "s1", kNow + 3600), "refresh-1", kNow + 3600));
    runTask(rig.client->initialize());
    // Current before initialisation completes; events follow on the next turn.
    QVERIFY(rig.client->currentSession());
    QCOMPARE(rig.client->userId(), QString("u1"));
    QCOMPARE(rig.client->email(), QString("ann@example.com"));
    QVERIFY(rig.events.isEmpty());
    spin(50);
    QCOMPARE(rig.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn}));
    QVERIFY(rig.server.seen().empty());
    runTask(rig.client->initialize());  // a second call changes nothing
    spin(20);
    QCOMPARE(rig.events.size(), 2);
  }

  void initializeWithoutAUsableStoredSession_data() {
    QTest::addColumn<std::optional<QByteArray>>("stored");
    QTest::addColumn<bool>("cleared");
    QTest::addRow("nothing stored") << std::optional<QByteArray>() << false;
    QTest::addRow("not JSON") << std::optional<QByteArray>("garbage") << true;
    QTest::addRow("no tokens") << std::optional<QByteArray>(R"({"user":{"id":"u1"}})") << true;
  }

  void initializeWithoutAUsableStoredSession() {
    QFETCH(std::optional<QByteArray>, stored);
    QFETCH(bool, cleared);
    Rig rig(stored);
    runTask(rig.client->initialize());
    QVERIFY(!rig.client->currentSession());
    if (cleared) QVERIFY(!rig.store->contents());
    spin(50);
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::InitialSession});
  }

  void anExpiredStoredSessionIsRefreshedAfterStart_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<AuthEvent>>("events");
    QTest::addRow("accepted") << 200
                              << QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn,
                                                  AuthEvent::TokenRefreshed};
    QTest::addRow("refused") << 400
                             << QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn,
                                                 AuthEvent::SignedOut};
  }

  void anExpiredStoredSessionIsRefreshedAfterStart() {
    QFETCH(int, status);
    QFETCH(QList<AuthEvent>, events);
    Rig rig(storedSession("old-access", "old-refresh", kNow - 100));
    if (status == 200) {
      rig.server.reply("POST", "/auth/v1/token", 200,
                       sessionReply("access-2", "refresh-2", kNow + 3600));
    } else {
      rig.server.reply(
          "POST", "/auth/v1/token", 400,
          R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})");
    }
    runTask(rig.client->initialize());
    QCOMPARE(rig.client->currentSession()->accessToken, QString("old-access"));
    QTRY_COMPARE(rig.events, events);
    QCOMPARE(rig.client->currentSession().has_value(), status == 200);
    QCOMPARE(rig.storedRefreshToken(), status == 200 ? QString("refresh-2") : QString());
  }

  // --- faults without an HTTP reply

  void connectionFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addRow("refused") << "refused";
    QTest::addRow("broken") << "broken";
    QTest::addRow("timed out") << "timeout";
  }

  void connectionFaults() {
    QFETCH(QString, fault);
    ScriptedServer server;
    QUrl url = server.url();
    if (fault == "refused") {
      QTcpServer probe;  // a port that was free a moment ago and has no listener now
      QVERIFY(probe.listen(QHostAddress::LocalHost));
      url.setPort(probe.serverPort());
      probe.close();
    }
    const auto handler = [fault](const httplib::Request& req, httplib::Response& res) {
      if (fault == "broken") return breakConnection(req, res);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      res.set_content("{}", "application/json");
    };
    for (const char* path : {"/functions/v1/qbank", "/rest/v1/notes", "/auth/v1/token"}) {
      server.on(path[1] == 'r' ? "GET" : "POST", path, handler);
    }
    Client client(url, kKey, std::make_unique<backend::MemorySessionStore>());
    backend::ClientOptions options;
    options.requestTimeout = std::chrono::milliseconds(200);
    client.setOptions(options);
    QVERIFY_THROWS_EXCEPTION(ConnectionError,
                             runTask(client.invoke("qbank", QJsonObject{{"action", "session"}})));
    QVERIFY_THROWS_EXCEPTION(ConnectionError, runTask(client.select("notes", Query())));
    QVERIFY_THROWS_EXCEPTION(ConnectionError, runTask(client.signInWithPassword("a@b.cd", "pw")));
  }

  // The connection opened ahead is the one the first request then uses; nothing is sent on it
  // before that request.
  void preconnectOpensTheConnectionTheFirstRequestUses() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> connections;
    QByteArray beforeRequest;
    bool requested = false;
    connect(&server, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        connections << socket;
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
          const QByteArray in = socket->readAll();
          if (!requested) beforeRequest += in;
          if (in.contains("\r\n\r\n"))
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                "Content-Length: 2\r\n\r\n[]");
        });
      }
    });
    Client client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), kKey,
                  std::make_unique<backend::MemorySessionStore>());
    client.preconnect();
    QTRY_COMPARE(connections.size(), 1);
    spin(100);
    requested = true;
    QVERIFY2(beforeRequest.isEmpty(), beforeRequest.constData());
    QCOMPARE(runTask(client.select("notes", Query())).size(), 0);
    QCOMPARE(connections.size(), 1);
  }

  // An https address gets its TLS handshake ahead too, offering HTTP/2 so that one connection
  // can carry the start's parallel requests; an address without a host, or of another scheme,
  // opens nothing.
  void preconnectByScheme_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("connects");
    QTest::addRow("https") << "https" << true;
    QTest::addRow("ftp") << "ftp" << false;
    QTest::addRow("no host") << "" << false;
  }

  void preconnectByScheme() {
    QFETCH(QString, scheme);
    QFETCH(bool, connects);
    if (scheme == "https" && !QSslSocket::supportsSsl()) QSKIP("no TLS backend");
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray hello;
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket,
                [&, socket] { hello += socket->readAll(); });
      }
    });
    const QUrl url =
        scheme.isEmpty()
            ? QUrl(QStringLiteral("/no/host"))
            : QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort()));
    Client client(url, kKey, std::make_unique<backend::MemorySessionStore>());
    client.preconnect();
    if (!connects) {
      spin(200);
      QCOMPARE(connections, 0);
      return;
    }
    // A TLS handshake record (0x16) carrying a client hello (1) whose protocol list (each name
    // after its length) offers HTTP/2, then HTTP/1.1.
    QTRY_VERIFY(hello.contains(QByteArray("\x02h2\x08http/1.1")));
    QCOMPARE(hello.at(0), char(0x16));
    QCOMPARE(hello.at(5), char(0x01));
    QCOMPARE(connections, 1);
  }

  // A client that goes away while its request runs must not be touched by the late reply.
  void clientDestroyedDuringARequest() {
    ScriptedServer server;
    server.on("GET", "/rest/v1/notes", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      res.set_content("[]", "application/json");
    });
    QNetworkAccessManager shared;  // outlives the client, so the reply still arrives
    auto client = std::make_unique<Client>(
        server.url(), kKey, std::make_unique<backend::MemorySessionStore>(), &shared);
    auto task = client->select("notes", Query());
    spin(50);
    client.reset();
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 5000);
    QVERIFY_THROWS_EXCEPTION(ConnectionError, runTask(std::move(task)));
  }

  // --- functions

  void functionReplies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");  // "value", "function", "format"
    QTest::addColumn<QJsonValue>("expected");
    QTest::addRow("2xx object") << 200 << QByteArray(R"({"key":"k"})") << "value"
                                << QJsonValue(QJsonObject{{"key", "k"}});
    QTest::addRow("2xx array") << 200 << QByteArray("[1,2]") << "value"
                               << QJsonValue(QJsonArray{1, 2});
    QTest::addRow("2xx empty") << 204 << QByteArray() << "value" << QJsonValue();
    QTest::addRow("2xx not JSON") << 200 << QByteArray("<html>") << "format" << QJsonValue();
    QTest::addRow("412 with a code")
        << 412 << QByteArray(R"({"error":"session_required"})") << "function"
        << QJsonValue(QJsonObject{{"error", "session_required"}});
    QTest::addRow("500 not JSON") << 500 << QByteArray("upstream exploded") << "function"
                                  << QJsonValue("upstream exploded");
    QTest::addRow("502 empty") << 502 << QByteArray() << "function" << QJsonValue();
    QTest::addRow("429 numeric error") << 429 << QByteArray(R"({"error":5})") << "function"
                                       << QJsonValue(QJsonObject{{"error", 5}});
  }

  void functionReplies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QJsonValue, expected);
    Rig rig;
    rig.server.on("POST", "/functions/v1/qbank",
                  [=](const httplib::Request&, httplib::Response& res) {
                    res.status = status;
                    if (!body.isEmpty()) res.set_content(body.toStdString(), "text/plain");
                  });
    try {
      const QJsonValue v = runTask(rig.client->invoke("qbank", QJsonObject{{"action", "x"}}));
      QCOMPARE(outcome, QString("value"));
      QCOMPARE(v, expected);
    } catch (const FunctionError& e) {
      QCOMPARE(outcome, QString("function"));
      QCOMPARE(e.status(), status);
      QCOMPARE(e.body(), expected);
    } catch (const ReplyFormatError&) {
      QCOMPARE(outcome, QString("format"));
    }
  }

  // --- tables and database functions

  void tableWritesOnTheWire() {
    Rig rig;
    rig.signIn();
    rig.server.reply("POST", "/rest/v1/question_reports", 201, "");
    rig.server.reply("POST", "/rest/v1/bookmarks", 201, "");
    rig.server.reply("PATCH", "/rest/v1/profiles", 204, "");
    rig.server.reply("DELETE", "/rest/v1/notes", 204, "");
    rig.server.reply("POST", "/rest/v1/rpc/flag_question", 204, "");

    const QJsonObject report{
        {"user_id", "u1"}, {"question_id", "q1"}, {"reason", "typo"}, {"detail", ""}};
    runTask(rig.client->insert("question_reports", report));
    auto s = rig.server.seen("POST", "/rest/v1/question_reports").at(0);
    QCOMPARE(bodyOf(s), report);
    QVERIFY(s.params.empty());
    QCOMPARE(s.header("Content-Type"), std::string("application/json"));

    runTask(rig.client->upsert("bookmarks", QJsonObject{{"user_id", "u1"}, {"question_id", "q1"}},
                               "user_id, question_id"));
    s = rig.server.seen("POST", "/rest/v1/bookmarks").at(0);
    QCOMPARE(s.params.find("on_conflict")->second, std::string("user_id,question_id"));
    QVERIFY(QString::fromStdString(s.header("Prefer"))
                .split(',')
                .contains("resolution=merge-duplicates"));

    // without on_conflict the table's key is used
    rig.server.reply("POST", "/rest/v1/user_goals", 201, "");
    runTask(rig.client->upsert("user_goals", QJsonObject{{"user_id", "u1"}}));
    s = rig.server.seen("POST", "/rest/v1/user_goals").back();
    QCOMPARE(s.target, std::string("/rest/v1/user_goals"));

    runTask(rig.client->update("profiles", QJsonObject{{"display_name", "Ann"}},
                               Query().eq("id", "u1")));
    s = rig.server.seen("PATCH", "/rest/v1/profiles").at(0);
    QCOMPARE(s.params.find("id")->second, std::string("eq.u1"));
    QCOMPARE(bodyOf(s), (QJsonObject{{"display_name", "Ann"}}));

    const QString awkward = "q 1&x=y+z/ü";
    runTask(rig.client->remove("notes", Query().eq("question_id", awkward)));
    s = rig.server.seen("DELETE", "/rest/v1/notes").at(0);
    QCOMPARE(QString::fromStdString(s.params.find("question_id")->second), "eq." + awkward);
    QCOMPARE(s.params.size(), size_t(1));

    const QJsonValue none = runTask(
        rig.client->rpc("flag_question", QJsonObject{{"p_question", "q1"}, {"p_on", true}}));
    QVERIFY(none.isNull());
    QCOMPARE(bodyOf(rig.server.seen("POST", "/rest/v1/rpc/flag_question").at(0)),
             (QJsonObject{{"p_question", "q1"}, {"p_on", true}}));
  }

  void selectSendsFiltersAndOrder() {
    Rig rig;
    rig.server.reply("GET", "/rest/v1/subcategories", 200, R"([{"id":"s1"}])");
    runTask(rig.client->select("subcategories", Query()
                                                    .select("id, category_id, name, sort, subjects")
                                                    .isTrue("visible")
                                                    .order("sort", false, true)));
    const auto s = rig.server.seen("GET", "/rest/v1/subcategories").at(0);
    QCOMPARE(s.params.find("select")->second, std::string("id,category_id,name,sort,subjects"));
    QCOMPARE(s.params.find("visible")->second, std::string("is.true"));
    QCOMPARE(s.params.find("order")->second, std::string("sort.desc.nullslast"));
  }

  void unfilteredWritesAreRefused() {
    Rig rig;
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error, runTask(rig.client->update("profiles", QJsonObject{{"a", 1}}, Query())));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             runTask(rig.client->remove("notes", Query().select("x"))));
    QVERIFY(rig.server.seen().empty());
  }

  void atMostOneRow_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("outcome");  // "none", "row", "data", "format"
    QTest::addRow("no row") << QByteArray("[]") << "none";
    QTest::addRow("one row") << QByteArray(R"([{"body":"hello"}])") << "row";
    QTest::addRow("two rows") << QByteArray(R"([{"body":"a"},{"body":"b"}])") << "data";
    QTest::addRow("a row that is not an object") << QByteArray("[3]") << "format";
    QTest::addRow("not an array") << QByteArray(R"({"body":"a"})") << "format";
    QTest::addRow("not JSON") << QByteArray("oops") << "format";
  }

  void atMostOneRow() {
    QFETCH(QByteArray, rows);
    QFETCH(QString, outcome);
    Rig rig;
    rig.server.reply("GET", "/rest/v1/notes", 200, rows.toStdString());
    try {
      const auto row = runTask(
          rig.client->selectMaybeOne("notes", Query().select("body").eq("question_id", "q1")));
      QCOMPARE(row ? QString("row") : QString("none"), outcome);
      if (row) QCOMPARE(row->value("body").toString(), QString("hello"));
    } catch (const DataError& e) {
      QCOMPARE(outcome, QString("data"));
      QCOMPARE(e.code(), QString("PGRST116"));
    } catch (const ReplyFormatError&) {
      QCOMPARE(outcome, QString("format"));
    }
  }

  void dataErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::addRow("row rules")
        << 403
        << QByteArray(
               "{\"code\":\"42501\",\"message\":\"new row violates row-level security policy for "
               "table \\\"notes\\\"\",\"details\":null,\"hint\":null}")
        << "42501"
        << "new row violates row-level security policy for table \"notes\""
        << "";
    QTest::addRow("duplicate")
        << 409
        << QByteArray(
               R"({"code":"23505","message":"duplicate key","details":"Key exists","hint":"h"})")
        << "23505"
        << "duplicate key"
        << "Key exists";
    QTest::addRow("unknown table")
        << 404 << QByteArray(R"({"code":"PGRST205","message":"Could not find the table"})")
        << "PGRST205"
        << "Could not find the table"
        << "";
    QTest::addRow("not JSON") << 502 << QByteArray("Bad gateway") << ""
                              << "The data service failed (status 502)."
                              << "";
  }

  void dataErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, details);
    Rig rig;
    rig.signIn();
    rig.server.reply("POST", "/rest/v1/notes", status, body.toStdString());
    try {
      runTask(
          rig.client->upsert("notes", QJsonObject{{"question_id", "q1"}}, "user_id,question_id"));
      QFAIL("expected a failure");
    } catch (const DataError& e) {
      QCOMPARE(e.status(), status);
      QCOMPARE(e.code(), code);
      QCOMPARE(e.message(), message);
      QCOMPARE(e.details(), details);
    }
    QVERIFY(rig.client->currentSession());  // a refused write is no reason to sign out
  }
};

QTEST_GUILESS_MAIN(TestBackendClient)
#include "tst_backend_client.moc"
