// The two performance pages over AppState loaded from a scripted backend: what their
// controllers make of a new, a light and a heavy user's figures, refreshes in place, the order
// and state of the topics, and the pages themselves in a window.
#include <qcoro/qcorotask.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "analytics_fixtures.h"
#include "core/theme.h"
#include "data/app_state.h"
#include "features/analytics/performance_controller.h"

using fixtures::User;

namespace {

// Lists topic ids in the order the controller presents them, which is what the ordering tests
// compare.
QStringList topicIds(const TopicPerformanceController& c) {
  QStringList out;
  for (const QVariant& t : c.topics()) out << t.toMap().value("id").toString();
  return out;
}

// Returns the topic with that id or an empty map, so a missing topic reads as not expanded with
// empty text instead of crashing the lookup.
QVariantMap topic(const TopicPerformanceController& c, const QString& id) {
  for (const QVariant& t : c.topics())
    if (t.toMap().value("id") == id) return t.toMap();
  return {};
}

QVariantMap subtopic(const QVariantMap& topic, const QString& id) {
  for (const QVariant& s : topic.value("subtopics").toList())
    if (s.toMap().value("id") == id) return s.toMap();
  return {};
}

}  // namespace

// All slots share one scripted backend and the AppState singleton. QtTest runs slots in
// declaration order, so the spinner test has to stay first and each later test loads its own user.
class TestPerformancePages : public QObject {
  Q_OBJECT

  fixtures::AnalyticsBackend backend;

  // The fixed date keeps labels and names stable, and fail is cleared so a failing test cannot
  // leak into the next load. The refresh is awaited before any check reads the controllers.
  void load(User user) {
    backend.reply = fixtures::analytics(user, QDate(2026, 3, 12));
    backend.fail = false;
    QCoro::waitFor(AppState::instance()->refresh());
  }

 private slots:
  // The Material style is set before any QML engine exists. AppState gets the backend's port, but
  // the session is left for the first test to open.
  void initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppState::initialize(backend.port);
  }

  // Runs first: AppState has no analytics until the session opens.
  void spinnerUntilLoadedThenInPlace() {
    // Both controllers are made before any data arrives, so this checks that they become loaded
    // and emit changed in place once the session opens.
    PerformanceController overview;
    TopicPerformanceController byTopic;
    QVERIFY(!overview.loaded());
    QVERIFY(!byTopic.loaded());
    QSignalSpy spy(&overview, &PerformanceController::changed);
    backend.reply = fixtures::analytics(User::Light, QDate(2026, 3, 12));
    QCoro::waitFor(AppState::instance()->openSession());
    QVERIFY(AppState::instance()->opened());
    QVERIFY(overview.loaded());
    QVERIFY(byTopic.loaded());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(overview.figures().value("attempted").toString(), "42");
  }

  // Only the keys listed are compared. 42 of 960 is 4.4% and shows 4%, and 861 of 960 is 89.7% and
  // shows 90%. A new user gets dashes where there is nothing to average.
  void overviewFigures_data() {
    QTest::addColumn<User>("user");
    QTest::addColumn<QVariantMap>("figures");
    QTest::addRow("new user") << User::New << QVariantMap{{"attempted", "0"},
                                                          {"accuracy", "\u2013"},
                                                          {"firstTry", "\u2013"},
                                                          {"completionText", "0 of 960 \u00B7 0%"},
                                                          {"avgTime", "\u2013"},
                                                          {"streak", "0 d"},
                                                          {"longest", "longest 0 d"},
                                                          {"attempts", "0"}};
    QTest::addRow("light user") << User::Light
                                << QVariantMap{{"attempted", "42"},
                                               {"accuracy", "62%"},
                                               {"firstTry", "62%"},
                                               {"right", "27"},
                                               {"wrong", "15"},
                                               {"blanks", "3"},
                                               {"completionText", "42 of 960 \u00B7 4%"},
                                               {"avgTime", "41 s"},
                                               {"streak", "1 d"},
                                               {"longest", "longest 2 d"}};
    QTest::addRow("heavy user") << User::Heavy
                                << QVariantMap{{"attempted", "861"},
                                               {"accuracy", "71%"},
                                               {"completionText", "861 of 960 \u00B7 90%"},
                                               {"avgTime", "48 s"},
                                               {"attempts", "12,486"}};
  }
  // The user is loaded before the controller is made, so this checks the first reading, not a
  // refresh.
  void overviewFigures() {
    QFETCH(User, user);
    QFETCH(QVariantMap, figures);
    load(user);
    PerformanceController c;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
      QCOMPARE(c.figures().value(it.key()).toString(), it.value().toString());
  }

  // One controller follows three loads, so every section must update in place. The weekly label
  // keys come back sorted as strings, which puts 11 before 2 for the indexes 2, 5, 8 and 11 of
  // twelve weeks.
  void sectionsPerUser() {
    load(User::New);
    PerformanceController c;
    QVERIFY(!c.hasMocks());
    QCOMPARE(c.revision().value("trailing").toString(), "nothing due yet");
    QCOMPARE(c.daily().value("values").toList().size(), 30);
    QCOMPARE(c.daily().value("caption").toString(), "0 answered \u00B7 active on 0 days");
    QCOMPARE(c.weekly().value("labels").toMap().keys(), (QStringList{"11", "2", "5", "8"}));

    load(User::Light);
    QVERIFY(c.hasMocks());
    QCOMPARE(c.mocks().value("values").toList(), (QVariantList{70}));
    QCOMPARE(c.mocks().value("caption").toString(), "Latest 70% \u00B7 best 70% \u00B7 1 paper");
    QCOMPARE(c.daily().value("labels").toMap().value("29").toString(), "12/3");
    QCOMPARE(c.daily().value("names").toList().at(29).toString(), "12 March: 12 answered, 8 right");
    // Revision answers are missing from the reply: the row shows 0, 0 and dashes.
    const QVariantMap review = c.modeRows().at(1).toMap();
    QCOMPARE(review.value("label").toString(), "Revision");
    QCOMPARE((QStringList{review.value("answers").toString(), review.value("questions").toString(),
                          review.value("right").toString(), review.value("time").toString()}),
             (QStringList{"0", "0", "\u2013", "\u2013"}));

    load(User::Heavy);
    QCOMPARE(c.mocks().value("values").toList().size(), 12);
    QVERIFY(c.mocks().value("caption").toString().endsWith("15 papers"));
    QCOMPARE(c.revision().value("trailing").toString(), "90%");  // 54 of 60
  }

  // refreshing is true while the task runs and false after it ends. The failure leaves the heavy
  // user's figures, and changed fires at least twice; fail is reset so later tests start clean.
  void failedRefreshKeepsTheFigures() {
    load(User::Heavy);
    PerformanceController c;
    backend.fail = true;
    QSignalSpy spy(&c, &PerformanceController::changed);
    auto task = c.refreshNow();
    QVERIFY(c.refreshing());
    QCoro::waitFor(task);
    QVERIFY(!c.refreshing());
    QVERIFY(c.loaded());
    QCOMPARE(c.figures().value("attempts").toString(), "12,486");
    QVERIFY(spy.count() >= 2);
    backend.fail = false;
  }

  // The same controller is reordered both by setWeakestFirst and by a reload. For the heavy user,
  // accuracy must never fall down the list, and a missing accuracy counts as 2.0, so blank topics
  // sit last.
  void topicOrder() {
    load(User::Light);
    TopicPerformanceController c;
    QVERIFY(!c.weakestFirst());
    const QStringList syllabus{"cat-periop",    "cat-trauma", "cat-anatomy",  "cat-physiology",
                               "cat-pathology", "cat-gi",     "cat-vascular", "cat-urology-ortho"};
    QCOMPARE(topicIds(c), syllabus);
    c.setWeakestFirst(true);
    // Two topics with figures (0.67 and 0.55), the weaker first; the rest, without accuracy or
    // without an entry at all (cat-gi), keep their syllabus order after them.
    QCOMPARE(topicIds(c),
             (QStringList{"cat-trauma", "cat-periop", "cat-anatomy", "cat-physiology",
                          "cat-pathology", "cat-gi", "cat-vascular", "cat-urology-ortho"}));
    load(User::Heavy);
    const QStringList weakest = topicIds(c);
    QCOMPARE(weakest.size(), 8);
    double last = -1;
    for (const QString& id : weakest) {
      const auto stat = AppState::instance()->analytics()->categories.value(id);
      QVERIFY(stat.accuracy.value_or(2.0) >= last);
      last = stat.accuracy.value_or(2.0);
    }
    c.setWeakestFirst(false);
    QCOMPARE(topicIds(c), syllabus);
  }

  // A topic's text uses the same attempted/available, percent right and time form as areaText. A
  // topic with no entry gets a dash and a completion of 0.
  void topicTexts() {
    load(User::Light);
    TopicPerformanceController c;
    const QVariantMap periop = topic(c, "cat-periop");
    QCOMPARE(periop.value("text").toString(), "13/120 \u00B7 67% right \u00B7 40 s");
    QCOMPARE(topic(c, "cat-gi").value("text").toString(), "\u2013");  // no entry
    QCOMPARE(topic(c, "cat-gi").value("completion").toDouble(), 0.0);
    QCOMPARE(periop.value("subtopics").toList().size(), 4);  // syllabus order, not re-sorted
    QCOMPARE(subtopic(periop, "sub-fluids").value("text").toString(),
             "6/30 \u00B7 45% right \u00B7 38 s");
  }

  // The weak subtopic is flagged inside its topic. The open state set by toggle survives reloading
  // the same user, and a second toggle closes the topic.
  void weakSubtopicsAndOpenTopicsSurviveARefresh() {
    load(User::Heavy);
    TopicPerformanceController c;
    const QStringList weak = AppState::instance()->analytics()->weak;
    QVERIFY(!weak.isEmpty());
    const QString weakSub = weak.first();
    const QString owner = AppState::instance()->subcategory(weakSub)->category_id;
    QVERIFY(!topic(c, owner).value("expanded").toBool());
    QVERIFY(subtopic(topic(c, owner), weakSub).value("weak").toBool());
    c.toggle(owner);
    QVERIFY(topic(c, owner).value("expanded").toBool());
    load(User::Heavy);
    QVERIFY(topic(c, owner).value("expanded").toBool());
    c.toggle(owner);
    QVERIFY(!topic(c, owner).value("expanded").toBool());
  }

  // The pages in a window: spinner-free once loaded, the mock section only with papers, and a
  // topic opened from the keyboard showing its weak subtopic in rose.
  void pagesInAWindow() {
    // The heavy user is loaded first, so the pages open without the spinner and with twelve mock
    // bars.
    load(User::Heavy);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Corvane
      ApplicationWindow {
        visible: true; width: 1600; height: 900
        property alias overview: overview
        property alias byTopic: byTopic
        PerformancePage { id: overview; width: 800; height: 900 }
        TopicPerformancePage { id: byTopic; x: 800; width: 800; height: 900 }
      }
    )",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* overview = root->property("overview").value<QQuickItem*>();
    auto* byTopic = root->property("byTopic").value<QQuickItem*>();

    auto* mocksCard = overview->findChild<QQuickItem*>("mocksCard");
    QVERIFY(mocksCard && mocksCard->property("visible").toBool());
    auto* spinner = overview->findChild<QQuickItem*>("loadingSpinner");
    QVERIFY(spinner && !spinner->property("visible").toBool());
    auto* mockBars = overview->findChild<QQuickItem*>("mockBars");
    QCOMPARE(mockBars->property("count").toInt(), 12);
    // The new user has no papers, so the same mocks card hides; loading the heavy user again shows
    // it without recreating the page.
    load(User::New);
    QVERIFY(!mocksCard->property("visible").toBool());
    load(User::Heavy);
    QVERIFY(mocksCard->property("visible").toBool());

    // Tab to the first topic and open it with Space.
    const QString weakSub = AppState::instance()->analytics()->weak.first();
    const QString owner = AppState::instance()->subcategory(weakSub)->category_id;
    // The window is activated so key clicks reach it. Tab is pressed up to 40 times until focus
    // lands on the card named topic_ plus the weak subtopic's owner.
    window->requestActivate();
    QQuickItem* head = nullptr;
    for (int i = 0; i < 40 && !head; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      QQuickItem* focus = window->activeFocusItem();
      if (focus && focus->objectName() == "topic_" + owner) head = focus;
    }
    QVERIFY2(head, "the topic's card is not reachable with Tab");
    QTest::keyClick(window, Qt::Key_Space);
    // QTRY_VERIFY polls until the weak subtopic's practise button appears, which shows the topic
    // has opened.
    QTRY_VERIFY(byTopic->findChild<QQuickItem*>("practise_" + weakSub));
    // Picks the subtopicMeter whose grandparent holds that practise button, which is the meter in
    // the weak subtopic's row.
    QQuickItem* meter = nullptr;
    for (QQuickItem* m : byTopic->findChildren<QQuickItem*>("subtopicMeter"))
      if (m->parentItem() &&
          m->parentItem()->parentItem()->findChild<QQuickItem*>("practise_" + weakSub))
        meter = m;
    QVERIFY(meter);
    QCOMPARE(meter->property("color").value<QColor>(), QColor(Brand::instance()->rose()));
  }
};

// Windows are shown here, so the full GUI application is needed.
QTEST_MAIN(TestPerformancePages)
#include "tst_performance_pages.moc"
