// The revision pages' controllers over AppState and a scripted backend: every figure before
// analytics has loaded and after, the sets each entry starts, and the bookmark count following a
// toggle at once.
#include <QTest>

#include "../../question_bank/tests/state_fixture.h"
#include "data/bank.h"
#include "revision_controllers.h"

namespace {

// Turns a start's filter into the JSON request body the remote bank would send, so the tests
// compare practice sets by that form.
QJsonObject requestOf(const PracticeStart& s) { return RemoteBank::practiceRequest(s.filter); }

template <class C>
void attach(C& c, StateFixture& f) {
  // Controllers read nothing until they have state; the fixture's opener collects each
  // PracticeStart in f.opened for the assertions.
  c.setAppState(&f.state);
  c.setOpener(f.opener());
}

}  // namespace

class TestRevisionPages : public QObject {
  Q_OBJECT

 private slots:
  void revisionBeforeAnalytics() {
    // With false, the fixture loads no analytics and starts with no bookmarks, so every figure
    // should take its zero form.
    StateFixture f(false);
    RevisionController c;
    attach(c, f);
    QCOMPARE(c.dueNow(), "0");
    QVERIFY(!c.dueHighlighted());
    QCOMPARE(c.revisedToday(), "0");
    QCOMPARE(c.inSchedule(), "0");
    QCOMPARE(c.keptUp(), 0.0);
    QCOMPARE(c.keptUpText(), "nothing due yet");
    QCOMPARE(c.dueSubtitle(), "0 due now");
    QCOMPARE(c.incorrectSubtitle(), "0 with a wrong latest answer \u00B7 0 wrong more than once");
    QCOMPARE(c.flaggedSubtitle(), "0 flagged");
    QCOMPARE(c.bookmarksSubtitle(), "0 saved");
    QVERIFY(!c.showWeak());
  }

  void revisionWithAnalytics() {
    StateFixture f;
    RevisionController c;
    attach(c, f);
    QCOMPARE(c.dueNow(), "4");
    QVERIFY(c.dueHighlighted());
    QCOMPARE(c.revisedToday(), "5");
    QCOMPARE(c.inSchedule(), "12");
    // The text shows 1 overdue, so 0.75 means 3 done this week: 3 / (3 + 1).
    QCOMPARE(c.keptUp(), 0.75);
    QCOMPARE(c.keptUpText(), "75% \u00B7 1 overdue");
    QCOMPARE(c.incorrectSubtitle(), "7 with a wrong latest answer \u00B7 3 wrong more than once");
    QCOMPARE(c.bookmarksSubtitle(), "1 saved");
    QVERIFY(c.showWeak());
    // "gone" names no subtopic; s3 has no statistics.
    const QVariantList weak = c.weakTopics();
    // Two of the fixture's weak ids survive: the unresolvable one is dropped.
    QCOMPARE(weak.size(), 2);
    QCOMPARE(weak[0].toMap()["name"].toString(), "Thorax");
    QCOMPARE(weak[0].toMap()["subtitle"].toString(), "40% right over 30 answers");
    // The subtopic without statistics keeps its row, with the dash and zero answers.
    QCOMPARE(weak[1].toMap()["subtitle"].toString(), "\u2013 right over 0 answers");
  }

  // The entry column chooses which action revisionEntries calls. The expected limits differ: 20
  // for a revision or weak-topic set, 50 for due and flagged.
  void revisionEntries_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QJsonObject>("sent");
    QTest::addRow("start revision")
        << 0 << "Revision"
        << QJsonObject{
               {"action", "practice"}, {"talmere", false}, {"filter", "revision"}, {"limit", 20}};
    QTest::addRow("due for revision")
        << 1 << "Due for revision"
        << QJsonObject{
               {"action", "practice"}, {"talmere", false}, {"filter", "review"}, {"limit", 50}};
    QTest::addRow("flagged") << 2 << "Flagged"
                             << QJsonObject{{"action", "practice"},
                                            {"talmere", false},
                                            {"filter", "flagged"},
                                            {"limit", 50}};
    // A weak topic narrows by subcategory and uses the wrong filter, not the revision one.
    QTest::addRow("weak topic") << 3 << "Thorax"
                                << QJsonObject{{"action", "practice"},
                                               {"subcategories", QJsonArray{"s2"}},
                                               {"talmere", false},
                                               {"filter", "wrong"},
                                               {"limit", 20}};
  }
  void revisionEntries() {
    QFETCH(int, entry);
    QFETCH(QString, title);
    QFETCH(QJsonObject, sent);
    StateFixture f;
    RevisionController c;
    attach(c, f);
    // Each row triggers exactly one action, so entry must be from 0 to 3 for one start to be
    // recorded.
    if (entry == 0) c.startRevision();
    if (entry == 1) c.openDue();
    if (entry == 2) c.openFlagged();
    if (entry == 3) c.openWeak("s2");
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened[0].title, title);
    QCOMPARE(requestOf(f.opened[0]), sent);
  }

  void incorrectBeforeAnalytics() {
    StateFixture f(false);
    IncorrectController c;
    attach(c, f);
    // Only the leading count is checked; the rest of the intro is fixed text.
    QCOMPARE(c.intro().left(12), "0 questions ");
    QVERIFY(!c.canPractiseAll());
    QVERIFY(c.topics().isEmpty());
    c.practiseAll();  // disabled: opens nothing
    QVERIFY(f.opened.isEmpty());
  }

  void incorrectByTopic() {
    StateFixture f;
    IncorrectController c;
    attach(c, f);
    QCOMPARE(c.intro(),
             "7 questions where your latest answer was wrong. Practising them again keeps your "
             "earlier answers in your history.");
    QVERIFY(c.canPractiseAll());
    // c1: 40 attempted, 35 latest right; c2: none wrong.
    const QVariantList topics = c.topics();
    QCOMPARE(topics.size(), 1);
    QCOMPARE(topics[0].toMap()["subtitle"].toString(), "5 incorrect");
    // Both calls open, in call order, so opened[0] is the all-incorrect set and opened[1] the
    // topic set.
    c.practiseAll();
    c.practiseTopic("c1");
    QCOMPARE(f.opened.size(), 2);
    QCOMPARE(f.opened[0].title, "Incorrect questions");
    // Incorrect-question sets carry a limit of 30.
    QCOMPARE(requestOf(f.opened[0]),
             (QJsonObject{
                 {"action", "practice"}, {"talmere", false}, {"filter", "wrong"}, {"limit", 30}}));
    QCOMPARE(f.opened[1].title, "Anatomy");
    QCOMPARE(requestOf(f.opened[1]), (QJsonObject{{"action", "practice"},
                                                  {"categories", QJsonArray{"c1"}},
                                                  {"talmere", false},
                                                  {"filter", "wrong"},
                                                  {"limit", 30}}));
  }

  void incorrectInTotalButInNoTopic() {
    StateFixture f;
    QJsonObject a = StateFixture::analyticsJson();
    // An empty categories array keeps the total of 7 but leaves no topic with wrong answers, so
    // practising all must be disabled.
    a["categories"] = QJsonArray{};
    f.loadAnalytics(a);
    IncorrectController c;
    attach(c, f);
    QVERIFY(c.intro().startsWith("7 questions"));
    QVERIFY(!c.canPractiseAll());
  }

  void bookmarksFollowToggles() {
    StateFixture f;
    BookmarksController c;
    attach(c, f);
    QCOMPARE(c.heading(), "1 bookmarked question");
    QVERIFY(c.canPractise());
    QSignalSpy changed(&c, &StatePage::changed);
    // Delays the scripted service so the next assertions run before its reply.
    f.port.delayMs = 20;
    auto task = f.state.toggleBookmark("q2");
    // The count changes before the service answers.
    QCOMPARE(c.heading(), "2 bookmarked questions");
    // At least one changed emission lets bound QML re-read the heading without waiting for the
    // service.
    QVERIFY(changed.count() >= 1);
    // Lets the toggle finish before practising, so no request is still pending.
    syncWait(std::move(task));
    c.practise();
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened[0].title, "Bookmarks");
    QCOMPARE(
        requestOf(f.opened[0]),
        (QJsonObject{
            {"action", "practice"}, {"talmere", false}, {"filter", "bookmarked"}, {"limit", 50}}));
  }

  void noBookmarks() {
    StateFixture f(false);
    BookmarksController c;
    attach(c, f);
    // Zero takes its own wording, not "0 bookmarked questions".
    QCOMPARE(c.heading(), "No bookmarks yet");
    QVERIFY(!c.canPractise());
    c.practise();
    QVERIFY(f.opened.isEmpty());
  }
};

QTEST_MAIN(TestRevisionPages)
#include "tst_revision_pages.moc"
