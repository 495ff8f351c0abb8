// The app's window used from the keyboard on the real local backend with the sample bank: the
// reading keys scroll the page that is shown, Tab keeps the focused item in sight, and a paper's
// keys still work after a click on its bottom bar.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "data/app_state.h"
#include "data/bank.h"
#include "features/common/toast.h"
#include "features/mock_exam/mock_exam_controller.h"
#include "live_backend.h"
#include "shell/router.h"
#include "window_helpers.h"

using namespace testing_support;

namespace {

qreal contentY(QQuickItem* view) { return view->property("contentY").toReal(); }
qreal lastY(QQuickItem* view) {
  return std::max<qreal>(0, view->property("contentHeight").toReal() - view->height());
}

// The nearest view around the item that scrolls, or null.
QQuickItem* viewAround(QQuickItem* item) {
  for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
    if (p->inherits("QQuickFlickable") && p->property("contentHeight").toReal() > p->height())
      return p;
  return nullptr;
}

// The question view of the page on top.
QQuickItem* questionView(QQuickWindow* window) {
  QObject* loader = stackOf(window)
                        ->property("currentItem")
                        .value<QQuickItem*>()
                        ->findChild<QObject*>("questionLoader");
  return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

}  // namespace

class TestKeyboardPages : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  QQuickItem* top() const { return stackOf(window)->property("currentItem").value<QQuickItem*>(); }
  bool topIs(const QString& name) {
    return QTest::qWaitFor([&] { return top() && top()->objectName() == name && settled(window); },
                           kWait);
  }

 private slots:
  void initTestCase() {
    Toast::instance()->setGap(0);
    live = liveOnSampleBank(QStringLiteral("keys@example.com"));
    AppState::initialize(*live->port);
    QCoro::waitFor(AppState::instance()->openSession());
    QCoro::waitFor(AppState::instance()->finishOnboarding(30, std::nullopt, std::nullopt,
                                                          QStringLiteral("Kay")));
    QVERIFY(AppState::instance()->opened());
    engine = std::make_unique<QQmlApplicationEngine>();
    window = loadMainWindow(*engine);
    QVERIFY(window);
    window->resize(1000, 520);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(waitShown(window, "dashboard"));
  }
  void cleanupTestCase() {
    engine.reset();
    live.reset();
  }
  void cleanup() {
    while (Router::instance()->depth() > 0) {
      Router::instance()->back();
      QVERIFY(QTest::qWaitFor([&] { return settled(window); }, kWait));
    }
  }

  // A screen reader's press on a subtopic's "Practise" opens one set, as a click does.
  void pressOnPractiseOpensOneSet() {
    const Category topic = AppState::instance()->categories().first();
    const Subcategory sub = AppState::instance()->subsOf(topic.id).first();
    Router::instance()->push(Router::TopicPerformance);
    QVERIFY(topIs(QStringLiteral("topicPerformancePage")));
    QQuickItem* head = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (head = findAny(top(), "topic_" + topic.id)); }, kWait));
    QMetaObject::invokeMethod(head, "clicked");
    QQuickItem* practise = nullptr;
    QVERIFY(
        QTest::qWaitFor([&] { return (practise = findAny(top(), "practise_" + sub.id)); }, kWait));
    QQmlExpression press(qmlContext(practise), practise,
                         QStringLiteral("Accessible.pressAction()"));
    press.evaluate();
    QVERIFY2(!press.hasError(), qPrintable(press.error().toString()));
    QCOMPARE(Router::instance()->depth(), 2);
  }

  // The same on the Mock exams tab: a format's card opens one rules page, the running paper's
  // card one paper page.
  void pressOnTheMockTabsCardsOpensOnePage() {
    const MockFormat format = AppState::instance()->bank()->formats().first();
    const MockPaper running = QCoro::waitFor(AppState::instance()->bank()->startMock(format.code));
    click(window, find(window, QStringLiteral("tab_2")));
    QQuickItem* resume = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (resume = find(window, "resumeCard")); }, kWait));
    QQuickItem* card = find(window, "format_" + format.code);
    QVERIFY(card);
    const auto press = [](QQuickItem* item) {
      QQmlExpression e(qmlContext(item), item, QStringLiteral("Accessible.pressAction()"));
      e.evaluate();
      return !e.hasError();
    };
    QVERIFY(press(card));
    QCOMPARE(Router::instance()->depth(), 1);
    QVERIFY(topIs(QStringLiteral("mockInstructions")));
    Router::instance()->back();
    QVERIFY(QTest::qWaitFor([&] { return settled(window); }, kWait));
    QVERIFY(press(resume));
    QCOMPARE(Router::instance()->depth(), 1);
    Router::instance()->popToRoot();
    QVERIFY(QTest::qWaitFor([&] { return settled(window); }, kWait));
    QCoro::waitFor(AppState::instance()->bank()->abandonMock(running.id));
    click(window, find(window, QStringLiteral("tab_0")));
  }

  // Page Down, End and Home move the page shown, on the home tab and on a page opened over it,
  // with the focus nowhere in particular.
  void readingKeysScrollThePageShown() {
    QQuickItem* dashboard = find(window, "dashboardList");
    QVERIFY(dashboard);
    QVERIFY2(lastY(dashboard) > 100, "the dashboard fits the window: nothing to scroll");
    dashboard->setProperty("contentY", 0);
    QTest::keyClick(window, Qt::Key_PageDown);
    QVERIFY(contentY(dashboard) > 100);
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(contentY(dashboard), lastY(dashboard));
    QTest::keyClick(window, Qt::Key_Home);
    QCOMPARE(contentY(dashboard), 0.0);

    Router::instance()->push(Router::Privacy, {}, Router::ResultHandler());
    QVERIFY(topIs("privacyScreen"));
    QQuickItem* page = top()->property("flickable").value<QQuickItem*>();
    QVERIFY(page);
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(contentY(page) > 100);
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(contentY(page), lastY(page));
    // The page under it did not move.
    QCOMPARE(contentY(dashboard), 0.0);
  }

  // Each Tab that lands in a scrolling page brings the focused item into sight.
  void tabKeepsTheFocusInSight() {
    QQuickItem* dashboard = find(window, "dashboardList");
    dashboard->setProperty("contentY", 0);
    bool scrolled = false;
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      QQuickItem* focused = window->activeFocusItem();
      QQuickItem* view = viewAround(focused);
      if (view != dashboard) continue;
      QTRY_VERIFY([&] {
        auto* content = view->property("contentItem").value<QQuickItem*>();
        const QRectF r =
            focused->mapRectToItem(content, QRectF(0, 0, focused->width(), focused->height()));
        return r.top() >= contentY(view) - 0.5 &&
               r.bottom() <= contentY(view) + view->height() + 0.5;
      }());
      scrolled = scrolled || contentY(dashboard) > 0;
    }
    QVERIFY2(scrolled, "no Tab reached an item below the fold");
  }

  // A text box taller than its scrolling view keeps the line with the cursor in sight when it
  // takes the focus (the box is not scrolled back to its top).
  void aLongTextKeepsItsCursorInSight() {
    QQmlComponent component(engine.get());
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ScrollView { width: 300; height: 120; TextArea { objectName: \"box\" } }",
        QUrl());
    std::unique_ptr<QQuickItem> scroller(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(scroller, qPrintable(component.errorString()));
    scroller->setParentItem(window->contentItem());
    scroller->setZ(100);
    auto* box = findAny(scroller.get(), "box");
    QStringList lines;
    for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Line %1").arg(i);
    box->setProperty("text", lines.join(u'\n'));
    box->forceActiveFocus();
    box->setProperty("cursorPosition", box->property("length"));
    QQuickItem* view = box->parentItem();
    while (view && !view->inherits("QQuickFlickable")) view = view->parentItem();
    QVERIFY(view);
    QTest::qWait(200);  // the focus change has been followed
    const QRectF cursor = box->property("cursorRectangle").toRectF();
    QVERIFY2(
        cursor.bottom() > contentY(view) && cursor.top() < contentY(view) + view->height(),
        qPrintable(
            QStringLiteral("cursor at %1, view from %2").arg(cursor.top()).arg(contentY(view))));
  }

  // F5 refreshes the Questions tab wherever the focus is (here: nowhere in the page, after a
  // click on the tab), and not while another page is open over it.
  void refreshKeyOnTheQuestionsTab() {
    click(window, find(window, "tab_1"));
    QVERIFY(waitShown(window, "questionBankPage"));
    QQuickItem* bank = find(window, "questionBankPage");
    QSignalSpy asked(bank, SIGNAL(refreshRequested()));
    QTest::keyClick(window, Qt::Key_F5);
    QCOMPARE(asked.count(), 1);
    QTRY_VERIFY(!bank->property("refreshing").toBool());
    Router::instance()->push(Router::Privacy, {}, Router::ResultHandler());
    QVERIFY(topIs("privacyScreen"));
    QTest::keyClick(window, Qt::Key_F5);
    QCOMPARE(asked.count(), 1);
    Router::instance()->back();
    QVERIFY(QTest::qWaitFor([&] { return settled(window); }, kWait));
    click(window, find(window, "tab_0"));
  }

  // A click on the bottom bar of a paper or of its review leaves the keys with the page: letters
  // choose, arrows move, and the reading keys scroll the question.
  // The summary of a finished set is closed from the keyboard: Esc closes it and leaves the page
  // up, Enter takes "Done", which closes the page too.
  void setSummaryByKeyboard() {
    Router::instance()->push(Router::Practice,
                             {{"title", QStringLiteral("Keys")},
                              {"filter", QVariantMap{{"filter", "all"}, {"limit", 1}}}},
                             Router::ResultHandler());
    QVERIFY(topIs("practiceSession"));
    auto* set = top()->property("controller").value<QObject*>();
    QTRY_COMPARE_WITH_TIMEOUT(set->property("status").toString(), QStringLiteral("ready"), kWait);
    QObject* summary = top()->findChild<QObject*>("summaryDialog");
    QVERIFY(summary);
    QTest::keyClick(window, Qt::Key_B);
    QTest::keyClick(window, Qt::Key_Return);  // "Check answer"
    QTRY_COMPARE_WITH_TIMEOUT(set->property("mainAction").toString(), QStringLiteral("finish"),
                              kWait);
    QTest::keyClick(window, Qt::Key_Return);  // "Finish"
    QTRY_VERIFY(summary->property("opened").toBool());

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!summary->property("visible").toBool());
    QVERIFY(topIs("practiceSession"));

    QTest::keyClick(window, Qt::Key_Return);  // "Finish" again
    QTRY_VERIFY(summary->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Return);  // "Done"
    QTRY_VERIFY_WITH_TIMEOUT(Router::instance()->depth() == 0, kWait);
  }

  void paperKeysAfterAClickOnTheBottomBar() {
    const MockFormat mini = AppState::instance()->bank()->formats().first();
    Router::instance()->push(Router::MockInstructions, {{"format", QVariant::fromValue(mini)}},
                             Router::ResultHandler());
    QVERIFY(topIs("mockInstructions"));
    click(window, find(window, "startButton"));
    QVERIFY(topIs("mockSession"));
    auto* paper = top()->property("controller").value<MockExamController*>();
    QVERIFY(paper);
    QTRY_COMPARE_WITH_TIMEOUT(paper->status(), QStringLiteral("running"), kWait);

    click(window, find(window, "mainButton"));  // "Next"
    QTRY_COMPARE(paper->index(), 1);
    QTest::keyClick(window, Qt::Key_B);
    QCOMPARE(paper->currentChosen(), 1);
    QTest::keyClick(window, Qt::Key_Left);
    QCOMPARE(paper->index(), 0);
    QQuickItem* view = questionView(window);
    QVERIFY(view);
    if (lastY(view) > 0) {
      QTest::keyClick(window, Qt::Key_End);
      QTRY_COMPARE(contentY(view), lastY(view));
    }

    paper->submit();
    paper->confirmSubmit();
    QVERIFY(topIs("mockResults"));
    QMetaObject::invokeMethod(findAny(top(), "reviewRow1"), "clicked");
    QVERIFY(topIs("mockReview"));
    click(window, find(window, "mainButton"));  // "Next"
    QTest::keyClick(window, Qt::Key_Left);      // back to the first, from the keyboard
    view = questionView(window);
    QVERIFY(view);
    QTRY_VERIFY(view->property("number").toInt() == 1);
    // The explanation below the options makes every review longer than this window.
    QVERIFY(lastY(view) > 0);
    QTest::keyClick(window, Qt::Key_PageDown);
    QTRY_VERIFY(contentY(view) > 100);
  }
};

QTEST_MAIN(TestKeyboardPages)
#include "tst_keyboard_pages.moc"
