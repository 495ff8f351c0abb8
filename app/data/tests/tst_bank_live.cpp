// RemoteBank and AppState against the real local backend (in-process, free loopback port,
// temporary data folder) through the real backend client.
#include <backend_client/backend_client.h>

#include <QSignalSpy>
#include <QTest>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "data/sync_wait.h"
#include "qbank_fixture.h"

namespace {

// Hands the coroutine to syncWait so a test can call the asynchronous bank API in straight-line
// code; the value comes back to the caller, and an exception thrown inside the task reaches the
// test, as replacedSessionRecovers relies on.
template <typename T>
T run(QCoro::Task<T>&& task) {
  return syncWait(std::move(task));
}
// A separate overload is needed because a void task has no value to return.
void run(QCoro::Task<void>&& task) { syncWait(std::move(task)); }

// The members are built in declaration order. The server exists before the client reads its base
// URL and publishable key, the client exists before the port wraps it, and the port exists before
// the state uses it. Reordering the fields would hand uninitialized objects to the next
// constructor.
struct Live {
  qbank_test::BankServer server;
  backend::Client client;
  ClientPort port;
  AppState state;

  Live()
      : client(QUrl(QString::fromStdString(server.srv.baseUrl())),
               QString::fromStdString(server.srv.publishableKey()),
               std::make_unique<backend::MemorySessionStore>()),
        port(client),
        state(port) {
    backend::ClientOptions options;
    // Tokens carry the server's (manual) time; the client must judge expiry by the same clock.
    options.now = [this] { return server.srv.clock().nowMs() / 1000; };
    // The options are set before initialize and sign-up run, so the clock is already in place for
    // the first token the client receives.
    client.setOptions(options);
    run(client.initialize());
    // Sign-up without e-mail confirmation answers with a session.
    const auto session = run(
        client.signUp(QStringLiteral("ann@example.com"), QStringLiteral("correct horse battery")));
    // Throwing here stops the test before any check runs against a client with no signed-in
    // session.
    if (!session) throw std::runtime_error("sign-up gave no session");
  }
  // Dereferences without a check: every test relies on the state providing a bank, including after
  // signOut.
  RemoteBank& bank() { return *state.bank(); }
};

}  // namespace

class TestBankLive : public QObject {
  Q_OBJECT

 private slots:
  // One openSession call should leave the state opened, error-free and filled from the fixture
  // bank, with a single change notification.
  void openSessionLoadsTheUsersData() {
    Live live;
    QSignalSpy notifications(&live.state, &AppState::changed);
    run(live.state.openSession());
    QVERIFY2(!live.state.hasError(), qPrintable(live.state.errorText()));
    QVERIFY(live.state.opened());
    QCOMPARE(notifications.count(), 1);  // once, with the outcome
    // In the bank file's order (the loader numbers "sort" so that the highest comes first).
    QCOMPARE(live.state.categories().size(), 2);
    QCOMPARE(live.state.categories()[0].id, QString("cat-a"));
    QCOMPARE(live.state.subsOf("cat-a").size(), 2);
    QCOMPARE(live.state.subcategory("sub-a1")->subjects, (QStringList{"S1", "S2"}));
    QVERIFY(!live.state.profile().onboarded);
    QVERIFY(live.state.analytics().has_value());
    QCOMPARE(live.state.analytics()->available, 10);
    QCOMPARE(live.bank().formats().size(), 2);
    QCOMPARE(live.bank().formats()[0].code, QString("mini"));
  }

  // Covers the whole practice-to-mock path on one service session, with counts taken from the
  // fixture bank.
  void practiceAnswerSearchAndMock() {
    Live live;
    RemoteBank& bank = live.bank();
    PracticeFilter filter;
    filter.limit = 4;
    filter.categories = QStringList{"cat-a"};
    const PracticeSet set = run(bank.practice(filter));  // opens the service session itself
    QVERIFY(bank.box());
    QCOMPARE(set.questions.size(), 4);
    QVERIFY(set.session.has_value());
    for (const Question& q : set.questions)
      QCOMPARE(q.category_id, std::optional<QString>("cat-a"));

    // The question ids come from the returned set and the session it carries is passed back, so
    // the answers are recorded against that practice session.
    const AnswerResult right = run(bank.answer(set.questions[0].id, 1, 1200, false, set.session));
    QVERIFY(right.correct);
    QCOMPARE(right.pack.answer, 1);
    QCOMPARE(right.pack.option_notes.size(), 5);
    QCOMPARE(right.pack.references.size(), 2);
    QCOMPARE(right.pack.references[1].pmid, std::optional<QString>("1234"));
    const AnswerResult wrong = run(bank.answer(set.questions[1].id, 0, 900, false, set.session));
    QVERIFY(!wrong.correct);

    const QList<Question> hits = run(bank.search("inguinal hernia"));
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits[0].id, QString("b1-1"));

    const MockPaper paper = run(bank.startMock("mini"));
    QCOMPARE(paper.questions.size(), 5);
    QVERIFY(paper.ends_at.isValid());
    QList<int> answers;
    QList<qint64> times;
    for (int i = 0; i < paper.questions.size(); ++i) {
      // Options are 1 for the first four slots and -1 for the fifth. The result then shows a score
      // of 4 and 1 unanswered, so -1 is counted as unanswered rather than wrong.
      answers << (i == 4 ? -1 : 1);
      times << 1000;
    }
    const MockResult result = run(bank.finishMock(paper.id, answers, times));
    QCOMPARE(result.total, 5);
    QCOMPARE(result.score, 4);
    QCOMPARE(result.unanswered, 1);
    QCOMPARE(result.results.size(), 5);

    QCOMPARE(run(bank.startMock("big")).questions.size(), 10);  // capped at what the bank holds
    const Analytics a = run(bank.analytics());
    // Two practice answers plus five mock slots, minus the one unanswered slot, gives 6. The
    // started-but-unfinished "big" mock adds no attempts and no mock entry.
    QCOMPARE(a.attempts, 2 + 5 - 1);
    QCOMPARE(a.mocks.size(), 1);
  }

  // One sign-in, two service clients (the app started twice): the second session replaces the
  // first one's key. The first client's next reply cannot be opened; the one after that opens a
  // fresh session and succeeds.
  void replacedSessionRecovers() {
    Live live;
    RemoteBank& first = live.bank();
    // Built on the same port, so it shares the sign-in while opening its own service session.
    RemoteBank second(live.port);
    run(first.startSession());
    QCOMPARE(run(first.search("hernia")).isEmpty(), false);
    run(second.startSession());
    // Only this first call after the replacement fails. The following assertions show the failure
    // also drops the first client's box.
    QVERIFY_THROWS_EXCEPTION(SealedBoxError, run(first.search("hernia")));
    QVERIFY(!first.box());
    QCOMPARE(run(first.search("hernia")).isEmpty(), false);
    QVERIFY(first.box());
  }

  // Exercises each per-user table through RemoteBank alone, without AppState.
  void tables() {
    Live live;
    RemoteBank& bank = live.bank();
    run(bank.setBookmark("a1-1", true));
    run(bank.setBookmark("a1-2", true));
    run(bank.setBookmark("a1-2", true));  // upsert: no duplicate, no error
    QCOMPARE(run(bank.bookmarks()), (QSet<QString>{"a1-1", "a1-2"}));
    run(bank.setBookmark("a1-1", false));
    QCOMPARE(run(bank.bookmarks()), QSet<QString>{"a1-2"});

    run(bank.setFlag("b1-1", true));
    run(bank.setFlag("b1-2", true));
    run(bank.setFlag("b1-2", false));
    QCOMPARE(run(bank.flagged()), QSet<QString>{"b1-1"});

    QVERIFY(!run(bank.note("a2-1")).has_value());
    run(bank.saveNote("a2-1", "  look at the nerve  "));
    // The stored note is trimmed of leading and trailing spaces.
    QCOMPARE(run(bank.note("a2-1")), std::optional<QString>("look at the nerve"));
    run(bank.saveNote("a2-1", "second thought"));
    QCOMPARE(run(bank.note("a2-1")), std::optional<QString>("second thought"));
    // A note of only whitespace removes the note rather than storing an empty one.
    run(bank.saveNote("a2-1", "   "));
    QVERIFY(!run(bank.note("a2-1")).has_value());

    run(bank.report("a2-2", "wrong_answer", ""));

    run(bank.saveProfile(QString("  Ann Lee "), QString("st3_5"), true));
    const Profile p = run(bank.profile());
    QCOMPARE(p.display_name, QString("Ann Lee"));
    QCOMPARE(p.training_grade, std::optional<QString>("st3_5"));
    QVERIFY(p.onboarded);
    run(bank.saveProfile(std::nullopt, std::nullopt));  // the empty update is accepted
    // The whole profile is compared, so no field was cleared by the empty update.
    QCOMPARE(run(bank.profile()), p);

    // The third argument, when true, clears the exam date even if a date is passed.
    run(bank.saveGoals(45, QDate(2027, 3, 2)));
    Analytics a = run(bank.analytics());
    QCOMPARE(a.goals.daily_questions, 45);
    QCOMPARE(a.goals.exam_date->date(), QDate(2027, 3, 2));
    run(bank.saveGoals(50, std::nullopt));  // the date stays
    a = run(bank.analytics());
    QCOMPARE(a.goals.daily_questions, 50);
    QVERIFY(a.goals.exam_date.has_value());
    run(bank.saveGoals(50, QDate(2027, 3, 2), true));  // clearing wins
    QVERIFY(!run(bank.analytics()).goals.exam_date.has_value());
    run(bank.saveGoals(std::nullopt, QDate(2027, 4, 1)));  // the goal stays
    a = run(bank.analytics());
    QCOMPARE(a.goals.daily_questions, 50);
    QCOMPARE(a.goals.exam_date->date(), QDate(2027, 4, 1));
  }

  // Toggles through AppState should update its local view at once, and a later refresh should
  // confirm the server stored the same state.
  void appStateRefreshAndToggles() {
    Live live;
    run(live.state.openSession());
    QSignalSpy notifications(&live.state, &AppState::changed);
    run(live.state.toggleBookmark("a1-3"));
    run(live.state.toggleFlag("a1-4"));
    QCOMPARE(notifications.count(), 2);  // one each: both calls succeeded
    QVERIFY(live.state.isBookmarked("a1-3"));
    QVERIFY(live.state.isFlagged("a1-4"));
    run(live.state.refresh());
    QVERIFY(live.state.isBookmarked("a1-3"));  // the service agrees
    QVERIFY(live.state.isFlagged("a1-4"));
    // One successful flag toggle leaves the flagged revision at 1.
    QCOMPARE(live.state.analytics()->revision.flagged, 1);

    run(live.state.toggleBookmark("a1-3"));
    run(live.state.refresh());
    QVERIFY(!live.state.isBookmarked("a1-3"));
  }

  // A refused toggle should leave the id in its old state.
  void togglesUndoWhenTheServiceRefuses() {
    Live live;
    run(live.state.openSession());
    QSignalSpy notifications(&live.state, &AppState::changed);
    // Ids the service refuses: too long for a flag, unknown for a bookmark.
    const QString longId(300, QLatin1Char('x'));
    run(live.state.toggleFlag(longId));
    QVERIFY(!live.state.isFlagged(longId));
    // Each refused toggle emits two change signals: the count goes from 0 to 2 after the flag and
    // to 4 after the bookmark.
    QCOMPARE(notifications.count(), 2);
    run(live.state.toggleBookmark(longId));
    QVERIFY(!live.state.isBookmarked(longId));
    QCOMPARE(notifications.count(), 4);
  }

  void signOutResetsTheState() {
    Live live;
    run(live.state.openSession());
    run(live.state.signOut());
    // QTRY_VERIFY keeps processing events until the condition holds or it times out, so opened()
    // is allowed to turn false only after the sign-out's queued work has run.
    QTRY_VERIFY(!live.state.opened());
    QVERIFY(!live.state.signedIn());
    QVERIFY(live.state.categories().isEmpty());
    QVERIFY(!live.bank().box());
    // The e-mail is compared with an empty string after sign-out.
    QCOMPARE(live.state.email(), QString(""));
  }
};

// A test main without a GUI. Because the Q_OBJECT class lives in this .cpp, its moc output is
// included below.
QTEST_GUILESS_MAIN(TestBankLive)
#include "tst_bank_live.moc"
