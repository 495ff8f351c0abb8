// Values of the backend client that need no server: sessions, tokens, query strings, stores.
#include <backend_client/backend_client.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

#include "test_support.h"

using backend::Query;
using backend::Session;

// The keychain store over a scripted OS store: what it holds, and whether reading it fails as
// a locked keyring does.
class ScriptedKeychain : public backend::KeychainSessionStore {
 public:
  // Empty means the scripted OS store holds nothing for this account.
  std::optional<QString> entry;
  // Makes only reads fail; writes and removes still succeed, so clear can still reach the OS entry
  // in the locked case.
  bool readFails = false;

 protected:
  // The three outcomes load has to handle: unavailable with a reason, nothing stored, or the
  // stored text.
  QCoro::Task<OsResult> osRead() override {
    if (readFails) co_return OsResult{OsOutcome::Unavailable, QStringLiteral("locked")};
    if (!entry) co_return OsResult{OsOutcome::NotFound, {}};
    co_return OsResult{OsOutcome::Done, *entry};
  }
  QCoro::Task<OsResult> osWrite(QString text) override {
    entry = std::move(text);
    co_return OsResult{OsOutcome::Done, {}};
  }
  QCoro::Task<OsResult> osRemove() override {
    entry.reset();
    co_return OsResult{OsOutcome::Done, {}};
  }
};

class TestBackendValues : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a reply, whether it makes a session, and the expected expiry, user id and
  // e-mail; sessionFromJson parses every reply with now at 1700000000.
  void sessionFromJson_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("expiresAt");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("email");

    // Token whose payload carries a user id, a session id and an expiry, for rows whose reply
    // lacks those fields.
    const QString token = fakeJwt("u-from-token", "s-1", 1700000777);
    const QByteArray t = token.toLatin1();
    // Both fields are present and expires_at is used as is; expires_in is ignored.
    QTest::addRow("expires_at wins over expires_in")
        << QByteArray(
               R"({"access_token":")" + t +
               R"(","refresh_token":"r","token_type":"bearer",)"
               R"("expires_in":3600,"expires_at":1700000100,"user":{"id":"u1","email":"a@b.c"}})")
        << true << qint64(1700000100) << "u1"
        << "a@b.c";
    // The expiry is now plus expires_in: 1700000000 + 3600 = 1700003600.
    QTest::addRow("expires_in counts from now when expires_at is missing")
        << QByteArray(R"({"access_token":")" + t +
                      R"(","refresh_token":"r","expires_in":3600,)"
                      R"("user":{"id":"u1"}})")
        << true << qint64(1700000000 + 3600) << "u1"
        << "";
    // With neither field, the expiry falls back to the one inside the access token, 1700000777.
    QTest::addRow("neither: the token's own expiry")
        << QByteArray(R"({"access_token":")" + t + R"(","refresh_token":"r","user":{"id":"u1"}})")
        << true << qint64(1700000777) << "u1"
        << "";
    // Without a user object, the user id is read from the token's payload.
    QTest::addRow("no user object: id from the token")
        << QByteArray(R"({"access_token":")" + t + R"(","refresh_token":"r","expires_at":5})")
        << true << qint64(5) << "u-from-token"
        << "";
    // Both tokens are required; either one missing gives no session.
    QTest::addRow("no refresh token")
        << QByteArray(R"({"access_token":"x","expires_at":5})") << false << qint64(0) << ""
        << "";
    QTest::addRow("no access token")
        << QByteArray(R"({"refresh_token":"x","expires_at":5})") << false << qint64(0) << ""
        << "";
    // A user reply has no tokens at all, so it must not be taken for a session.
    QTest::addRow("a user reply is not a session")
        << QByteArray(R"({"id":"u1","email":"a@b.c","identities":[]})") << false << qint64(0) << ""
        << "";
  }

  void sessionFromJson() {
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    const auto s = Session::fromJson(QJsonDocument::fromJson(json).object(), 1700000000);
    QCOMPARE(s.has_value(), valid);
    // Invalid rows carry placeholder values, so their checks stop here.
    if (!valid) return;
    QFETCH(qint64, expiresAt);
    QFETCH(QString, userId);
    QFETCH(QString, email);
    QCOMPARE(s->expiresAt, expiresAt);
    QCOMPARE(s->user.id, userId);
    QCOMPARE(s->user.email, email);
  }

  void sessionRoundTripsThroughItsStoredForm() {
    Session s;
    s.accessToken = fakeJwt("u1", "sess-42", 1800000000);
    s.refreshToken = "refresh-1";
    s.tokenType = "bearer";
    s.expiresAt = 1800000000;
    s.user = backend::User::fromJson(
        QJsonObject{{"id", "u1"}, {"email", "x@y.z"}, {"user_metadata", QJsonObject{}}});
    const QByteArray stored = QJsonDocument(s.toJson()).toJson();
    // now is 0, yet the expiry must come back unchanged from the stored form.
    const auto back = Session::fromJson(QJsonDocument::fromJson(stored).object(), 0);
    QVERIFY(back);
    QCOMPARE(back->accessToken, s.accessToken);
    QCOMPARE(back->refreshToken, s.refreshToken);
    QCOMPARE(back->expiresAt, s.expiresAt);
    QCOMPARE(back->user.email, QString("x@y.z"));
    QCOMPARE(back->user.raw, s.user.raw);
    // The session id is not a stored field; it is read again from the access token's payload.
    QCOMPARE(back->sessionId(), QString("sess-42"));
  }

  // Tokens that are not three parts or have an unreadable payload give an empty session id instead
  // of an error.
  void sessionIdOfUnreadableTokens_data() {
    QTest::addColumn<QString>("token");
    QTest::addRow("opaque") << "not-a-jwt";
    QTest::addRow("two parts") << "a.b";
    QTest::addRow("payload not base64") << "a.!!!.c";
    QTest::addRow("payload not JSON") << "a.bm90IGpzb24.c";
    QTest::addRow("empty") << "";
  }

  void sessionIdOfUnreadableTokens() {
    QFETCH(QString, token);
    Session s;
    s.accessToken = token;
    QCOMPARE(s.sessionId(), QString());
  }

  void queryString_data() {
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // Each row builds its query string while the data table is filled in.
    QTest::addRow("columns, spaces dropped")
        << Query().select("id, name, sort").toQueryString() << "select=id,name,sort";
    QTest::addRow("order descending, nulls last")
        << Query().select("id").order("sort", false, true).toQueryString()
        << "select=id&order=sort.desc.nullslast";
    QTest::addRow("order ascending") << Query().order("sort").toQueryString() << "order=sort.asc";
    // The whole value is percent-encoded, including &, =, +, / and the UTF-8 bytes of é; only the
    // eq. prefix stays raw.
    QTest::addRow("eq text is encoded whole")
        << Query().eq("question_id", "a&b=c +d/é").toQueryString()
        << "question_id=eq.a%26b%3Dc%20%2Bd%2F%C3%A9";
    QTest::addRow("eq on a boolean")
        << Query().eq("flagged", true).toQueryString() << "flagged=eq.true";
    QTest::addRow("eq on a whole number") << Query().eq("sort", 3).toQueryString() << "sort=eq.3";
    // A null value turns eq into is.null instead of comparing with a literal.
    QTest::addRow("eq null means is.null")
        << Query().eq("x", QJsonValue()).toQueryString() << "x=is.null";
    // Filters are joined with & in the order they were added.
    QTest::addRow("is filters, ANDed in order")
        << Query().isTrue("a").isFalse("b").isNull("c").toQueryString()
        << "a=is.true&b=is.false&c=is.null";
    QTest::addRow("everything")
        << Query().select("question_id").isTrue("flagged").order("question_id").toQueryString()
        << "select=question_id&flagged=is.true&order=question_id.asc";
    // An empty query gives an empty string, with no separator at all.
    QTest::addRow("empty") << Query().toQueryString() << "";
  }

  void queryString() {
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
  }

  void filtersAreCounted() {
    // select and order do not count as filters; a single eq does.
    QVERIFY(!Query().select("a").order("b").hasFilters());
    QVERIFY(Query().eq("id", "1").hasFilters());
  }

  // Qt runs initTestCase before every other test; test mode points QStandardPaths at test folders,
  // so the file scan below never reads the user's real files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void memoryStoreKeepsWhatWasSaved() {
    backend::MemorySessionStore store(QByteArray("first"));
    // load gives back the seed, save replaces it, and clear leaves nothing to load.
    QCOMPARE(runTask(store.load()), std::optional<QByteArray>("first"));
    runTask(store.save("second"));
    QCOMPARE(store.contents(), std::optional<QByteArray>("second"));
    runTask(store.clear());
    QCOMPARE(runTask(store.load()), std::nullopt);
  }

  // Without a secret service (as on a bare test machine) the keychain store must still keep the
  // session for the run, in memory, and say so once.
  void keychainStoreKeepsTheSessionForTheRun() {
    // The account name includes the process id, so parallel runs never share an entry.
    backend::KeychainSessionStore store(
        QStringLiteral("CORVANE-test"),
        QStringLiteral("session-%1").arg(QCoreApplication::applicationPid()));
    const QByteArray secret = "refresh-token-that-must-not-reach-a-file";
    runTask(store.save(secret));
    QCOMPARE(runTask(store.load()), std::optional<QByteArray>(secret));
    // Whether the OS store took it or memory did, no settings or data file holds it.
    for (auto where : {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
                       QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation}) {
      // Searches every file, recursively, under each writable location for the secret's bytes.
      QDirIterator it(QStandardPaths::writableLocation(where), QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile f(it.next());
        // Skips files over 1 << 20 = 1048576 bytes, and files it cannot open.
        if (f.size() > 1 << 20 || !f.open(QIODevice::ReadOnly)) continue;
        QVERIFY2(!f.readAll().contains(secret), qPrintable(f.fileName()));
      }
    }
    // Whether the OS store or memory held the secret, clear must leave nothing to load.
    runTask(store.clear());
    QCOMPARE(runTask(store.load()), std::nullopt);
  }

  // A sign-out removes the sign-in the OS store holds, also in a run that keeps its own in
  // memory because reading the store failed (a locked keyring): left there, the earlier run's
  // sign-in would sign the next user in at the next start.
  void signOutRemovesTheStoredSignIn_data() {
    QTest::addColumn<bool>("readFails");
    QTest::addRow("store readable") << false;
    QTest::addRow("store unreadable this run") << true;
  }
  void signOutRemovesTheStoredSignIn() {
    QFETCH(bool, readFails);
    ScriptedKeychain store;
    // The entry left in the OS store by an earlier run.
    store.entry = QStringLiteral("earlier run's session");
    store.readFails = readFails;
    const auto loaded = runTask(store.load());
    // A failed read switches the store to memory only, and load then yields nothing.
    QCOMPARE(store.inMemoryOnly(), readFails);
    QCOMPARE(loaded.has_value(), !readFails);
    runTask(store.save("this run's session"));
    QCOMPARE(runTask(store.load()), std::optional<QByteArray>("this run's session"));
    runTask(store.clear());
    // Checks the scripted OS entry itself, not only the store's answer from load.
    QCOMPARE(store.entry, std::nullopt);
    QCOMPARE(runTask(store.load()), std::nullopt);
  }
};

// Same GUI-less main as the live tests, giving runTask an event loop.
QTEST_GUILESS_MAIN(TestBackendValues)
#include "tst_backend_values.moc"
