// The practice page's controller against the real local backend: loading, choosing, checking,
// moving, finishing, the answer mode and practice session sent with each answer, failures, and
// what leaving the page starts.
#include <QSignalSpy>
#include <QTest>

#include "data/bank_exception.h"
#include "features/common/toast.h"
#include "features/practice_session/practice_controller.h"
#include "features/practice_session/practice_rules.h"
#include "live_backend.h"

namespace {

PracticeFilter filterOf(const QString& key, int limit) {
  PracticeFilter f;
  f.filter = key;
  f.limit = limit;
  return f;
}

// A controller on the live backend with a manual clock (microseconds) and a refresh counter.
struct Page {
  std::unique_ptr<PracticeController> c = std::make_unique<PracticeController>();
  qint64 nowUs = 1'000'000;
  int refreshes = 0;

  explicit Page(LiveBackend& live) {
    c->setAppState(live.state.get());
    c->setClock([this] { return nowUs; });
    c->setRefresher([this] { ++refreshes; });
  }
  PracticeController* operator->() const { return c.get(); }

  bool waitLoaded() {
    return QTest::qWaitFor([&] { return c->status() != QLatin1String("loading"); }, 15000);
  }
  // Picks an option and checks it; true once the result has arrived.
  bool answer(int option) {
    c->choose(option);
    const int before = c->answeredCount();
    c->check();
    return QTest::qWaitFor([&] { return !c->busy() && c->answeredCount() > before; }, 15000);
  }
  int rightOption() const { return fixtureAnswer(c->currentId()); }
  int wrongOption() const { return (rightOption() + 1) % 5; }
};

}  // namespace

class TstPracticeSession : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;

 private slots:
  void initTestCase() {
    Toast::instance()->setGap(0);
    live = std::make_unique<LiveBackend>();
  }
  void init() {
    live->port->requests.clear();
    live->port->failNext.clear();
    live->port->holdMs = 0;
    Toast::instance()->clear();
  }

  void fullSetAllRight() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 4)));
    page->load();
    QVERIFY(page.waitLoaded());
    QCOMPARE(page->status(), QStringLiteral("ready"));
    QCOMPARE(page->count(), 4);
    QVERIFY(page->sessionId().has_value());

    QSignalSpy finish(page.c.get(), &PracticeController::finishRequested);
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(page->index(), i);
      QCOMPARE(page->mainAction(), QStringLiteral("check"));
      QVERIFY(!page->mainEnabled());  // nothing chosen yet
      QVERIFY(page.answer(page.rightOption()));
      QVERIFY(page->currentAnswered());
      QCOMPARE(page->currentPack().value<AnswerPack>().answer, page.rightOption());
      QCOMPARE(page->progress(), (i + 1) / 4.0);
      if (i < 3) {
        QCOMPARE(page->mainText(), QStringLiteral("Next question"));
        page->activateMain();
      }
    }
    QCOMPARE(page->mainText(), QStringLiteral("Finish"));
    QVERIFY(page->mainEnabled());
    page->activateMain();
    QCOMPARE(finish.count(), 1);
    QCOMPARE(page->summaryTitle(), QStringLiteral("Set complete"));
    QCOMPARE(page->summaryText(), QStringLiteral("You answered 4 of 4 and got 4 right (100%)."));

    // Every answer carried the set's practice session and the practice mode.
    const auto answers = live->port->actions("answer");
    QCOMPARE(answers.size(), 4);
    for (const QJsonObject& a : answers) {
      QCOMPARE(a.value("session").toString(), *page->sessionId());
      QCOMPARE(a.value("mode").toString(), QStringLiteral("practice"));
    }
  }

  void oneOfThreeRight() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 3)));
    page->load();
    QVERIFY(page.waitLoaded());
    QCOMPARE(page->count(), 3);
    QVERIFY(page.answer(page.rightOption()));
    page->next();
    QVERIFY(page.answer(page.wrongOption()));
    QVERIFY(!page->results().value(page->currentId()).correct);
    page->next();
    QVERIFY(page.answer(page.wrongOption()));
    QCOMPARE(page->summaryText(),
             QStringLiteral("You answered 3 of 3 and got 1 right (33%).\n\n"
                            "The 2 you got wrong come back in Revision tomorrow."));
  }

  // The answer mode follows the filter; a preset set sends no practice session.
  void modeAndSession_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("mode");
    QTest::addRow("review") << "review"
                            << "review";
    QTest::addRow("revision") << "revision"
                              << "review";
    QTest::addRow("all") << "all"
                         << "practice";
    QTest::addRow("wrong") << "wrong"
                           << "practice";
    QTest::addRow("flagged") << "flagged"
                             << "practice";
    QTest::addRow("bookmarked") << "bookmarked"
                                << "practice";
    QTest::addRow("unseen") << "unseen"
                            << "practice";
  }
  void modeAndSession() {
    QFETCH(QString, filter);
    QFETCH(QString, mode);
    // The questions come from a search, so the set's content does not depend on the filter.
    const QList<Question> found = QCoro::waitFor(live->bank()->search(QStringLiteral("Fixture")));
    QVERIFY(found.size() >= 2);
    live->port->requests.clear();

    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf(filter, 20)));
    page->setPresetQuestions(std::optional<QList<Question>>(found.mid(0, 2)));
    page->load();
    QCOMPARE(page->status(), QStringLiteral("ready"));  // no request for a preset set
    QVERIFY(live->port->actions("practice").isEmpty());
    QVERIFY(page.answer(page.rightOption()));
    const auto answers = live->port->actions("answer");
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].value("mode").toString(), mode);
    QVERIFY(!answers[0].contains("session"));
    QCOMPARE(answers[0].value("question").toString(), page->currentId());
  }

  void timeRunsFromFirstAppearance() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 3)));
    page->load();
    QVERIFY(page.waitLoaded());
    const QString first = page->currentId();
    QCOMPARE(page->shownAt(first), std::optional<qint64>(page.nowUs));

    page.nowUs += 7'250'900;  // 7,250.9 ms later
    QVERIFY(page.answer(page.rightOption()));
    QCOMPARE(live->port->actions("answer").last().value("ms").toInteger(), 7250);

    page.nowUs += 1'000'000;
    page->next();
    const QString second = page->currentId();
    const qint64 secondShown = page.nowUs;
    QCOMPARE(page->shownAt(second), std::optional<qint64>(secondShown));

    // Going back and forth restarts nothing, and an answered question shows its result.
    page.nowUs += 5'000'000;
    page->back();
    QCOMPARE(page->currentId(), first);
    QCOMPARE(page->mainAction(), QStringLiteral("next"));
    QVERIFY(!page->canChoose());
    page->choose(0);  // ignored: the question is answered
    QCOMPARE(page->currentChosen(), fixtureAnswer(first));
    page->next();
    QCOMPARE(page->shownAt(second), std::optional<qint64>(secondShown));

    // More than an hour on screen reports one hour.
    page.nowUs += 2 * 3'600'000'000LL;
    QVERIFY(page.answer(page.rightOption()));
    QCOMPARE(live->port->actions("answer").last().value("ms").toInteger(), 3'600'000);
  }

  void failedCheckKeepsChoiceAndTime() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    const QString id = page->currentId();
    const qint64 shown = *page->shownAt(id);

    live->port->failNext.insert("answer", "rate_limited");
    page.nowUs += 2'000'000;
    page->choose(page.wrongOption());
    page->check();
    QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, 15000));
    QVERIFY(!page->currentAnswered());
    QCOMPARE(page->currentChosen(), page.wrongOption());
    QCOMPARE(page->mainAction(), QStringLiteral("check"));
    QVERIFY(page->mainEnabled());
    QCOMPARE(Toast::instance()->message(), BankException::messageFor("rate_limited"));
    QCOMPARE(Toast::instance()->message(),
             QStringLiteral("You have reached the question limit for now. Please take a break and "
                            "try again later."));

    // Again: a fresh measurement from the same first-shown time.
    page.nowUs += 3'000'000;
    QVERIFY(page.answer(page->currentChosen()));
    QCOMPARE(*page->shownAt(id), shown);
    const auto answers = live->port->actions("answer");
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[0].value("ms").toInteger(), 2000);
    QCOMPARE(answers[1].value("ms").toInteger(), 5000);
    QCOMPARE(answers[1].value("chosen").toInt(), page.wrongOption());
  }

  void busyBlocksASecondCheck() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    live->port->holdMs = 300;
    page->choose(page.rightOption());
    page->check();
    QVERIFY(page->busy());
    QVERIFY(!page->mainEnabled());
    page->check();
    QCOMPARE(page->handleKey(Qt::Key_Return), false);
    QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, 15000));
    QCOMPARE(live->port->actions("answer").size(), 1);
    QVERIFY(page->currentAnswered());
  }

  // A tap while the check runs does not change what was sent, and the verdict shown is the one
  // for the option the service marked.
  void aTapDuringTheCheckKeepsTheVerdictOfTheSentOption_data() {
    QTest::addColumn<bool>("sentRight");
    QTest::newRow("sent wrong, then tapped the right one") << false;
    QTest::newRow("sent right, then tapped a wrong one") << true;
  }
  void aTapDuringTheCheckKeepsTheVerdictOfTheSentOption() {
    QFETCH(bool, sentRight);
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    const int sent = sentRight ? page.rightOption() : page.wrongOption();
    const int tapped = sentRight ? page.wrongOption() : page.rightOption();
    live->port->holdMs = 300;
    page->choose(sent);
    page->check();
    QVERIFY(page->busy());
    page->choose(tapped);
    QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, 15000));
    QVERIFY(page->currentAnswered());
    QCOMPARE(page->currentChosen(), sent);
    QCOMPARE(live->port->actions("answer").last().value("chosen").toInt(), sent);
    QCOMPARE(page->summaryText(), practice::summaryText(1, 2, sentRight ? 1 : 0));
  }

  void loadFailureAndTryAgain() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    live->port->failNext.insert("practice", "rate_limited");
    page->load();
    QVERIFY(page.waitLoaded());
    QCOMPARE(page->status(), QStringLiteral("error"));
    QCOMPARE(page->errorText(), BankException::messageFor("rate_limited"));
    QCOMPARE(page->mainAction(), QString());

    page->load();  // "Try again"
    QCOMPARE(page->status(), QStringLiteral("loading"));
    QVERIFY(page.waitLoaded());
    QCOMPARE(page->status(), QStringLiteral("ready"));
    QCOMPARE(page->errorText(), QString());
  }

  void emptySet() {
    // A fresh user has nothing wrong yet.
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("flagged", 20)));
    page->load();
    QVERIFY(page.waitLoaded());
    QCOMPARE(page->status(), QStringLiteral("empty"));
    QCOMPARE(page->emptyText(),
             QStringLiteral(
                 "No flagged questions. Tap the flag on a question to add it to your revision."));
    QCOMPARE(page->mainAction(), QString());
    QVERIFY(!page->canBack());
    QCOMPARE(page->handleKey(Qt::Key_A), false);
  }

  void leavingRefreshesOnlyAfterACheck() {
    {
      Page page(*live);
      page->setFilter(QVariant::fromValue(filterOf("all", 2)));
      page->load();
      QVERIFY(page.waitLoaded());
      page->choose(0);
      page->close();
      page->close();
      QCOMPARE(page.refreshes, 0);
    }
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    QVERIFY(page.answer(page.rightOption()));
    page->close();
    page->close();
    QCOMPARE(page.refreshes, 1);
    int* counter = &page.refreshes;
    page.c.reset();  // the page itself going away does not refresh a second time
    QCOMPARE(*counter, 1);
  }

  void leavingWithoutCallingCloseStillRefreshes() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    QVERIFY(page.answer(page.rightOption()));
    page.c.reset();
    QCOMPARE(page.refreshes, 1);
  }

  // Leaving while "Check answer" waits: the verdict is dropped, but the service took the answer,
  // so the figures are asked for again once it has, whether the page is still sliding out or
  // already gone.
  void replyAfterCloseIsDropped_data() {
    QTest::addColumn<bool>("pageGone");
    QTest::newRow("page closed") << false;
    QTest::newRow("page gone") << true;
  }

  void replyAfterCloseIsDropped() {
    QFETCH(bool, pageGone);
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 2)));
    page->load();
    QVERIFY(page.waitLoaded());
    live->port->holdMs = 200;
    page->choose(page.rightOption());
    const int before = live->port->finished;
    page->check();
    page->close();
    QCOMPARE(page.refreshes, 0);  // nothing had been checked yet
    if (pageGone) page.c.reset();
    QVERIFY(QTest::qWaitFor([&] { return live->port->finished > before; }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return page.refreshes == 1; }, 5000));
    if (!pageGone) QVERIFY(page->results().isEmpty());
  }

  void keyboardDoesOnlyWhatTheButtonsDo() {
    Page page(*live);
    page->setFilter(QVariant::fromValue(filterOf("all", 3)));
    page->load();
    QVERIFY(page.waitLoaded());

    QCOMPARE(page->handleKey(Qt::Key_Left), false);    // "Back" is disabled on the first
    QCOMPARE(page->handleKey(Qt::Key_Right), false);   // no "Next question" before a check
    QCOMPARE(page->handleKey(Qt::Key_Return), false);  // nothing chosen: "Check answer" is off
    QCOMPARE(page->handleKey(Qt::Key_F), false);       // no sixth option
    QCOMPARE(page->handleKey(Qt::Key_6), false);
    QVERIFY(page->handleKey(Qt::Key_C));
    QCOMPARE(page->currentChosen(), 2);
    QVERIFY(page->handleKey(Qt::Key_2));
    QCOMPARE(page->currentChosen(), 1);
    QVERIFY(live->port->actions("answer").isEmpty());  // choosing sends nothing

    page.c->choose(page.rightOption());
    QVERIFY(page->handleKey(Qt::Key_Enter));  // "Check answer"
    QVERIFY(QTest::qWaitFor([&] { return page->currentAnswered(); }, 15000));
    QCOMPARE(page->handleKey(Qt::Key_A), false);  // answered: options no longer respond
    QVERIFY(page->currentChosen() == page.rightOption());

    QVERIFY(page->handleKey(Qt::Key_Right));  // "Next question"
    QCOMPARE(page->index(), 1);
    QCOMPARE(page->handleKey(Qt::Key_Right), false);  // unanswered: cannot skip
    QVERIFY(page->handleKey(Qt::Key_Left));
    QCOMPARE(page->index(), 0);
    QVERIFY(page->handleKey(Qt::Key_Return));  // "Next question" again
    QCOMPARE(page->index(), 1);
    QCOMPARE(live->port->actions("answer").size(), 1);
  }

  void presetFromQmlMaps() {
    // The search page hands questions over as values; maps in the service's shape work too.
    Page page(*live);
    page->setFilter(QVariantMap{{"filter", "all"}, {"limit", 20}});
    QVariantList list{QVariantMap{{"id", "q1"},
                                  {"subcategory_id", "sub-a1"},
                                  {"stem", "S"},
                                  {"question", "Q"},
                                  {"options", QStringList{"a", "b"}}}};
    page->setPresetQuestions(QVariant(list));
    page->load();
    QCOMPARE(page->status(), QStringLiteral("ready"));
    QCOMPARE(page->currentId(), QStringLiteral("q1"));
    QCOMPARE(page->filter().filter, QStringLiteral("all"));
    QCOMPARE(page->filter().limit, 20);

    Page none(*live);
    none->setPresetQuestions(QVariant());
    QVERIFY(!none->presetVariant().isValid());
  }
};

QTEST_MAIN(TstPracticeSession)
#include "tst_practice_session.moc"
