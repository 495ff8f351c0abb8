// The backend client end to end against the real local backend, started in-process on a free
// loopback port with a temporary data folder.
#include <backend_client/backend_client.h>
#include <test_server.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "test_support.h"

namespace cbt = corvane::backend::testing;
using ::backend::AuthError;
using ::backend::AuthEvent;
using ::backend::Client;
using ::backend::DataError;
using ::backend::FunctionError;
using ::backend::Query;

namespace {

// Shared password for every account these tests create; passwordRecovery checks that it stops
// working once the password is changed.
const QString kPassword = QStringLiteral("correct horse battery");

// One client over the test server; the client's clock is the server's, so tests can move time.
struct LiveRig {
  // Held by reference, so the TestServer must outlive the rig; each test declares its server
  // before its rig for that reason.
  cbt::TestServer& server;
  ::backend::MemorySessionStore* store = nullptr;
  std::unique_ptr<Client> client;
  // Every authEvent the client emitted, in order; register_ clears it so tests compare only the
  // events that follow registration.
  QList<AuthEvent> events;

  // A non-empty stored value seeds the memory store, as if an earlier run had saved a session
  // there.
  explicit LiveRig(cbt::TestServer& srv, std::optional<QByteArray> stored = std::nullopt)
      : server(srv) {
    auto owned = std::make_unique<::backend::MemorySessionStore>(std::move(stored));
    // Taken before the move below; it stays valid for as long as client lives, because the client
    // then owns the store.
    store = owned.get();
    client =
        std::make_unique<Client>(QUrl(QString::fromStdString(srv.baseUrl())),
                                 QString::fromStdString(srv.publishableKey()), std::move(owned));
    ::backend::ClientOptions options;
    cbt::TestServer* s = &srv;
    // Captures a pointer to the server, not to the rig, so the client's notion of now is the
    // server's clock; advancing that clock makes the client also see tokens as expired.
    options.now = [s] { return s->clock().nowS(); };
    client->setOptions(options);
    // The lambda captures this, so the rig must stay where it was built; using the client as
    // context drops the connection when the client is destroyed.
    QObject::connect(client.get(), &Client::authEvent, client.get(),
                     [this](AuthEvent e) { events.append(e); });
  }

  // Reads the latest one-time code the server issued for the address, so tests confirm accounts
  // without any mail.
  QString code(const QString& email) const {
    return QString::fromStdString(server.latestCode(email.toStdString()));
  }

  // QVERIFY and QCOMPARE inside this helper only return from the helper on failure, so the calling
  // test carries on and fails at its own later checks.
  void register_(const QString& email) {
    // signUp yields nothing while the address is unconfirmed; a result here would mean sign-up
    // signed the user in directly.
    QVERIFY(!runTask(client->signUp(email, kPassword)));
    const QString c = code(email);
    // One-time codes are six characters long.
    QCOMPARE(c.size(), 6);
    runTask(client->verifyOtp("signup", email, c));
    QVERIFY(client->currentSession());
    events.clear();
  }
};

}  // namespace

class TestBackendLive : public QObject {
  Q_OBJECT

 private slots:
  void registerConfirmSignInAndOut() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    const QString email = "ann@example.com";
    QVERIFY(!runTask(rig.client->signUp(email, kPassword)));
    QVERIFY(!rig.client->currentSession());

    try {
      runTask(rig.client->signInWithPassword(email, kPassword));
      QFAIL("an unconfirmed account must not sign in");
    } catch (const AuthError& e) {
      QCOMPARE(e.code(), QString("email_not_confirmed"));
    }
    try {
      // A wrong code is reported as otp_expired with status 403, the same as an expired one, not
      // as a separate error.
      runTask(rig.client->verifyOtp("signup", email, "000000"));
      QFAIL("a wrong code must fail");
    } catch (const AuthError& e) {
      QCOMPARE(e.code(), QString("otp_expired"));
      QCOMPARE(e.status(), 403);
    }

    const auto s = runTask(rig.client->verifyOtp("signup", email, rig.code(email)));
    QCOMPARE(rig.client->email(), email);
    QVERIFY(!rig.client->userId().isEmpty());
    QVERIFY(!s.sessionId().isEmpty());
    // The new session's expiry lies ahead of the server's clock, which is also the client's clock
    // here.
    QVERIFY(s.expiresAt > srv.clock().nowS());
    QVERIFY(rig.store->contents());
    // Exactly one SignedIn: the refused sign-in and the wrong code emitted no events.
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedIn});

    runTask(rig.client->signOut());
    QVERIFY(!rig.client->currentSession());
    QVERIFY(!rig.store->contents());
    // The signed-out session's refresh token is dead on the server too.
    const auto reuse =
        srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                 corvane::backend::json{{"refresh_token", s.refreshToken.toStdString()}});
    // Called straight on the server, bypassing the client, with the old refresh token; 400 shows
    // that sign-out revoked it server-side and did not only forget it locally.
    QCOMPARE(reuse.status, 400);

    try {
      runTask(rig.client->signInWithPassword(email, "wrong password"));
      QFAIL("a wrong password must fail");
    } catch (const AuthError& e) {
      QCOMPARE(e.code(), QString("invalid_credentials"));
      // Both the server's error code and its message text reach the AuthError.
      QCOMPARE(e.message(), QString("Invalid login credentials"));
    }
    runTask(rig.client->signInWithPassword(email, kPassword));
    // Failed attempts add nothing; only the sign-out and the final sign-in extend the list.
    QCOMPARE(rig.events,
             (QList<AuthEvent>{AuthEvent::SignedIn, AuthEvent::SignedOut, AuthEvent::SignedIn}));
  }

  void refreshRotatesTheTokens() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("bob@example.com");
    const auto before = *rig.client->currentSession();
    // A refresh issues a new refresh token but keeps the session id, which is read from the access
    // token.
    const auto after = runTask(rig.client->refreshSession());
    QVERIFY(after.refreshToken != before.refreshToken);
    QCOMPARE(after.sessionId(), before.sessionId());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
    // The store holds the serialized session, so it must contain the new refresh token and no
    // longer the old one.
    QVERIFY(rig.store->contents()->contains(after.refreshToken.toUtf8()));
    QVERIFY(!rig.store->contents()->contains(before.refreshToken.toUtf8()));
    // The new token works for data.
    QVERIFY(runTask(rig.client->selectMaybeOne(
        "profiles", Query().select("id").eq("id", rig.client->userId()))));
  }

  void anExpiredTokenIsRefreshedBeforeTheCall() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("cy@example.com");
    const QString old = rig.client->currentSession()->accessToken;
    // Moves the shared clock past the access token's expiry, so the client finds the token stale
    // before it sends the next request.
    srv.clock().advanceS(3700);
    const auto rows = runTask(rig.client->select("categories", Query().select("id")));
    QVERIFY(!rows.isEmpty());
    QVERIFY(rig.client->currentSession()->accessToken != old);
    // A single TokenRefreshed: the refresh happened before the select, and the select succeeded
    // without a second round.
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
  }

  // The client's clock says the token is fine, the service says it expired: the 401 path.
  void aRefusedTokenIsRefreshedAndTheCallRepeated() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("di@example.com");
    ::backend::ClientOptions trusting;
    // The client's clock is pinned at this moment, so it keeps judging the token fresh; setOptions
    // replaces the options that made it follow the server's clock.
    const qint64 frozen = srv.clock().nowS();
    trusting.now = [frozen] { return frozen; };
    rig.client->setOptions(trusting);
    // Only the server's clock moves, so the server rejects the token with 401 and the client must
    // refresh and resend the select.
    srv.clock().advanceS(3700);
    const auto profile = runTask(rig.client->selectMaybeOne(
        "profiles", Query().select("id, display_name").eq("id", rig.client->userId())));
    QVERIFY(profile);
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::TokenRefreshed});
  }

  void aRevokedSessionSignsOutOnRefresh() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("eve@example.com");
    // Signed out elsewhere (the same session's tokens revoked on the server).
    const auto out = srv.call("POST", "/auth/v1/logout?scope=local", std::nullopt,
                              rig.client->currentSession()->accessToken.toStdString());
    QCOMPARE(out.status, 204);
    // The failed refresh is fatal: the client drops its session, empties the store and reports
    // SignedOut, as the next three checks show.
    QVERIFY_THROWS_EXCEPTION(AuthError, runTask(rig.client->refreshSession()));
    QVERIFY(!rig.client->currentSession());
    QVERIFY(!rig.store->contents());
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::SignedOut});
  }

  void theStoredSessionIsRestoredAtStart() {
    cbt::TestServer srv;
    QByteArray stored;
    QString userId;
    {
      LiveRig first(srv);
      first.register_("fay@example.com");
      stored = *first.store->contents();
      userId = first.client->userId();
    }
    LiveRig second(srv, stored);
    // initialize loads the seeded store and restores the session from it without a new sign-in.
    runTask(second.client->initialize());
    QVERIFY(second.client->currentSession());
    QCOMPARE(second.client->userId(), userId);
    const auto row =
        runTask(second.client->selectMaybeOne("profiles", Query().select("id").eq("id", userId)));
    QVERIFY(row);
    // QTRY_COMPARE polls while running the event loop, allowing for events that arrive after
    // initialize's task has finished; InitialSession comes before SignedIn.
    QTRY_COMPARE(second.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn}));
  }

  void passwordRecovery() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    const QString email = "gus@example.com";
    rig.register_(email);
    runTask(rig.client->signOut());
    rig.events.clear();
    srv.clock().advanceS(61);  // past the per-address e-mail spacing

    runTask(rig.client->resetPasswordForEmail(email));
    // Verifying a recovery code signs the user in, reported as PasswordRecovery rather than
    // SignedIn.
    runTask(rig.client->verifyOtp("recovery", email, rig.code(email)));
    QCOMPARE(rig.events, QList<AuthEvent>{AuthEvent::PasswordRecovery});
    const QString newPassword = "a brand new password";
    runTask(rig.client->updatePassword(newPassword));
    // last(), because the earlier PasswordRecovery event is still in the list.
    QCOMPARE(rig.events.last(), AuthEvent::UserUpdated);
    runTask(rig.client->signOut());
    // The old password must now be refused.
    QVERIFY_THROWS_EXCEPTION(AuthError, runTask(rig.client->signInWithPassword(email, kPassword)));
    runTask(rig.client->signInWithPassword(email, newPassword));
    QVERIFY(rig.client->currentSession());
  }

  void everyTableOperation() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("hal@example.com");
    const QString uid = rig.client->userId();

    // order("sort", false, true) means descending with nulls last, as the query-string test shows
    // for the same call.
    const auto cats = runTask(rig.client->select(
        "categories", Query().select("id, name, sort").order("sort", false, true)));
    // The server starts with three categories; index 2 is the one without a sort value.
    QCOMPARE(cats.size(), 3);
    QCOMPARE(cats.at(0)["id"].toString(), QString("cat-a"));  // highest sort first
    QVERIFY(cats.at(2)["sort"].isNull());                     // no sort value last
    const auto subs = runTask(rig.client->select(
        "subcategories",
        Query().select("id, category_id, name, sort, subjects").order("sort", false, true)));
    QCOMPARE(subs.at(0)["id"].toString(), QString("sub-a2"));
    QVERIFY(subs.at(0)["subjects"].isArray());

    runTask(rig.client->update("profiles",
                               QJsonObject{{"display_name", "Hal"}, {"training_grade", "CT1"}},
                               Query().eq("id", uid)));
    const auto profile = runTask(rig.client->selectMaybeOne(
        "profiles", Query().select("display_name, training_grade, onboarded_at").eq("id", uid)));
    QCOMPARE(profile->value("display_name").toString(), QString("Hal"));
    QCOMPARE(profile->value("training_grade").toString(), QString("CT1"));

    runTask(rig.client->upsert("bookmarks", QJsonObject{{"user_id", uid}, {"question_id", "q1"}},
                               "user_id,question_id"));
    runTask(rig.client->upsert("bookmarks", QJsonObject{{"user_id", uid}, {"question_id", "q1"}},
                               "user_id,question_id"));  // merging the same row again is fine
    runTask(rig.client->upsert("bookmarks", QJsonObject{{"user_id", uid}, {"question_id", "q2"}},
                               "user_id,question_id"));
    QCOMPARE(runTask(rig.client->select("bookmarks", Query().select("question_id"))).size(), 2);
    runTask(rig.client->remove("bookmarks", Query().eq("question_id", "q1")));
    const auto marks = runTask(rig.client->select("bookmarks", Query().select("question_id")));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.at(0)["question_id"].toString(), QString("q2"));

    // Mixes characters that need JSON escaping and URL encoding, including a non-ASCII dash, to
    // check that the body comes back exactly as sent.
    const QString text = "Remember: C5–C6 & \"Erb\" + 100% sure";
    runTask(rig.client->upsert("notes",
                               QJsonObject{{"user_id", uid},
                                           {"question_id", "q3"},
                                           {"body", text},
                                           {"updated_at", "2026-12-15T10:00:00.000Z"}},
                               "user_id,question_id"));
    const auto note = runTask(
        rig.client->selectMaybeOne("notes", Query().select("body").eq("question_id", "q3")));
    QCOMPARE(note->value("body").toString(), text);
    runTask(rig.client->remove("notes", Query().eq("question_id", "q3")));
    // selectMaybeOne gives an empty result once the row is gone, not an error.
    QVERIFY(!runTask(
        rig.client->selectMaybeOne("notes", Query().select("body").eq("question_id", "q3"))));

    // A plain insert with no conflict columns; the empty detail must be accepted.
    runTask(rig.client->insert(
        "question_reports",
        QJsonObject{{"user_id", uid}, {"question_id", "q4"}, {"reason", "Typo"}, {"detail", ""}}));
    runTask(rig.client->upsert(
        "user_goals",
        QJsonObject{{"user_id", uid}, {"daily_questions", 30}, {"exam_date", "2027-05-01"}},
        "user_id"));
    // Same user_id, so this merges into the row written just before instead of adding a second
    // one.
    runTask(rig.client->upsert("user_goals", QJsonObject{{"user_id", uid}, {"daily_questions", 40}},
                               "user_id"));

    // A function that returns nothing comes back as a JSON null.
    QVERIFY(
        runTask(rig.client->rpc("flag_question", QJsonObject{{"p_question", "q5"}, {"p_on", true}}))
            .isNull());
    // isTrue builds the flagged=is.true filter, so only flagged questions are listed.
    const auto flagged = runTask(
        rig.client->select("revision_schedule", Query().select("question_id").isTrue("flagged")));
    QCOMPARE(flagged.size(), 1);
    QCOMPARE(flagged.at(0)["question_id"].toString(), QString("q5"));
    runTask(rig.client->rpc("flag_question", QJsonObject{{"p_question", "q5"}, {"p_on", false}}));
    QVERIFY(runTask(rig.client->select("revision_schedule",
                                       Query().select("question_id").isTrue("flagged")))
                .isEmpty());

    // Called without arguments; it only has to return a JSON object.
    QVERIFY(runTask(rig.client->rpc("my_analytics")).isObject());
  }

  void rowRulesAndErrors() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    rig.register_("ida@example.com");
    try {
      // The request tries to write a bookmark owned by a different user id than the signed-in one.
      runTask(rig.client->upsert("bookmarks",
                                 QJsonObject{{"user_id", "someone-else"}, {"question_id", "q1"}},
                                 "user_id,question_id"));
      QFAIL("a row naming another user must be refused");
    } catch (const DataError& e) {
      // Data errors carry the HTTP status and the server's error code as a string, as the next two
      // blocks also check.
      QCOMPARE(e.status(), 403);
      QCOMPARE(e.code(), QString("42501"));
    }
    try {
      runTask(rig.client->select("no_such_table", Query().select("id")));
      QFAIL("an unknown table must fail");
    } catch (const DataError& e) {
      QCOMPARE(e.status(), 404);
      QCOMPARE(e.code(), QString("PGRST205"));
    }
    try {
      runTask(rig.client->rpc("no_such_function"));
      QFAIL("an unknown function must fail");
    } catch (const DataError& e) {
      // Only the code is checked for an unknown function; its status is left open.
      QCOMPARE(e.code(), QString("PGRST202"));
    }
  }

  void callsGoOnAfterTheServerClosedIdleConnections() {
    // The server closes a keep-alive connection after keep_alive_s idle seconds; the client's
    // next calls (a function call and a table read) open new ones without an error.
    cbt::TestServer srv(
        {.tweak = [](corvane::backend::Settings& s) { s.raw["keep_alive_s"] = "1"; }});
    LiveRig rig(srv);
    rig.register_("idle@example.com");
    // Two rounds, so the second round's calls go out after the server has dropped the connections
    // the first round used.
    for (int round = 0; round < 2; ++round) {
      const QJsonValue opened =
          runTask(rig.client->invoke("qbank", QJsonObject{{"action", "session"}}));
      QVERIFY(opened["key"].isString());
      QVERIFY(runTask(rig.client->selectMaybeOne(
          "profiles", Query().select("id").eq("id", rig.client->userId()))));
      QTest::qWait(1600);  // past the server's idle limit
    }
  }

  void functions() {
    cbt::TestServer srv;
    LiveRig rig(srv);
    try {
      // Run before register_, so the client has no session; the function still answers, with 401
      // and a JSON error body.
      runTask(rig.client->invoke("qbank", QJsonObject{{"action", "session"}}));
      QFAIL("signed out, the question bank refuses");
    } catch (const FunctionError& e) {
      QCOMPARE(e.status(), 401);
      QCOMPARE(e.body()["error"].toString(), QString("not_authenticated"));
    }
    rig.register_("jo@example.com");
    const QJsonValue opened =
        runTask(rig.client->invoke("qbank", QJsonObject{{"action", "session"}}));
    // The session key is base64 text that decodes to 32 bytes.
    QCOMPARE(QByteArray::fromBase64(opened["key"].toString().toLatin1()).size(), 32);
    QVERIFY(opened["config"]["mock_formats"].isArray());
    try {
      // A confirmation value the function does not accept must give 400 bad_request.
      runTask(rig.client->invoke("delete-account", QJsonObject{{"confirm", "yes"}}));
      QFAIL("a wrong confirmation must fail");
    } catch (const FunctionError& e) {
      QCOMPARE(e.status(), 400);
      QCOMPARE(e.body()["error"].toString(), QString("bad_request"));
    }
  }
};

// A QCoreApplication without GUI provides the event loop that the client's network calls and
// coroutines run on.
QTEST_GUILESS_MAIN(TestBackendLive)
#include "tst_backend_live.moc"
