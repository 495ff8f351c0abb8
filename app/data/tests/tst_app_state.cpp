// AppState against a scripted backend: opening the session, refreshing, the optimistic toggles
// and their silent undo, onboarding, and the auth events.
#include <QSignalSpy>
#include <QTest>

#include "data/app_state.h"
#include "data/sync_wait.h"
#include "scripted_port.h"

namespace {

template <typename T>
T run(QCoro::Task<T>&& task) {
  return syncWait(std::move(task));
}
void run(QCoro::Task<void>&& task) { syncWait(std::move(task)); }

QJsonObject question(const char* id) {
  return {{"id", id}, {"subcategory_id", "s1"}, {"stem", "S"}, {"question", "Q"}};
}

struct Fixture {
  ScriptedPort port;
  FakeQbank qbank;
  AppState state{port};
  QSignalSpy notifications{&state, &AppState::changed};
  QHash<QString, QJsonValue> tables;
  // "kind name" or qbank action → the failure to throw for it.
  QHash<QString, std::function<void()>> failures;

  Fixture() {
    tables["select categories"] =
        QJsonArray{QJsonObject{{"id", "c2"}, {"name", "Surgery"}, {"sort", 5}},
                   QJsonObject{{"id", "c1"}, {"name", "Anatomy"}, {"sort", 1}}};
    tables["select subcategories"] =
        QJsonArray{QJsonObject{{"id", "s1"}, {"category_id", "c1"}, {"name", "Limbs"}},
                   QJsonObject{{"id", "s2"}, {"category_id", "c2"}, {"name", "Hernia"}},
                   QJsonObject{{"id", "s3"}, {"category_id", "c1"}, {"name", "Thorax"}}};
    tables["selectMaybeOne profiles"] =
        QJsonObject{{"display_name", "Ann"}, {"onboarded_at", QJsonValue::Null}};
    tables["rpc my_analytics"] =
        QJsonObject{{"totals", QJsonObject{{"available", 10}, {"unique_attempted", 2}}}};
    tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q1"}}};
    tables["select revision_schedule"] = QJsonArray{QJsonObject{{"question_id", "q2"}}};
    port.handler = [this](const PortCall& c) -> QJsonValue {
      const QString key = c.kind == "invoke" ? c.action() : c.kind + " " + c.name;
      if (failures.contains(key)) failures[key]();
      if (c.kind == "invoke" && c.name == "qbank") return qbank.handle(c.body);
      return tables.value(key);
    };
  }
  void fail(const QString& key, std::function<void()> f) { failures[key] = std::move(f); }
};

const QString kNetwork =
    "No connection. CORVANE needs the internet: questions are never stored on this device.";
const QString kGeneric = "Something went wrong. Please try again.";

}  // namespace

class TestAppState : public QObject {
  Q_OBJECT

 private slots:
  void initialValues() {
    Fixture f;
    QVERIFY(!f.state.opened());
    QVERIFY(!f.state.hasError());
    QVERIFY(!f.state.recovering());
    QVERIFY(!f.state.analytics());
    QCOMPARE(f.state.profile(), Profile{});
    QVERIFY(f.state.bookmarks().isEmpty() && f.state.flaggedSet().isEmpty());
  }

  void openSessionLoadsEverything() {
    Fixture f;
    f.port.delayMs = 5;
    run(f.state.openSession());
    QVERIFY(f.state.opened());
    QVERIFY(!f.state.hasError());
    QCOMPARE(f.state.categories().size(), 2);
    QCOMPARE(f.state.categories()[0].id, QString("c2"));  // the service's order
    QCOMPARE(f.state.subcategories().size(), 3);
    QCOMPARE(f.state.profile().display_name, QString("Ann"));
    QCOMPARE(f.state.analytics()->available, 10);
    QCOMPARE(f.state.bookmarks(), QSet<QString>{"q1"});
    QCOMPARE(f.state.flaggedSet(), QSet<QString>{"q2"});
    QVERIFY(f.state.bank()->box());
    // One notification, with the outcome.
    QCOMPARE(f.notifications.count(), 1);
    // The session, the catalogue, the profile and the three figures were all asked at once.
    QCOMPARE(f.port.maxInFlight, 7);
  }

  void openSessionFailures_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("kind");  // 0 qbank code, 1 connection, 2 data error, 3 malformed row
    QTest::addColumn<QString>("message");
    QTest::addRow("service code")
        << "session" << 0
        << "You have reached the question limit for now. Please take a break and try again later.";
    QTest::addRow("session unreachable") << "session" << 1 << kNetwork;
    QTest::addRow("categories unreachable") << "select categories" << 1 << kNetwork;
    QTest::addRow("profile refused") << "selectMaybeOne profiles" << 2 << kGeneric;
    QTest::addRow("malformed subcategory") << "select subcategories" << 3 << kGeneric;
  }
  void openSessionFailures() {
    QFETCH(QString, where);
    QFETCH(int, kind);
    QFETCH(QString, message);
    Fixture f;
    f.fail(where, [kind] {
      if (kind == 0) throw qbankError(429, "rate_limited");
      if (kind == 1) throw backend::ConnectionError("Connection refused");
      if (kind == 2) throw backend::DataError(403, "42501", "denied");
    });
    if (kind == 3) f.tables["select subcategories"] = QJsonArray{QJsonObject{{"id", "s1"}}};
    run(f.state.openSession());  // never throws
    QVERIFY(!f.state.opened());
    QCOMPARE(f.state.errorText(), message);
    QCOMPARE(f.notifications.count(), 1);
    // None of the three catalogue loads is stored when one fails.
    QVERIFY(f.state.categories().isEmpty());
    QVERIFY(f.state.subcategories().isEmpty());
    QCOMPARE(f.state.profile(), Profile{});
  }

  void theSessionsFailureIsTheOneShownWhenSeveralFail() {
    Fixture f;
    // The catalogue fails first (the session's reply comes later), yet the session's is said.
    f.port.delayFor = [](const PortCall& c) { return c.action() == "session" ? 20 : 1; };
    f.fail("select categories", [] { throw backend::ConnectionError("Connection refused"); });
    f.fail("session", [] { throw qbankError(429, "rate_limited"); });
    run(f.state.openSession());
    QVERIFY(!f.state.opened());
    QCOMPARE(f.state.errorText(),
             QString("You have reached the question limit for now. Please take a break and try "
                     "again later."));
  }

  void retryClearsTheErrorAndPublishesTheOutcome() {
    Fixture f;
    f.fail("session", [] { throw backend::ConnectionError("down"); });
    run(f.state.openSession());
    QCOMPARE(f.state.errorText(), kNetwork);
    f.failures.clear();
    f.port.delayMs = 5;
    f.notifications.clear();
    auto task = f.state.openSession();
    QVERIFY(!f.state.hasError());          // cleared at the start...
    QCOMPARE(f.notifications.count(), 0);  // ...without a notification
    run(std::move(task));
    QVERIFY(f.state.opened());
    QVERIFY(!f.state.hasError());
  }

  void analyticsFailureDoesNotStopOpening() {
    Fixture f;
    f.fail("rpc my_analytics", [] { throw backend::ConnectionError("down"); });
    run(f.state.openSession());
    QVERIFY(f.state.opened());
    QVERIFY(!f.state.analytics());
    QVERIFY(f.state.bookmarks().isEmpty());  // refresh stored none of the three
  }

  void refreshKeepsAllOldValuesWhenOneFails() {
    Fixture f;
    run(f.state.refresh());
    QCOMPARE(f.state.analytics()->available, 10);
    f.tables["rpc my_analytics"] = QJsonObject{{"totals", QJsonObject{{"available", 99}}}};
    f.tables["select bookmarks"] = QJsonArray{};
    f.fail("select revision_schedule", [] { throw backend::DataError(500, "XX000", "boom"); });
    f.notifications.clear();
    run(f.state.refresh());
    QCOMPARE(f.notifications.count(), 1);
    QCOMPARE(f.state.analytics()->available, 10);
    QCOMPARE(f.state.bookmarks(), QSet<QString>{"q1"});
    QCOMPARE(f.state.flaggedSet(), QSet<QString>{"q2"});
  }

  void toggles_data() {
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("startsOn");
    QTest::addColumn<bool>("offline");
    QTest::addRow("bookmark on") << false << false << false;
    QTest::addRow("bookmark off") << false << true << false;
    QTest::addRow("bookmark on offline") << false << false << true;
    QTest::addRow("bookmark off offline") << false << true << true;
    QTest::addRow("flag on") << true << false << false;
    QTest::addRow("flag on offline") << true << false << true;
    QTest::addRow("flag off offline") << true << true << true;
  }
  void toggles() {
    QFETCH(bool, flag);
    QFETCH(bool, startsOn);
    QFETCH(bool, offline);
    Fixture f;
    if (startsOn) {
      f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q9"}}};
      f.tables["select revision_schedule"] = QJsonArray{QJsonObject{{"question_id", "q9"}}};
    }
    run(f.state.refresh());
    if (offline) {
      auto down = [] { throw backend::ConnectionError("offline"); };
      f.fail("upsert bookmarks", down);
      f.fail("remove bookmarks", down);
      f.fail("rpc flag_question", down);
    }
    auto contains = [&] { return flag ? f.state.isFlagged("q9") : f.state.isBookmarked("q9"); };
    QCOMPARE(contains(), startsOn);
    f.port.delayMs = 5;
    f.notifications.clear();
    auto task = flag ? f.state.toggleFlag("q9") : f.state.toggleBookmark("q9");
    // The change shows at once, before the service answers.
    QCOMPARE(contains(), !startsOn);
    QCOMPARE(f.notifications.count(), 1);
    run(std::move(task));  // completes normally even when the call failed
    QCOMPARE(contains(), offline ? startsOn : !startsOn);
    QCOMPARE(f.notifications.count(), offline ? 2 : 1);
    const PortCall call = f.port.calls.last();
    if (flag) {
      QCOMPARE(call.body, (QJsonObject{{"p_question", "q9"}, {"p_on", !startsOn}}));
    } else {
      QCOMPARE(call.kind, QString(startsOn ? "remove" : "upsert"));
    }
  }

  // A refresh that read the sets while a toggle was on its way (the service sent them without
  // it) leaves the toggle standing, whichever of the two finishes first; a toggle that then
  // fails is still undone. One that fails after a refresh begun later is the service's to say.
  void togglesOutliveARefreshReadBeforeThem_data() {
    QTest::addColumn<int>("toggleMs");
    QTest::addColumn<int>("refreshMs");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("bookmarked");
    QTest::addRow("refresh lands first") << 40 << 5 << false << true;
    QTest::addRow("toggle lands first") << 5 << 40 << false << true;
    QTest::addRow("refresh first, toggle fails") << 40 << 5 << true << false;
    QTest::addRow("toggle fails first") << 5 << 40 << true << false;
  }
  void togglesOutliveARefreshReadBeforeThem() {
    QFETCH(int, toggleMs);
    QFETCH(int, refreshMs);
    QFETCH(bool, offline);
    QFETCH(bool, bookmarked);
    Fixture f;
    run(f.state.refresh());  // q1 bookmarked, q2 flagged
    QVERIFY(!f.state.isBookmarked("q9"));
    if (offline) f.fail("upsert bookmarks", [] { throw backend::ConnectionError("offline"); });
    f.port.delayFor = [&](const PortCall& c) {
      return c.kind == "upsert"                            ? toggleMs
             : c.kind == "select" && c.name == "bookmarks" ? refreshMs
                                                           : 0;
    };
    // The refresh's reading has begun when the toggle is made.
    auto refreshing = f.state.refresh();
    auto toggling = f.state.toggleBookmark("q9");
    run(std::move(refreshing));
    run(std::move(toggling));
    QCOMPARE(f.state.isBookmarked("q9"), bookmarked);
    QVERIFY(f.state.isBookmarked("q1"));
  }

  // A refresh begun after the toggle whose reading is answered before the toggle's write has
  // gone through (the set was closed right after bookmarking its last question): the
  // bookmark stands.
  void refreshBegunAfterAToggleStillOnItsWay() {
    Fixture f;
    run(f.state.refresh());
    f.port.delayFor = [](const PortCall& c) { return c.kind == "upsert" ? 40 : 0; };
    auto toggling = f.state.toggleBookmark("q9");
    auto refreshing = f.state.refresh();
    run(std::move(refreshing));
    QVERIFY(f.state.isBookmarked("q9"));
    run(std::move(toggling));
    QVERIFY(f.state.isBookmarked("q9"));
    // Once the write has gone through, the next refresh brings the service's answer.
    f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q1"}}};
    run(f.state.refresh());
    QVERIFY(!f.state.isBookmarked("q9"));
  }

  // Of two refreshes that overlap, the one begun later is kept, whichever ends last.
  void anOlderRefreshEndingLastIsDropped() {
    Fixture f;
    run(f.state.refresh());
    // Each read answers with the bookmarks as they were when it was asked; the first is slow.
    int reads = 0;
    QHash<const PortCall*, QJsonValue> asAsked;
    f.port.delayFor = [&](const PortCall& c) {
      if (c.kind != "select" || c.name != "bookmarks") return 0;
      asAsked[&c] = f.tables["select bookmarks"];
      return ++reads == 1 ? 60 : 5;
    };
    const auto answer = f.port.handler;
    f.port.handler = [&, answer](const PortCall& c) {
      return asAsked.contains(&c) ? asAsked.take(&c) : answer(c);
    };
    f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q5"}}};
    auto older = f.state.refresh();
    f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q6"}}};
    auto newer = f.state.refresh();
    run(std::move(newer));
    run(std::move(older));
    QCOMPARE(f.state.bookmarks(), QSet<QString>{"q6"});
  }

  // Bookmarking q9 and taking it off again while the first write is still on its way: once both
  // have ended the button shows what the service holds, and only a failure of the latest is
  // reported (an earlier one's outcome is decided by the latest).
  void overlappingToggles_data() {
    QTest::addColumn<bool>("onFails");
    QTest::addColumn<bool>("offFails");
    QTest::addColumn<int>("onMs");
    QTest::addColumn<int>("offMs");
    QTest::addColumn<bool>("bookmarked");
    QTest::addColumn<bool>("offReported");
    QTest::addRow("both fail, the first ends first") << true << true << 5 << 30 << false << true;
    QTest::addRow("both fail, the latest ends first") << true << true << 30 << 5 << false << true;
    QTest::addRow("only the latest fails") << false << true << 5 << 30 << true << true;
    QTest::addRow("the latest fails before the first lands")
        << false << true << 30 << 5 << true << true;
    QTest::addRow("only the first fails") << true << false << 5 << 30 << false << false;
    QTest::addRow("both land") << false << false << 5 << 30 << false << false;
  }
  void overlappingToggles() {
    QFETCH(bool, onFails);
    QFETCH(bool, offFails);
    QFETCH(int, onMs);
    QFETCH(int, offMs);
    QFETCH(bool, bookmarked);
    QFETCH(bool, offReported);
    Fixture f;
    run(f.state.refresh());
    QVERIFY(!f.state.isBookmarked("q9"));
    auto down = [] { throw backend::ConnectionError("offline"); };
    if (onFails) f.fail("upsert bookmarks", down);
    if (offFails) f.fail("remove bookmarks", down);
    f.port.delayFor = [&](const PortCall& c) {
      return c.kind == "upsert" ? onMs : c.kind == "remove" ? offMs : 0;
    };
    auto on = f.state.toggleBookmark("q9");
    auto off = f.state.toggleBookmark("q9");
    QVERIFY(!f.state.isBookmarked("q9"));
    const bool onSaid = run(std::move(on));
    const bool offSaid = run(std::move(off));
    QCOMPARE(f.state.isBookmarked("q9"), bookmarked);
    QVERIFY(onSaid);
    QCOMPARE(!offSaid, offReported);
    // Nothing is on its way any more: the next refresh is the service's to say.
    f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q9"}}};
    run(f.state.refresh());
    QVERIFY(f.state.isBookmarked("q9"));
  }

  // Two quick presses of one question's bookmark or flag: the service takes them in the order
  // they were made, even when the first is slow to get through (a token renewal, a slow
  // connection), so that it ends up holding what the app shows.
  void togglesReachTheServiceInTheOrderMade_data() {
    QTest::addColumn<bool>("flag");
    QTest::newRow("bookmark") << false;
    QTest::newRow("revision flag") << true;
  }
  void togglesReachTheServiceInTheOrderMade() {
    QFETCH(bool, flag);
    Fixture f;
    run(f.state.refresh());
    QStringList applied;
    const auto answer = f.port.handler;
    f.port.handler = [&applied, answer](const PortCall& c) {
      if (c.kind == "upsert" || c.kind == "remove")
        applied << c.kind;
      else if (c.kind == "rpc" && c.name == "flag_question")
        applied << (c.body.value("p_on").toBool() ? "on" : "off");
      return answer(c);
    };
    int writes = 0;
    f.port.delayFor = [&writes](const PortCall& c) {
      if (c.kind != "upsert" && c.kind != "remove" && c.kind != "rpc") return 0;
      return ++writes == 1 ? 40 : 5;  // the first press is the slow one
    };
    // q9 has neither: on, off, on.
    auto press = [&] { return flag ? f.state.toggleFlag("q9") : f.state.toggleBookmark("q9"); };
    auto first = press();
    auto second = press();
    auto third = press();
    QVERIFY(run(std::move(first)));
    QVERIFY(run(std::move(second)));
    QVERIFY(run(std::move(third)));
    QCOMPARE(applied,
             flag ? QStringList({"on", "off", "on"}) : QStringList({"upsert", "remove", "upsert"}));
    QVERIFY(flag ? f.state.isFlagged("q9") : f.state.isBookmarked("q9"));
  }

  void undoAfterSignOutLeavesTheNewSetsAlone() {
    Fixture f;
    run(f.state.refresh());
    f.fail("remove bookmarks", [] { throw backend::ConnectionError("offline"); });
    f.port.delayMs = 5;
    auto task = f.state.toggleBookmark("q1");  // q1 was bookmarked: turning it off
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    run(std::move(task));
    QVERIFY(f.state.bookmarks().isEmpty());  // the old user's bookmark does not come back
  }

  void lookups() {
    Fixture f;
    run(f.state.openSession());
    QCOMPARE(f.state.category("c1")->name, QString("Anatomy"));
    QVERIFY(!f.state.category("nope"));
    QCOMPARE(f.state.subcategory("s2")->name, QString("Hernia"));
    QVERIFY(!f.state.subcategory("nope"));
    const QList<Subcategory> subs = f.state.subsOf("c1");
    QCOMPARE(subs.size(), 2);
    QCOMPARE(subs[0].id, QString("s1"));
    QCOMPARE(subs[1].id, QString("s3"));
    QVERIFY(f.state.subsOf("nope").isEmpty());
    QVERIFY(f.state.categoryById("nope").isNull());
  }

  void signedOutEventResets() {
    Fixture f;
    f.fail("select categories", [] { throw backend::ConnectionError("down"); });
    run(f.state.openSession());
    QVERIFY(f.state.hasError());
    f.failures.clear();
    run(f.state.refresh());
    f.state.startRecovery();
    f.notifications.clear();
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    QCOMPARE(f.notifications.count(), 1);
    QVERIFY(!f.state.hasError());
    QVERIFY(!f.state.opened());
    QVERIFY(!f.state.analytics());
    QVERIFY(f.state.bookmarks().isEmpty() && f.state.flaggedSet().isEmpty());
    QVERIFY(!f.state.bank()->box());
    QVERIFY(f.state.recovering());  // only endRecovery clears it
    QCOMPARE(f.state.email(), QString(""));
  }

  // An attempt that starts after the sign-out (the gate waits for a frame first) asks nothing
  // and leaves no error behind for the next sign-in, which then opens as usual.
  void openSessionWhileSignedOutDoesNothing() {
    Fixture f;
    f.port.session = false;
    f.port.emitAuth(backend::AuthEvent::SignedOut);
    f.notifications.clear();
    run(f.state.openSession());
    QVERIFY(f.port.calls.isEmpty());
    QVERIFY(!f.state.hasError());
    QVERIFY(!f.state.opened());
    QCOMPARE(f.notifications.count(), 0);

    f.port.session = true;
    f.port.emitAuth(backend::AuthEvent::SignedIn);
    run(f.state.openSession());
    QVERIFY(f.state.opened());
    QVERIFY(!f.state.hasError());
  }

  void otherAuthEvents() {
    Fixture f;
    f.port.emitAuth(backend::AuthEvent::PasswordRecovery);
    QVERIFY(f.state.recovering());
    QCOMPARE(f.notifications.count(), 1);
    for (auto e : {backend::AuthEvent::InitialSession, backend::AuthEvent::SignedIn,
                   backend::AuthEvent::TokenRefreshed, backend::AuthEvent::UserUpdated})
      f.port.emitAuth(e);
    QCOMPARE(f.notifications.count(), 5);
    QVERIFY(f.state.recovering());
    f.state.endRecovery();
    QVERIFY(!f.state.recovering());
    QCOMPARE(f.state.email(), QString("ann@example.com"));
  }

  void signOut() {
    Fixture f;
    run(f.state.bank()->startSession());
    run(f.state.signOut());
    QCOMPARE(f.port.signOuts, 1);
    QVERIFY(!f.state.bank()->box());
    QVERIFY(!f.state.signedIn());

    Fixture g;
    g.port.failSignOut = true;
    QVERIFY_THROWS_EXCEPTION(backend::ConnectionError, run(g.state.signOut()));
  }

  void finishOnboarding() {
    Fixture f;
    f.tables["selectMaybeOne profiles"] = QJsonObject{{"display_name", "Ann"},
                                                      {"training_grade", "core"},
                                                      {"onboarded_at", "2026-12-15T10:00:00Z"}};
    run(f.state.finishOnboarding(25, QDate(2027, 5, 1), QString("core"), QString(" Ann ")));
    QStringList order;
    for (const PortCall& c : f.port.calls) order << c.kind + " " + c.name;
    QCOMPARE(order.mid(0, 3),
             (QStringList{"update profiles", "upsert user_goals", "selectMaybeOne profiles"}));
    QCOMPARE(order.size(), 6);  // then analytics, bookmarks and flagged
    QCOMPARE(f.port.calls[0].body.value("display_name").toString(), QString("Ann"));
    QVERIFY(f.port.calls[0].body.contains("onboarded_at"));
    QCOMPARE(
        f.port.calls[1].body,
        (QJsonObject{{"user_id", "user-1"}, {"daily_questions", 25}, {"exam_date", "2027-05-01"}}));
    QVERIFY(f.state.profile().onboarded);
    QVERIFY(f.state.analytics());
  }

  void finishOnboardingStopsAtTheFirstFailure() {
    Fixture f;
    f.fail("upsert user_goals", [] { throw backend::DataError(400, "PGRST102", "bad body"); });
    QVERIFY_THROWS_EXCEPTION(
        backend::DataError,
        run(f.state.finishOnboarding(25, std::nullopt, std::nullopt, std::nullopt)));
    QCOMPARE(f.port.calls.size(), 2);
    QVERIFY(!f.state.profile().onboarded);
  }

  void reloadProfile() {
    Fixture f;
    run(f.state.reloadProfile());
    QCOMPARE(f.state.profile().display_name, QString("Ann"));
    QCOMPARE(f.notifications.count(), 1);
    f.fail("selectMaybeOne profiles", [] { throw backend::ConnectionError("down"); });
    QVERIFY_THROWS_EXCEPTION(backend::ConnectionError, run(f.state.reloadProfile()));
    QCOMPARE(f.state.profile().display_name, QString("Ann"));
    QCOMPARE(f.notifications.count(), 1);
  }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
