// The gate's routing over a scripted backend: which screen shows, and that it starts exactly
// one openSession however often it rebuilds.
#include <QSignalSpy>
#include <QTest>

#include "data/app_state.h"
#include "deep_link.h"
#include "scripted_port.h"
#include "shell/gate_controller.h"
#include "shell/router.h"

namespace {

struct Fixture {
  ScriptedPort port;
  FakeQbank qbank;
  AppState state{port};
  QHash<QString, QJsonValue> tables;
  bool sessionFails = false;

  explicit Fixture(bool signedIn = true, bool onboarded = true) {
    port.session = signedIn;
    tables["selectMaybeOne profiles"] =
        onboarded ? QJsonValue(QJsonObject{{"onboarded_at", "2026-12-01T00:00:00Z"}})
                  : QJsonValue();
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (c.kind == "invoke") {
        if (sessionFails && c.action() == "session") throw backend::ConnectionError("down");
        return qbank.handle(c.body);
      }
      if (c.kind == "select" || c.kind == "selectMaybeOne")
        return tables.value(c.kind + " " + c.name);
      if (c.name == "my_analytics") return QJsonObject{};
      return QJsonValue();
    };
  }
  int sessionCalls() const {
    int n = 0;
    for (const PortCall& c : port.calls) n += c.action() == "session";
    return n;
  }
};

// The program's reading of the stored sign-in, as the gate is handed it.
QCoro::Task<void> readStore(ScriptedPort* port, QString store, int* reads) {
  ++*reads;
  co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  if (store == QLatin1String("broken")) throw backend::ConnectionError(QStringLiteral("no store"));
  if (store == QLatin1String("session")) port->signIn();
}

}  // namespace

class TestGate : public QObject {
  Q_OBJECT

 private slots:
  void noSessionShowsSignIn() {
    Fixture f(false);
    GateController gate(&f.state);
    QCOMPARE(gate.route(), QString("signIn"));
    QTest::qWait(20);
    QVERIFY(f.port.calls.isEmpty());
    QVERIFY(!gate.scheduled());
  }

  void storedSessionGoesThroughSplashToHome() {
    Fixture f;
    GateController gate(&f.state);
    QCOMPARE(gate.route(), QString("splash"));  // never sign-in
    QVERIFY(gate.scheduled());
    QVERIFY(f.port.calls.isEmpty());  // openSession waits for the frame to be drawn
    QTRY_COMPARE(gate.route(), QString("home"));
    QVERIFY(!gate.scheduled());
  }

  // The stored sign-in is read once, after the first build has shown the splash screen.
  void storedSignInIsReadAfterTheFirstBuild_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("route");
    QTest::addRow("a stored sign-in") << "session"
                                      << "home";
    QTest::addRow("none stored") << "none"
                                 << "signIn";
    QTest::addRow("store unreadable") << "broken"
                                      << "signIn";
  }
  void storedSignInIsReadAfterTheFirstBuild() {
    QFETCH(QString, store);
    QFETCH(QString, route);
    Fixture f(false);
    int reads = 0;
    GateController::restoreAfterFirstFrame(
        [&f, store, &reads] { return readStore(&f.port, store, &reads); });
    GateController gate(&f.state);
    QCOMPARE(gate.route(), QString("splash"));
    QCOMPARE(reads, 0);  // not during the build
    for (int i = 0; i < 3; ++i) gate.evaluate();
    QTRY_COMPARE(gate.route(), route);
    QCOMPARE(reads, 1);
    // Read once per program: a later gate goes straight to its screen.
    GateController later(&f.state);
    QCOMPARE(later.route(), route);
    QCOMPARE(reads, 1);
  }

  void notOnboardedGoesToOnboarding() {
    Fixture f(true, false);
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("onboarding"));
  }

  void oneOpenSessionHoweverOftenItRebuilds() {
    Fixture f;
    f.port.delayMs = 30;
    GateController gate(&f.state);
    for (int i = 0; i < 5; ++i) {
      gate.evaluate();
      emit f.state.changed();
      f.port.emitAuth(backend::AuthEvent::TokenRefreshed);
      QTest::qWait(5);
    }
    QTRY_COMPARE(gate.route(), QString("home"));
    QCOMPARE(f.sessionCalls(), 1);
  }

  void recoveryWinsOverAnOpenSession() {
    Fixture f;
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("home"));
    f.port.emitAuth(backend::AuthEvent::PasswordRecovery);
    QCOMPARE(gate.route(), QString("newPassword"));
    f.state.endRecovery();
    QCOMPARE(gate.route(), QString("home"));
  }

  void failureShowsTheErrorPageUntilARetryEnds() {
    Fixture f;
    f.sessionFails = true;
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("error"));
    QCOMPARE(gate.errorMessage(), QString("No connection. CORVANE needs the internet: questions "
                                          "are never stored on this device."));
    QTest::qWait(20);
    QCOMPARE(f.sessionCalls(), 1);  // no retry by itself

    f.sessionFails = false;
    f.port.delayMs = 20;
    gate.retry();
    QCOMPARE(gate.route(), QString("error"));  // the page stays while the attempt runs
    QVERIFY(!gate.errorMessage().isEmpty());
    QTRY_COMPARE(gate.route(), QString("home"));
    QCOMPARE(gate.errorMessage(), QString());
    QTest::qWait(50);
    QCOMPARE(f.sessionCalls(), 2);  // the retry's own notifications start no second attempt
    QVERIFY(!gate.scheduled());
  }

  void signOutOnTheErrorPage() {
    Fixture f;
    f.sessionFails = true;
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("error"));
    gate.signOut();
    QTRY_COMPARE(gate.route(), QString("signIn"));
    QCOMPARE(f.port.signOuts, 1);
    QVERIFY(!f.state.hasError());

    // Signing in again opens a new session behind the splash screen, not the old error.
    f.sessionFails = false;
    f.port.session = true;
    f.port.emitAuth(backend::AuthEvent::SignedIn);
    QCOMPARE(gate.route(), QString("splash"));
    QTRY_COMPARE(gate.route(), QString("home"));
    QCOMPARE(f.sessionCalls(), 2);
  }

  // A sign-in link means nothing to a signed-in user: one pending when the page saying the
  // session could not open shows, or arriving while it shows, is dropped (kept, it opened
  // "Reset your password" after "Sign out"). Signed out, a link waits for the sign-in page.
  void signInLinksOnTheErrorPageAreDropped() {
    auto* links = deep_link::DeepLinks::instance();
    links->take();
    const QString link = QStringLiteral("corvane://recovery?email=ann%40example.com");
    Fixture f;
    f.sessionFails = true;
    QVERIFY(links->deliver(link));
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("error"));
    QVERIFY(!links->hasPending());
    QVERIFY(links->deliver(link));
    QVERIFY(!links->hasPending());

    gate.signOut();
    QTRY_COMPARE(gate.route(), QString("signIn"));
    QVERIFY(links->deliver(link));
    QVERIFY(links->hasPending());
    QCOMPARE(links->take().size(), 1);
  }

  void destinationsByRoute() {
    Fixture f;
    GateController gate(&f.state, Router::instance());
    QVERIFY(!gate.hasScreen());  // the splash screen is the gate's own
    QTRY_COMPARE(gate.route(), QString("home"));
    QVERIFY(gate.hasScreen());
    QCOMPARE(gate.destination(), Router::Home);
    QCOMPARE(gate.screenUrl(), Router::instance()->pageUrl(Router::Home));
    f.port.emitAuth(backend::AuthEvent::PasswordRecovery);
    QCOMPARE(gate.destination(), Router::NewPassword);
    QVERIFY(gate.screenUrl().toString().endsWith("NewPasswordScreen.qml"));
    f.state.endRecovery();
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    QCOMPARE(gate.destination(), Router::SignIn);
    QVERIFY(gate.screenUrl().toString().endsWith("SignInScreen.qml"));
  }

  // Sign-out from three pages deep: the pages close and only the sign-in screen is left.
  void signOutFromDeepLeavesOnlySignIn() {
    Router* router = Router::instance();
    router->resetForTest();
    Fixture f;
    GateController gate(&f.state, router);
    QTRY_COMPARE(gate.route(), QString("home"));
    QList<QVariant> results;
    for (Router::Destination d : {Router::Settings, Router::Profile, Router::Help})
      router->push(d, {}, [&results](const QVariant& r) { results << r; });
    QCOMPARE(router->depth(), 3);
    syncSignOut(f.state);
    QCOMPARE(gate.route(), QString("signIn"));
    QCOMPARE(router->depth(), 0);
    QCOMPARE(results.size(), 3);  // every caller heard its page close
  }

  // A load started by one sign-in never lands in the next one's state.
  void lateResultsOfAnEndedSignInAreDropped() {
    Fixture f;
    f.port.delayMs = 60;
    f.tables["selectMaybeOne profiles"] =
        QJsonObject{{"display_name", "Ann Old"}, {"onboarded_at", "2026-12-01T00:00:00Z"}};
    GateController gate(&f.state);
    QCOMPARE(gate.route(), QString("splash"));
    // Sign out while the first openSession is still waiting for the service.
    QTRY_VERIFY(!f.port.calls.isEmpty());
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    QCOMPARE(gate.route(), QString("signIn"));
    // Someone else signs in before the old replies arrive.
    f.tables["selectMaybeOne profiles"] =
        QJsonObject{{"display_name", "Ben New"}, {"onboarded_at", "2026-12-01T00:00:00Z"}};
    f.port.session = true;
    f.port.emitAuth(backend::AuthEvent::SignedIn);
    QTRY_COMPARE_WITH_TIMEOUT(gate.route(), QString("home"), 5000);
    QCOMPARE(f.state.profile().display_name, QString("Ben New"));
    QTest::qWait(300);  // whatever the first attempt still had in flight has arrived by now
    QCOMPARE(f.state.profile().display_name, QString("Ben New"));
    QVERIFY(f.state.opened());
  }

  void refreshOfAnEndedSignInIsDropped() {
    Fixture f;
    GateController gate(&f.state);
    QTRY_COMPARE(gate.route(), QString("home"));
    f.port.delayMs = 50;
    QSignalSpy notes(&f.state, &AppState::changed);
    auto refresh = f.state.refresh();
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    QTest::qWait(200);
    QVERIFY(!f.state.hasAnalytics());  // the signed-out state stays empty
    QCOMPARE(notes.size(), 1);         // only the sign-out's own notification
  }

 private:
  static void syncSignOut(AppState& state) {
    bool done = false;
    auto run = [&state, &done]() -> QCoro::Task<void> {
      co_await state.signOut();
      done = true;
    };
    auto task = run();
    QTRY_VERIFY(done);
  }
};

QTEST_MAIN(TestGate)
#include "tst_gate.moc"
