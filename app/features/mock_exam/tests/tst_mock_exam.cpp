// The paper's controller against the real local backend, with the device clock tied to the
// server's manual clock: the clock and time-up, the minutes used, the times sent, the navigator,
// flags and the confirmation texts, keys, failures, leaving, and a paper that survives a crash.
#include <QSignalSpy>
#include <QTest>

#include "data/bank_exception.h"
#include "features/common/toast.h"
#include "features/mock_exam/mock_exam_controller.h"
#include "features/mock_exam/mock_page_controller.h"
#include "features/mock_exam/mock_results_controller.h"
#include "live_backend.h"
#include "shell/router.h"

namespace {

constexpr qint64 kMinute = 60'000;

corvane::backend::testing::TestServerOptions withFormats() {
  corvane::backend::testing::TestServerOptions o;
  o.tweak = [](corvane::backend::Settings& s) {
    s.raw["qbank_mock_formats"] = R"([{"code": "mini", "name": "Mini paper", "questions": 4,)"
                                  R"( "minutes": 10}])";
  };
  return o;
}

MockFormat mini() { return MockFormat{"mini", "Mini paper", "", 4, 10}; }

// A paper page's controller on the live backend. The device clock is the server's plus `skew`.
struct Paper {
  LiveBackend& live;
  std::unique_ptr<MockExamController> c = std::make_unique<MockExamController>();
  qint64 skew = 0;
  int refreshes = 0;

  explicit Paper(LiveBackend& l, qint64 skewMs = 0, const QString& resumeId = {})
      : live(l), skew(skewMs) {
    c->setAppState(live.state.get());
    c->setClock([this] { return live.server.clock().nowMs() + skew; });
    c->setRefresher([this] { ++refreshes; });
    c->saver().setDelayScale(0.01);
    c->setFormat(mini());
    c->setResumeId(resumeId);
  }
  MockExamController* operator->() const { return c.get(); }

  bool started() {
    c->start();
    return QTest::qWaitFor([&] { return c->status() != QLatin1String("loading"); }, 15000);
  }
  void advance(qint64 ms) { live.server.clock().advanceMs(ms); }
  bool saved() {
    return QTest::qWaitFor([&] { return c->saver().unsaved() == 0; }, 15000);
  }
  // A submission has come back (marked or refused).
  bool settled() {
    return QTest::qWaitFor([&] { return !c->submitting(); }, 15000);
  }
  QJsonArray sent(const char* key) const {
    const auto finishes = live.port->actions("mock_finish");
    return finishes.isEmpty() ? QJsonArray() : finishes.last().value(key).toArray();
  }
};

QList<int> ints(const QJsonArray& a) {
  QList<int> out;
  for (const auto& v : a) out << v.toInt();
  return out;
}

}  // namespace

class TstMockExam : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;

 private slots:
  void initTestCase() { Toast::instance()->setGap(0); }
  // A fresh backend each time: every case moves the service's clock on, and starts papers.
  void init() {
    live = std::make_unique<LiveBackend>(QStringLiteral("ann@example.com"), withFormats());
    Toast::instance()->clear();
  }
  void cleanup() { live.reset(); }

  // ---- the clock

  void paperAlreadyOverOnArrivalIsSubmittedAtOnce() {
    // The device clock runs eleven minutes ahead: the paper is over when it arrives.
    Paper p(*live, 11 * kMinute);
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    QVERIFY(p.started());
    QVERIFY(QTest::qWaitFor([&] { return marked.count() == 1; }, 15000));
    QCOMPARE(ints(p.sent("answers")), (QList<int>{-1, -1, -1, -1}));
    QCOMPARE(p.refreshes, 1);
    QCOMPARE(p->clockText(), QStringLiteral("00:00"));
    const QVariantMap inputs = marked.first().first().toMap();
    QCOMPARE(inputs.value("minutesUsed").toDouble(), 10.0);
    QCOMPARE(inputs.value("result").value<MockResult>().unanswered, 4);
    // No dialog was asked for.
    QVERIFY(p->dialogLines().isEmpty());
  }

  void clockTicksFromTheServiceEndTime() {
    Paper p(*live);
    QVERIFY(p.started());
    QCOMPARE(p->status(), QStringLiteral("running"));
    QVERIFY(p->tickerRunning());
    QCOMPARE(p->clockText(), QStringLiteral("10:00"));
    QVERIFY(!p->clockUrgent());
    p.advance(61'000);
    p->tick();
    QCOMPARE(p->clockText(), QStringLiteral("08:59"));
    p.advance(4 * kMinute - 1001);  // 05:00.001 left
    p->tick();
    QCOMPARE(p->clockText(), QStringLiteral("05:00"));
    QVERIFY(!p->clockUrgent());
    p.advance(2);  // 04:59.999 left
    p->tick();
    QCOMPARE(p->clockText(), QStringLiteral("04:59"));
    QVERIFY(p->clockUrgent());
    // The real ticker also moves it (one real second at most).
    QSignalSpy ticks(p.c.get(), &MockExamController::clockChanged);
    QVERIFY(ticks.wait(2500));
    p->leave();
  }

  void timeUpSubmitsWithoutAsking() {
    Paper p(*live);
    QVERIFY(p.started());
    p->choose(1);
    p->submit();  // the dialog is open when the time runs out
    QSignalSpy timeUp(p.c.get(), &MockExamController::timeUpSubmission);
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    p.advance(10 * kMinute);
    p->tick();  // exactly at the end: not yet
    QCOMPARE(p->clockText(), QStringLiteral("00:00"));
    QVERIFY(!p->submitting());
    QCOMPARE(live->port->actions("mock_finish").size(), 0);
    p.advance(1);
    p->tick();
    QCOMPARE(timeUp.count(), 1);
    QVERIFY(p->submitting());
    QCOMPARE(p->mainText(), QStringLiteral("Next"));
    p->go(3);
    QCOMPARE(p->mainText(), QStringLiteral("Marking\u2026"));
    QVERIFY(!p->mainEnabled());
    // "Submit" in the dialog now changes nothing.
    p->confirmSubmit();
    QVERIFY(QTest::qWaitFor([&] { return marked.count() == 1; }, 15000));
    QCOMPARE(live->port->actions("mock_finish").size(), 1);
    QCOMPARE(marked.first().first().toMap().value("minutesUsed").toDouble(), 10.0);
    QVERIFY(!p->tickerRunning());
    QVERIFY(!p->leaveNeedsConfirmation());
  }

  void minutesUsedFollowsTheClock() {
    Paper p(*live);
    QVERIFY(p.started());
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    p.advance(3 * kMinute + 30'500);
    p->tick();  // 6:29.5 left: 389 whole seconds
    p->submit();
    p->confirmSubmit();
    QVERIFY(QTest::qWaitFor([&] { return marked.count() == 1; }, 15000));
    const QVariantMap inputs = marked.first().first().toMap();
    QCOMPARE(inputs.value("minutesUsed").toDouble(), 10.0 - 389.0 / 60.0);
    QCOMPARE(inputs.value("paper").value<MockPaper>().questions.size(), 4);
  }

  void timesAreBookedToTheQuestionOnScreen() {
    Paper p(*live);
    QVERIFY(p.started());
    p.advance(1000);
    p->next();  // q1: 1 s
    p.advance(2000);
    p->back();  // q2: 2 s
    p.advance(500);
    p->go(0);  // the same question: only closes its slice
    p.advance(500);
    p->next();  // q1: 1 s + 0.5 + 0.5
    p.advance(250);
    p->go(3);  // q2: 2.25 s; q3 never shown
    // The device clock jumps two hours (the service's does not): the slice is capped at an hour.
    p.skew = 2 * 60 * kMinute;
    p->submit();
    p->confirmSubmit();
    QVERIFY(p.settled());
    QCOMPARE(ints(p.sent("times")), (QList<int>{2000, 2250, 0, 3'600'000}));
  }

  // ---- answers, flags, the navigator and the dialog

  void answersFlagsAndTheNavigator() {
    Paper p(*live);
    QVERIFY(p.started());
    QCOMPARE(p->count(), 4);
    p->choose(2);
    p->choose(4);  // changed: the last choice stands
    p->toggleFlag();
    p->next();
    p->toggleFlag();
    p->toggleFlag();  // flagged and unflagged again
    p->next();
    p->choose(0);
    p->toggleFlag();
    p->choose(9);  // no such option
    QCOMPARE(p->answeredCount(), 2);
    QCOMPARE(p->flaggedCount(), 2);

    const QVariantMap nav = p->navigatorSnapshot();
    QCOMPARE(nav.value("heading").toString(), QStringLiteral("Answered 2 of 4 · flagged 2"));
    const QVariantList cells = nav.value("cells").toList();
    QCOMPARE(cells.size(), 4);
    QStringList labels;
    for (const QVariant& c : cells) labels << c.toMap().value("label").toString();
    QCOMPARE(labels, (QStringList{"1\u2691", "2", "3\u2691", "4"}));
    const QVariantMap onScreen = cells[2].toMap();
    QCOMPARE(onScreen.value("border").value<QColor>(), QColor(0xFF5C011D));
    QCOMPARE(onScreen.value("borderWidth").toDouble(), 2.2);
    QCOMPARE(cells[0].toMap().value("border").value<QColor>(), QColor(0xFFB5636F));
    QCOMPARE(cells[1].toMap().value("borderWidth").toDouble(), 1.0);
    QCOMPARE(cells[3].toMap().value("fill").value<QColor>(), QColor(Qt::white));
    QCOMPARE(cells[1].toMap().value("accessibleName").toString(),
             QStringLiteral("Question 2, not answered"));

    // A navigator cell moves there.
    p->go(0);
    QCOMPARE(p->currentChosen(), 4);
    QVERIFY(p->currentFlagged());

    // The dialog as it stands when it is asked for.
    QSignalSpy asked(p.c.get(), &MockExamController::submitConfirmationRequested);
    p->submit();
    QCOMPARE(asked.count(), 1);
    QStringList lines;
    for (const QVariant& l : p->dialogLines()) lines << l.toMap().value("text").toString();
    QCOMPARE(lines,
             (QStringList{"Answered: 2 of 4", "Not answered: 2", "Flagged to come back to: 2",
                          "Time left: 10:00", "You cannot change answers after submitting."}));
    // "Keep going" is simply not confirming: nothing was sent.
    QCOMPARE(live->port->actions("mock_finish").size(), 0);
    QVERIFY(p->tickerRunning());

    p->confirmSubmit();
    QVERIFY(p.settled());
    // The last choice of each answered question; flags are never sent.
    QCOMPARE(ints(p.sent("answers")), (QList<int>{4, -1, 0, -1}));
    const QJsonObject finish = live->port->actions("mock_finish").last();
    QCOMPARE(finish.keys(), (QStringList{"action", "answers", "mock", "times"}));
  }

  void keys_data() {
    QTest::addColumn<int>("index");  // question on screen first
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<int>("chosenAfter");
    QTest::addColumn<bool>("flaggedAfter");
    QTest::addRow("C") << 0 << int(Qt::Key_C) << 0 << true << 0 << 2 << false;
    QTest::addRow("5") << 0 << int(Qt::Key_5) << 0 << true << 0 << 4 << false;
    QTest::addRow("F is no option") << 0 << int(Qt::Key_F) << 0 << true << 0 << -1 << true;
    QTest::addRow("Shift+B strikes, never chooses")
        << 0 << int(Qt::Key_B) << int(Qt::ShiftModifier) << false << 0 << -1 << false;
    QTest::addRow("Ctrl+A") << 0 << int(Qt::Key_A) << int(Qt::ControlModifier) << false << 0 << -1
                            << false;
    QTest::addRow("Right") << 0 << int(Qt::Key_Right) << 0 << true << 1 << -1 << false;
    QTest::addRow("Left on the first") << 0 << int(Qt::Key_Left) << 0 << false << 0 << -1 << false;
    QTest::addRow("Left") << 2 << int(Qt::Key_Left) << 0 << true << 1 << -1 << false;
    QTest::addRow("Right on the last never submits")
        << 3 << int(Qt::Key_Right) << 0 << false << 3 << -1 << false;
    QTest::addRow("Enter does nothing")
        << 3 << int(Qt::Key_Return) << 0 << false << 3 << -1 << false;
  }
  void keys() {
    QFETCH(int, index);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, used);
    QFETCH(int, indexAfter);
    QFETCH(int, chosenAfter);
    QFETCH(bool, flaggedAfter);
    Paper p(*live);
    QVERIFY(p.started());
    p->go(index);
    QCOMPARE(p->handleKey(key, modifiers), used);
    QCOMPARE(p->index(), indexAfter);
    QCOMPARE(p->currentChosen(), chosenAfter);
    QCOMPARE(p->currentFlagged(), flaggedAfter);
    QCOMPARE(live->port->actions("mock_finish").size(), 0);
    QSignalSpy nav(p.c.get(), &MockExamController::navigatorRequested);
    QVERIFY(p->handleKey(Qt::Key_N));
    QCOMPARE(nav.count(), 1);
    p->leave();
  }

  // ---- failures and leaving

  void failedSubmissionKeepsEverythingAndSendsLaterTimes() {
    Paper p(*live);
    QVERIFY(p.started());
    p->choose(1);
    p.advance(1000);
    live->port->failNext.insert("mock_finish", "server_error");
    p->submit();
    p->confirmSubmit();
    QVERIFY(QTest::qWaitFor([&] { return !p->submitting(); }, 15000));
    QCOMPARE(Toast::instance()->message(), BankException::messageFor("server_error"));
    QVERIFY(!p->submitted());
    QVERIFY(p->tickerRunning());  // the clock runs on
    QCOMPARE(p->currentChosen(), 1);
    QCOMPARE(ints(p.sent("times")), (QList<int>{1000, 0, 0, 0}));

    p.advance(500);
    p->submit();
    p->confirmSubmit();
    QVERIFY(p.settled());
    QVERIFY(p->submitted());
    QCOMPARE(ints(p.sent("times")), (QList<int>{1500, 0, 0, 0}));
    QCOMPARE(p.refreshes, 1);
  }

  void afterTimeUpAFailedSubmissionIsRetriedByTheNextTick() {
    Paper p(*live);
    QVERIFY(p.started());
    live->port->failNext.insert("mock_finish", "server_error");
    p.skew = 10 * kMinute + 1;  // the device sees the end; the service has time left
    p->tick();
    QVERIFY(QTest::qWaitFor([&] { return !p->submitting(); }, 15000));
    QVERIFY(!p->submitted());
    QVERIFY(p->tickerRunning());
    p->tick();
    QVERIFY(p.settled());
    QVERIFY(p->submitted());
    QCOMPARE(live->port->actions("mock_finish").size(), 2);
  }

  // The service marked the paper but its reply could not be read: the user is told, the clock
  // runs on, and sending again brings the first marking back.
  void anUnreadableReplyIsShownAndTheClockRunsOn() {
    Paper p(*live);
    QVERIFY(p.started());
    p->choose(1);
    live->port->garbleNext.insert("mock_finish");
    p->submit();
    p->confirmSubmit();
    QVERIFY(p.settled());
    QCOMPARE(Toast::instance()->message(), BankException::messageFor("network"));
    QVERIFY(!p->submitted());
    QVERIFY(p->tickerRunning());
    QCOMPARE(p->currentChosen(), 1);

    // After time-up the next tick sends it again.
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    p.skew = 10 * kMinute + 1;
    p->tick();
    QVERIFY(QTest::qWaitFor([&] { return marked.count() == 1; }, 15000));
    QCOMPARE(live->port->actions("mock_finish").size(), 2);
    QCOMPARE(marked.first().first().toMap().value("result").value<MockResult>().unanswered, 3);
  }

  void leavingSendsNoSubmissionAndGivesThePaperUp() {
    Paper p(*live);
    QVERIFY(p.started());
    QVERIFY(p->leaveNeedsConfirmation());
    p->choose(2);
    QVERIFY(p.saved());
    const QString id = p->paper()->id;
    live->port->requests.clear();
    p->leave();
    QVERIFY(!p->tickerRunning());
    QVERIFY(MockExamController::leftPapers().contains(id));
    QVERIFY(QTest::qWaitFor([&] { return live->port->ended.value("mock_abandon") == 1; }));
    p->choose(3);  // nothing more is saved
    p->submit();
    p->confirmSubmit();
    QTest::qWait(100);
    QCOMPARE(live->port->actions("mock_finish").size(), 0);
    QCOMPARE(live->port->actions("mock_save").size(), 0);
    // The service offers it no more.
    QVERIFY(!QCoro::waitFor(live->bank()->openMock()).has_value());
  }

  void leavingWhileMarkingStillMarks() {
    Paper p(*live);
    QVERIFY(p.started());
    live->port->holdMs = 300;
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    p->submit();
    p->confirmSubmit();
    QVERIFY(p->submitting());
    p->leave();
    QVERIFY(QTest::qWaitFor([&] { return p.refreshes == 1; }, 15000));
    QCOMPARE(marked.count(), 0);  // no results page
    QCOMPARE(live->port->actions("mock_abandon").size(), 0);
  }

  // The user was told the paper would be lost: when the submission on its way fails, it is given
  // up rather than left running (offered for resuming, or marked from its saves later).
  void leavingWhileASubmissionFailsGivesThePaperUp() {
    Paper p(*live);
    QVERIFY(p.started());
    const QString id = p->paper()->id;
    live->port->holdMs = 300;
    live->port->failNext.insert("mock_finish", "network");
    p->submit();
    p->confirmSubmit();
    QVERIFY(p->submitting());
    p->leave();
    p.c.reset();  // the page goes with the controller; the submission runs on
    QVERIFY(QTest::qWaitFor([&] { return live->port->ended.value("mock_abandon") == 1; }));
    live->port->holdMs = 0;
    QVERIFY(MockExamController::leftPapers().contains(id));
    QVERIFY(!QCoro::waitFor(live->bank()->openMock()).has_value());
  }

  // Back while the paper is on its way: the page closes at once (its controller is told, the
  // page goes a moment later). The paper that then arrives is given up, and the tab does not
  // offer it meanwhile.
  void leavingWhileThePaperLoadsGivesItUp() {
    Paper p(*live);
    live->port->holdMs = 300;
    p->start();
    QCOMPARE(p->status(), QStringLiteral("loading"));
    p->close();
    QVERIFY(QTest::qWaitFor([&] { return live->port->ended.value("mock_abandon") == 1; }, 15000));
    const QString id = live->port->actions("mock_abandon").last().value("mock").toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(MockExamController::leftPapers().contains(id));
    QVERIFY(!p->tickerRunning());
    QCOMPARE(p->status(), QStringLiteral("loading"));  // nothing was shown
    live->port->holdMs = 0;
    QVERIFY(!QCoro::waitFor(live->bank()->openMock()).has_value());
  }

  void startFailureShowsTheServiceMessage() {
    Paper p(*live);
    live->port->failNext.insert("mock_start", "rate_limited");
    QVERIFY(p.started());
    QCOMPARE(p->status(), QStringLiteral("error"));
    QCOMPARE(p->errorText(), BankException::messageFor("rate_limited"));
    QVERIFY(!p->leaveNeedsConfirmation());
    QVERIFY(!p->tickerRunning());
  }

  // ---- a paper survives a crash

  void savedAnswersSurviveACrashAndResume() {
    QCoro::waitFor(live->state->openSession());
    QString id, endsAt;
    {
      Paper first(*live);
      QVERIFY(first.started());
      id = first->paper()->id;
      endsAt = first->paper()->ends_at.toString(Qt::ISODateWithMs);
      first->choose(1);
      first->next();
      first->choose(3);
      first->toggleFlag();
      // Choosing never waits for the service.
      QCOMPARE(first->currentChosen(), 3);
      QVERIFY(first.saved());
      // The app dies here: no leave, no submission.
    }
    QCOMPARE(live->port->actions("mock_abandon").size(), 0);
    advance(2 * kMinute);

    // The tab offers the paper again.
    MockPageController tab;
    tab.setAppState(live->state.get());
    tab.setClock([this] { return live->server.clock().nowMs(); });
    tab.refreshOpenPaper();
    QVERIFY(QTest::qWaitFor([&] { return tab.hasOpenPaper(); }, 15000));
    QVERIFY(
        tab.resumeSubtitle().startsWith(QStringLiteral("Mini paper · 2 of 4 answered · ends at")));
    const QVariantMap inputs = tab.resumeInputs();
    QCOMPARE(inputs.value("resumeId").toString(), id);
    QCOMPARE(inputs.value("format").value<MockFormat>().minutes, 10);

    Paper again(*live, 0, id);
    QVERIFY(again.started());
    QCOMPARE(again->paper()->ends_at.toString(Qt::ISODateWithMs), endsAt);
    QCOMPARE(again->clockText(), QStringLiteral("08:00"));
    QCOMPARE(again->answeredCount(), 2);
    QCOMPARE(again->flaggedCount(), 0);  // flags lived in memory only
    QCOMPARE(again->currentChosen(), 1);
    again->next();
    QCOMPARE(again->currentChosen(), 3);
    again->submit();
    again->confirmSubmit();
    QVERIFY(again.settled());
    QCOMPARE(ints(again.sent("answers")), (QList<int>{1, 3, -1, -1}));

    // The tab's next look-up fails: it still knows the paper is over.
    const qsizetype looks = live->port->actions("mock_open").size();
    live->port->failNext.insert("mock_open", "network");
    tab.refreshOpenPaper();
    QVERIFY(QTest::qWaitFor([&] { return live->port->actions("mock_open").size() > looks; }));
    QVERIFY(!tab.hasOpenPaper());
  }

  // A paper offered for resuming runs out while the tab shows: nobody submits it, the service
  // marks it once its grace has passed, and the tab then asks for the figures again, so that
  // the result shows in the recent results (and on the dashboard).
  void aPaperRunningOutOnTheTabShowsItsResult() {
    qsizetype results = 0;
    leaveAPaperRunning(results);
    if (QTest::currentTestFailed()) return;
    // The tab's clock: three seconds before the paper's end (ten minutes away on the service).
    qint64 ahead = 10 * kMinute - 3000;
    MockPageController tab;
    tab.setAppState(live->state.get());
    tab.setClock([this, &ahead] { return live->server.clock().nowMs() + ahead; });
    tab.refreshOpenPaper();
    QVERIFY(QTest::qWaitFor([&] { return tab.hasOpenPaper(); }, 15000));
    advance(12 * kMinute);
    ahead = 0;
    QVERIFY(QTest::qWaitFor([&] { return live->state->analytics()->mocks.size() == results + 1; },
                            15000));
    QVERIFY(!tab.hasOpenPaper());
  }

  // The tab's clock runs two seconds ahead of the service's: when the tab first asks for the
  // figures, the service's grace for a late submission has not passed and nothing is marked
  // yet. The tab asks again until the figures hold the paper.
  void aPaperMarkedAfterTheTabFirstAskedIsPickedUp() {
    qsizetype results = 0;
    leaveAPaperRunning(results);
    if (QTest::currentTestFailed()) return;
    qint64 ahead = 10 * kMinute - 3000;  // three seconds before the paper's end
    MockPageController tab;
    tab.setAppState(live->state.get());
    tab.setClock([this, &ahead] { return live->server.clock().nowMs() + ahead; });
    tab.setMarkRetryMs(300);
    tab.refreshOpenPaper();
    QVERIFY(QTest::qWaitFor([&] { return tab.hasOpenPaper(); }, 15000));
    const int asked = live->port->rpcsAnswered.value("my_analytics");
    advance(10 * kMinute + 29000);  // the service: 29 s past the end, its grace not over
    ahead = 2000;                   // the tab: 31 s past it
    // The tab's first look, when its clock says the paper ran out.
    QVERIFY(QTest::qWaitFor([&] { return live->port->rpcsAnswered.value("my_analytics") > asked; },
                            15000));
    QTest::qWait(50);
    QCOMPARE(live->state->analytics()->mocks.size(), results);  // not marked yet
    advance(5000);
    QVERIFY(QTest::qWaitFor([&] { return live->state->analytics()->mocks.size() == results + 1; },
                            15000));
  }

  // "Resume" on a paper that has meanwhile been submitted on another device: the page says it
  // has ended, and the figures are asked for again, so that its result shows.
  void resumingAPaperThatEndedElsewhereRefreshes() {
    QCoro::waitFor(live->state->openSession());
    QString id;
    {
      Paper elsewhere(*live);
      QVERIFY(elsewhere.started());
      id = elsewhere->paper()->id;
      elsewhere->submit();
      elsewhere->confirmSubmit();
      QVERIFY(elsewhere.settled());
    }
    Paper p(*live, 0, id);
    QVERIFY(p.started());
    QCOMPARE(p->status(), QStringLiteral("error"));
    QCOMPARE(p.refreshes, 1);
  }

  // A start whose reply could not be read: the service made the paper, the app never saw it.
  // Back on the tab, the paper is offered for resuming rather than left to run unseen; a tab
  // that is not on screen asks nothing.
  void aPaperWhoseStartWasLostIsOfferedOnTheTab_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("tab on screen") << true;
    QTest::newRow("another tab") << false;
  }

  void aPaperWhoseStartWasLostIsOfferedOnTheTab() {
    QFETCH(bool, shown);
    QCoro::waitFor(live->state->openSession());
    MockPageController tab;
    tab.setAppState(live->state.get());
    tab.setClock([this] { return live->server.clock().nowMs(); });
    tab.setProperty("shown", shown);
    const auto restore = qScopeGuard([] { Router::instance()->resetForTest(); });
    QObject paperPage;
    Router::instance()->attach(
        Router::instance()->push(Router::MockSession, {}, Router::ResultHandler()), &paperPage);
    live->port->garbleNext.insert("mock_start");
    Paper p(*live);
    QVERIFY(p.started());
    QCOMPARE(p->status(), QStringLiteral("error"));
    const int looks = live->port->ended.value("mock_open");
    Router::instance()->popToRoot();
    if (shown) {
      QVERIFY(QTest::qWaitFor([&] { return tab.hasOpenPaper(); }, 15000));
      QCOMPARE(tab.openPaper()->format, mini().code);
    } else {
      QTest::qWait(100);
      QCOMPARE(live->port->ended.value("mock_open"), looks);
    }
  }

  // Every try to give a left paper up failed (no connection): the tab, finding it still open
  // on the service, gives it up again rather than offer it or let it be marked later.
  void aLeftPaperStillOpenIsGivenUpAgain() {
    QCoro::waitFor(live->state->openSession());
    Paper p(*live);
    QVERIFY(p.started());
    const QString id = p->paper()->id;
    live->port->failNext.insert("mock_abandon", "network");
    p->leave();
    for (qsizetype tries = 1; tries < 3; ++tries) {
      QVERIFY(QTest::qWaitFor(
          [&] {
            return live->port->actions("mock_abandon").size() == tries &&
                   !live->port->failNext.contains("mock_abandon");
          },
          15000));
      live->port->failNext.insert("mock_abandon", "network");
    }
    QVERIFY(
        QTest::qWaitFor([&] { return live->port->actions("mock_abandon").size() == 3; }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return !live->port->failNext.contains("mock_abandon"); }));
    QVERIFY(QCoro::waitFor(live->bank()->openMock()).has_value());  // still open

    MockPageController tab;
    tab.setAppState(live->state.get());
    tab.setClock([this] { return live->server.clock().nowMs(); });
    tab.refreshOpenPaper();
    QVERIFY(QTest::qWaitFor([&] { return live->port->actions("mock_abandon").size() == 4; }));
    QVERIFY(!tab.hasOpenPaper());
    QVERIFY(QTest::qWaitFor([&] { return !QCoro::waitFor(live->bank()->openMock()).has_value(); }));
    QVERIFY(MockExamController::leftPapers().contains(id));
  }

  void savesThatFailAreRetriedInTheBackground() {
    Paper p(*live);
    QVERIFY(p.started());
    live->port->failNext.insert("mock_save", "server_error");
    QSignalSpy attempts(&p->saver(), &MockSaver::attempted);
    p->choose(2);
    QVERIFY(QTest::qWaitFor([&] { return attempts.count() >= 1; }, 15000));
    QCOMPARE(attempts.first().first().toBool(), false);
    p->choose(4);  // a newer choice while the retry waits
    QVERIFY(p.saved());
    const ResumedPaper resumed = QCoro::waitFor(live->bank()->resumeMock(p->paper()->id));
    QCOMPARE(resumed.answers.value(p->paper()->questions.first().id), 4);
    // A refusal for good stops the saving.
    live->port->failNext.insert("mock_save", "closed");
    p->next();
    p->choose(1);
    QVERIFY(QTest::qWaitFor([&] { return !p->saver().active(); }, 15000));
    p->leave();
  }

  void lateSubmissionShowsWhatTheServiceMarked() {
    // The device clock is slow: it still shows time left when the service's grace is over.
    Paper p(*live, -5 * kMinute);
    QVERIFY(p.started());
    p->choose(1);
    QVERIFY(p.saved());
    p.advance(10 * kMinute + 31'000);
    p->next();
    p->choose(1);
    p->submit();
    p->confirmSubmit();
    QSignalSpy marked(p.c.get(), &MockExamController::marked);
    QVERIFY(QTest::qWaitFor([&] { return marked.count() == 1; }, 15000));
    const QVariantMap inputs = marked.first().first().toMap();
    // Only the saved answer counts, and the results show what was marked.
    QCOMPARE(inputs.value("answers").toMap().size(), 1);
    QCOMPARE(inputs.value("result").value<MockResult>().unanswered, 3);
  }

 private:
  // A paper started, answered once and saved; then the app dies (no leave, no submission).
  // `results`: how many papers the figures held before.
  void leaveAPaperRunning(qsizetype& results) {
    QCoro::waitFor(live->state->openSession());
    QCoro::waitFor(live->state->refresh());
    results = live->state->analytics()->mocks.size();
    Paper p(*live);
    QVERIFY(p.started());
    p->choose(1);
    QVERIFY(p.saved());
  }

  void advance(qint64 ms) { live->server.clock().advanceMs(ms); }
};

QTEST_MAIN(TstMockExam)
#include "tst_mock_exam.moc"
