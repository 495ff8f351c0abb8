// The question bank pages' controllers over AppState and a scripted backend: the bank's topics
// before and after analytics, the topic page's choice, titles and weak colours, custom practice's
// locking and the set it asks for, and search with its three-letter rule, toasts and hand-over.
#include <QColor>
#include <QTest>

#include "bank_page_controller.h"
#include "category_controller.h"
#include "custom_practice_controller.h"
#include "data/bank.h"
#include "search_controller.h"
#include "state_fixture.h"

// Lets PracticeStart be held in a QVariant, for instance in a signal spy or a test data column.
Q_DECLARE_METATYPE(PracticeStart)

namespace {

// Compares starts by the JSON object that RemoteBank would send for their filter, not by the
// filter's fields.
QJsonObject requestOf(const PracticeStart& s) { return RemoteBank::practiceRequest(s.filter); }

// Builds the smallest question the search reply needs: five options and always subtopic s1. Only
// the id differs from one question to the next.
QJsonObject question(const char* id) {
  return {{"id", id},
          {"subcategory_id", "s1"},
          {"stem", "S"},
          {"question", "Q"},
          {"options", QJsonArray{"A", "B", "C", "D", "E"}}};
}

template <class C>
void attach(C& c, StateFixture& f) {
  c.setAppState(&f.state);
  c.setOpener(f.opener());
}

}  // namespace

class TestBrowsePages : public QObject {
  Q_OBJECT

 private slots:
  // ---- the Questions tab -----------------------------------------------------------------
  void bankBeforeAnalytics() {
    // StateFixture(false) gives a state with no analytics, which is why the header falls back to
    // "Choose a topic." and the tiles show no progress.
    StateFixture f(false);
    QuestionBankController c;
    attach(c, f);
    QCOMPARE(c.header(), "Choose a topic.");
    const QVariantList tiles = c.tiles();
    QCOMPARE(tiles.size(), 2);
    QCOMPARE(tiles[0].toMap()["name"].toString(), "Anatomy");  // service order
    // Without analytics each tile's fraction is 0 and its trailing text is empty, the same as
    // areaFraction and areaTrailing give for no statistic.
    QCOMPARE(tiles[0].toMap()["fraction"].toDouble(), 0.0);
    QCOMPARE(tiles[0].toMap()["trailing"].toString(), "");
  }

  void bankWithAnalytics() {
    StateFixture f;
    QuestionBankController c;
    attach(c, f);
    // The figures come from the fixture's analytics, with thousands grouped by commas.
    QCOMPARE(c.header(), "1,234 questions available to you \u00B7 56 done");
    const QVariantMap first = c.tiles()[0].toMap();
    // 40 attempted of 100 available gives the fraction 0.4, shown beside 63% right.
    QCOMPARE(first["fraction"].toDouble(), 0.4);
    QCOMPARE(first["trailing"].toString(), "40 of 100 \u00B7 63% right");
  }

  void pullToRefreshShowsUntilDone() {
    StateFixture f(false);
    QuestionBankController c;
    attach(c, f);
    // The delay keeps the refresh in flight after refreshNow returns, which is what lets
    // refreshing() be seen as true. withAnalytics makes the refreshed state carry figures.
    f.port.delayMs = 20;
    f.withAnalytics = true;
    QSignalSpy lists(&c, &StatePage::listsChanged);
    auto task = c.refreshNow();
    QVERIFY(c.refreshing());
    syncWait(std::move(task));
    QVERIFY(!c.refreshing());
    QCOMPARE(c.header(), "1,234 questions available to you \u00B7 56 done");
    QCOMPARE(lists.count(), 1);  // the topic list is rebuilt once, when the figures arrive
  }

  // ---- the topic page ---------------------------------------------------------------------
  void topicStart_data() {
    // Each row gives the subtopics tapped in order, the filter, and what the start should produce:
    // its title, the button label and the request sent.
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("filterKey");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QJsonObject>("sent");
    // With nothing chosen, the whole topic is sent as a category and the topic's name becomes the
    // title.
    QTest::addRow("none chosen") << QStringList{} << "all"
                                 << "Anatomy"
                                 << "Start \u00B7 all of Anatomy"
                                 << QJsonObject{{"action", "practice"},
                                                {"categories", QJsonArray{"c1"}},
                                                {"talmere", false},
                                                {"filter", "all"},
                                                {"limit", 20}};
    // With one subtopic chosen, that subtopic's name becomes the title.
    QTest::addRow("one chosen") << QStringList{"s2"} << "wrong"
                                << "Thorax"
                                << "Start \u00B7 1 subtopic"
                                << QJsonObject{{"action", "practice"},
                                               {"subcategories", QJsonArray{"s2"}},
                                               {"talmere", false},
                                               {"filter", "wrong"},
                                               {"limit", 20}};
    QTest::addRow("several, order kept") << QStringList{"s3", "s1"} << "unseen"
                                         << "Anatomy"
                                         << "Start \u00B7 2 subtopics"
                                         << QJsonObject{{"action", "practice"},
                                                        {"subcategories", QJsonArray{"s3", "s1"}},
                                                        {"talmere", false},
                                                        {"filter", "unseen"},
                                                        {"limit", 20}};
    // s3 is ticked and then unticked, leaving only s1, so the title is s1's name and the label is
    // singular.
    QTest::addRow("ticked and unticked") << QStringList{"s3", "s1", "s3"} << "all"
                                         << "Upper limb"
                                         << "Start \u00B7 1 subtopic"
                                         << QJsonObject{{"action", "practice"},
                                                        {"subcategories", QJsonArray{"s1"}},
                                                        {"talmere", false},
                                                        {"filter", "all"},
                                                        {"limit", 20}};
  }
  void topicStart() {
    QFETCH(QStringList, taps);
    QFETCH(QString, filterKey);
    QFETCH(QString, title);
    QFETCH(QString, label);
    QFETCH(QJsonObject, sent);
    StateFixture f;
    CategoryController c;
    attach(c, f);
    c.setCategoryId("c1");
    c.setFilterKey(filterKey);
    // The filter is set before the taps, and each tap goes through the same toggle a click on the
    // page would use.
    for (const QString& t : taps) c.toggleSubtopic(t);
    QCOMPARE(c.startLabel(), label);
    c.start();
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened[0].title, title);
    QCOMPARE(requestOf(f.opened[0]), sent);
  }

  void topicPage() {
    StateFixture f;
    CategoryController c;
    attach(c, f);
    c.setCategoryId("c1");
    QCOMPARE(c.name(), "Anatomy");
    // With nothing chosen there is nothing to clear, so canClear is false.
    QCOMPARE(c.status(), "Tap subtopics to choose, or start with all");
    QVERIFY(!c.canClear());
    const QVariantList subs = c.subtopics();
    QCOMPARE(subs.size(), 3);
    // s2 is weak: rose; s1 is not: maroon; s3 has no statistics: no meter.
    QCOMPARE(subs[0].toMap()["colour"].value<QColor>(), QColor(0x5C, 0x01, 0x1D));
    QCOMPARE(subs[1].toMap()["colour"].value<QColor>(), QColor(0xB5, 0x63, 0x6F));
    QCOMPARE(subs[1].toMap()["trailing"].toString(), "20 of 30 \u00B7 40% right");
    QVERIFY(subs[0].toMap()["hasStat"].toBool());
    QVERIFY(!subs[2].toMap()["hasStat"].toBool());
    QCOMPARE(subs[0].toMap()["subjects"].toStringList(),
             (QStringList{"Brachial plexus", "Shoulder"}));
    c.toggleSubtopic("s2");
    c.toggleSubtopic("s1");
    // Two ticked subtopics give "2 selected" and make Clear available; clear() then empties the
    // choice.
    QCOMPARE(c.status(), "2 selected");
    QVERIFY(c.canClear());
    c.clear();
    QVERIFY(c.chosen().isEmpty());
    // A subject chip starts at once with the current filter.
    c.setFilterKey("flagged");
    // startSubject ignores the ticked subtopics. It sends the one subtopic with a subject field
    // and the current "flagged" filter.
    c.startSubject("s1", "Shoulder");
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened[0].title, "Shoulder");
    QCOMPARE(requestOf(f.opened[0]), (QJsonObject{{"action", "practice"},
                                                  {"subcategories", QJsonArray{"s1"}},
                                                  {"subject", "Shoulder"},
                                                  {"talmere", false},
                                                  {"filter", "flagged"},
                                                  {"limit", 20}}));
  }

  void topicPageBeforeAnalytics() {
    StateFixture f(false);
    CategoryController c;
    attach(c, f);
    c.setCategoryId("c1");
    // Without analytics no subtopic row has a statistic, so none shows a meter.
    for (const QVariant& s : c.subtopics()) QVERIFY(!s.toMap()["hasStat"].toBool());
  }

  // ---- custom practice --------------------------------------------------------------------
  void customLocking() {
    StateFixture f;
    CustomPracticeController c;
    attach(c, f);
    QVERIFY(!c.canClear());
    QCOMPARE(c.chosenLine(), "None chosen: questions come from every topic.");
    c.toggleSubtopic("s2");
    // s2 belongs to c1 and s4 to c2, so ticking c1 below drops only s2.
    c.toggleSubtopic("s4");
    c.toggleTopic("c1");  // clears s2
    QCOMPARE(c.chosenTopics(), QStringList{"c1"});
    QCOMPARE(c.choice().subtopics, QStringList{"s4"});
    // Ticked counts c1's subtopics through the topic plus s4 chosen directly. Locked holds just
    // the subtopics covered by the chosen topic.
    QCOMPARE(c.tickedSubtopics(), (QStringList{"s1", "s2", "s3", "s4"}));
    QCOMPARE(c.lockedSubtopics(), (QStringList{"s1", "s2", "s3"}));
    // The count is topics plus subtopics chosen directly: c1 and s4 make 2.
    QCOMPARE(c.chosenLine(), "2 chosen");
    c.toggleSubtopic("s1");  // locked: nothing changes
    QCOMPARE(c.choice().subtopics, QStringList{"s4"});
    c.start();
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.opened[0].title, "Custom practice");
    // The directly chosen s4 comes first, followed by the chosen topic's subtopics s1 to s3. The
    // topic is not sent as a category.
    QCOMPARE(requestOf(f.opened[0]),
             (QJsonObject{{"action", "practice"},
                          {"subcategories", QJsonArray{"s4", "s1", "s2", "s3"}},
                          {"talmere", false},
                          {"filter", "all"},
                          {"limit", 20}}));
    c.toggleTopic("c1");  // unticked: none of its subtopics stays
    QVERIFY(c.chosenTopics().isEmpty());
    QCOMPARE(c.tickedSubtopics(), QStringList{"s4"});
    QVERIFY(c.lockedSubtopics().isEmpty());
    c.clear();
    QVERIFY(!c.canClear());
  }

  void customChoices() {
    StateFixture f;
    CustomPracticeController c;
    attach(c, f);
    QCOMPARE(c.lengths(), (QVariantList{10, 20, 30, 50}));
    QCOMPARE(c.length(), 20);
    QCOMPARE(c.startLabel(), "Start 20 questions");
    c.setLength(50);
    QCOMPARE(c.startLabel(), "Start 50 questions");
    c.setLength(40);  // not offered
    // 40 is not among the offered lengths, so the length stays at 50.
    QCOMPARE(c.length(), 50);
    c.setKind("text");
    c.setTalmere(true);
    c.setFilterKey("unseen");
    c.toggleTopic("c2");
    // Nothing disables the start button: every choice, even none, asks for a set.
    c.start();
    // Kind "text" is sent as images false; the talmere flag, the filter and the length 50 are sent
    // as set.
    QCOMPARE(requestOf(f.opened.last()), (QJsonObject{{"action", "practice"},
                                                      {"categories", QJsonArray{"c2"}},
                                                      {"talmere", true},
                                                      {"images", false},
                                                      {"filter", "unseen"},
                                                      {"limit", 50}}));
    c.clear();
    c.setKind("both");
    c.start();
    // clear() drops the topic but keeps talmere, the filter and the length. Kind "both" leaves the
    // images key out altogether.
    QCOMPARE(requestOf(f.opened.last()),
             (QJsonObject{
                 {"action", "practice"}, {"talmere", true}, {"filter", "unseen"}, {"limit", 50}}));
  }

  // ---- search ------------------------------------------------------------------------------
  void searchTooShortAsksNothing_data() {
    // Surrounding spaces are trimmed before the letters are counted, so "  ab  " is still too
    // short.
    QTest::addColumn<QString>("typed");
    QTest::addRow("two letters") << "ab";
    QTest::addRow("two letters in spaces") << "  ab  ";
    QTest::addRow("nothing") << "";
  }
  void searchTooShortAsksNothing() {
    QFETCH(QString, typed);
    StateFixture f;
    SearchController c;
    attach(c, f);
    QStringList toasts;
    c.setMessenger([&](const QString& t) { toasts << t; });
    c.setQuery(typed);
    syncWait(c.searchNow());
    QCOMPARE(toasts, QStringList{"Type at least three letters."});
    // A refused query never reaches the bank's search action, and the controller is not left busy.
    QVERIFY(f.qbankCalls("search").isEmpty());
    QVERIFY(!c.busy());
  }

  void searchHandsTheHitsOver() {
    StateFixture f;
    // The reply finds questions only for the trimmed query, so a hit also proves that the spaces
    // were removed before sending.
    f.qbank.reply = [](const QJsonObject& r) {
      if (r.value("query").toString() == "burns fluid")
        return QJsonObject{{"questions", QJsonArray{question("q7"), question("q9")}}};
      return QJsonObject{{"questions", QJsonArray{}}};
    };
    SearchController c;
    attach(c, f);
    QStringList toasts;
    QList<Question> handed;
    PracticeStart start;
    c.setMessenger([&](const QString& t) { toasts << t; });
    c.setPresetOpener([&](const QList<Question>& qs, const PracticeStart& s) {
      handed = qs;
      start = s;
    });
    // The delay keeps the search in flight after searchNow returns, so busy() can be seen as true.
    f.port.delayMs = 10;
    c.setQuery("  burns fluid ");
    auto task = c.searchNow();
    QVERIFY(c.busy());
    syncWait(std::move(task));
    QVERIFY(!c.busy());
    QCOMPARE(f.qbankCalls("search").size(), 1);
    QCOMPARE(f.qbankCalls("search")[0].body.value("query").toString(), "burns fluid");
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed[0].id, "q7");
    // The title is the trimmed query in curly quotes. The practice request carries no categories
    // and uses the default filter and length.
    QCOMPARE(start.title, "\u201Cburns fluid\u201D");
    QCOMPARE(requestOf(start),
             (QJsonObject{
                 {"action", "practice"}, {"talmere", false}, {"filter", "all"}, {"limit", 20}}));
    QVERIFY(toasts.isEmpty());
    // The page keeps its query for when the practice page closes.
    QCOMPARE(c.query(), "  burns fluid ");
    // Nothing found.
    c.setQuery("zebra");
    syncWait(c.searchNow());
    QCOMPARE(toasts, QStringList{"No questions found."});
    // Nothing found shows the toast and leaves the earlier hand-over untouched.
    QCOMPARE(handed.size(), 2);
    c.clear();
    QCOMPARE(c.query(), "");
  }

  void searchFailures_data() {
    QTest::addColumn<int>("kind");  // 0 service code, 1 something else
    QTest::addColumn<QStringList>("toasts");
    QTest::addRow("service code")
        << 0
        << QStringList{
               "You have reached the question limit for now. Please take a break and try "
               "again later."};
    QTest::addRow("malformed reply") << 1 << QStringList{};
  }
  void searchFailures() {
    QFETCH(int, kind);
    QFETCH(QStringList, toasts);
    StateFixture f;
    // A service error with code 429 and "rate_limited" is turned into the question-limit toast. A
    // reply whose questions field is not a list gives no toast at all, and neither case opens a
    // set.
    if (kind == 0)
      f.failures["search"] = [] { throw qbankError(429, "rate_limited"); };
    else
      f.qbank.reply = [](const QJsonObject&) { return QJsonObject{{"questions", "not a list"}}; };
    SearchController c;
    attach(c, f);
    QStringList shown;
    bool handed = false;
    c.setMessenger([&](const QString& t) { shown << t; });
    c.setPresetOpener([&](const QList<Question>&, const PracticeStart&) { handed = true; });
    c.setQuery("hernia");
    syncWait(c.searchNow());
    QCOMPARE(shown, toasts);
    QVERIFY(!handed);
    QVERIFY(!c.busy());
  }

  // A reply that comes after the page has been closed (its way off the screen still animating)
  // or has gone opens no set and shows no message.
  void searchPageClosedMeanwhile_data() {
    QTest::addColumn<bool>("hits");
    QTest::addColumn<bool>("deleted");
    QTest::addRow("closed, questions found") << true << false;
    QTest::addRow("closed, nothing found") << false << false;
    QTest::addRow("gone, questions found") << true << true;
  }
  void searchPageClosedMeanwhile() {
    QFETCH(bool, hits);
    QFETCH(bool, deleted);
    StateFixture f;
    // hits is captured by value, so the reply still knows its row after the test body moves on.
    f.qbank.reply = [hits](const QJsonObject&) {
      return QJsonObject{{"questions", hits ? QJsonArray{question("q1")} : QJsonArray{}}};
    };
    f.port.delayMs = 20;
    bool handed = false;
    QStringList messages;
    // The controller is made on the heap so that it can be deleted while its search is still in
    // flight.
    auto* c = new SearchController;
    attach(*c, f);
    c->setPresetOpener([&](const QList<Question>&, const PracticeStart&) { handed = true; });
    c->setMessenger([&](const QString& m) { messages << m; });
    c->setQuery("hernia");
    auto task = c->searchNow();
    // It is either deleted outright or only closed before the delayed reply arrives. Only the
    // closed one is deleted afterwards, once the wait is over.
    if (deleted)
      delete c;
    else
      c->close();
    syncWait(std::move(task));
    QVERIFY(!handed);
    QCOMPARE(messages, QStringList());
    if (!deleted) delete c;
  }
};

// QTEST_MAIN supplies the application object for the test run; QSignalSpy and the delayed replies
// need its event loop.
QTEST_MAIN(TestBrowsePages)
#include "tst_browse_pages.moc"
