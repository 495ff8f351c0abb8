// The question bank and revision pages in a window, used from the keyboard only: Tab walks the
// page in reading order, Space and Enter do what a click does, the search field has the focus on
// entry, Enter searches and Esc clears.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "category_controller.h"
#include "custom_practice_controller.h"
#include "revision_controllers.h"
#include "search_controller.h"
#include "state_fixture.h"

class TestBankKeyboard : public QObject {
  Q_OBJECT

  std::unique_ptr<StateFixture> f;
  // One engine serves every test. initTestCase creates it and adds the qrc import path, and
  // cleanupTestCase destroys it only after root, because every window is built from a component on
  // this engine.
  std::unique_ptr<QQmlEngine> engine;
  // Owns the window that the latest load built. Resetting it deletes that window, so only one
  // page's window and its Esc shortcut exist at a time.
  std::unique_ptr<QObject> root;
  // Points into root without owning it. Every key click and every focus query in these tests goes
  // through this window.
  QQuickWindow* window = nullptr;

  // Builds a window holding a StackView and pushes the page with StackView.Immediate, so no
  // transition runs and the page item exists once the call returns. A page name without a slash is
  // taken from question_bank/: "CategoryPage.qml" becomes
  // qrc:/qt/qml/Corvane/features/question_bank/CategoryPage.qml. A name with a slash, such as
  // "revision/RevisionPage.qml", is taken from features/ directly. The helper returns the item
  // that the QML open function got back from push.
  QQuickItem* load(const QString& page, const QVariantMap& props = {}) {
    // The old window is deleted before the new one is created, so its focus and shortcut cannot
    // take the keys meant for the next page.
    root.reset();
    QQmlComponent component(engine.get());
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Corvane
      ApplicationWindow {
        visible: true; width: 800; height: 1400
        property int backs: 0
        function open(url, props) { return stack.push(url, props, StackView.Immediate); }
        StackView { id: stack; anchors.fill: parent }
        // As the app's window: Esc is the user's back.
        Shortcut { sequences: ["Esc"]; onActivated: backs++ }
      }
    )",
                      QUrl());
    // The component has no parent, so root takes ownership of the created window.
    root.reset(component.create());
    window = qobject_cast<QQuickWindow*>(root.get());
    // This receives push's return value through the QML open function and is converted to a
    // QQuickItem at the end.
    QVariant item;
    QMetaObject::invokeMethod(
        root.get(), "open", Q_RETURN_ARG(QVariant, item),
        Q_ARG(QVariant, QStringLiteral("qrc:/qt/qml/Corvane/features/") +
                            (page.contains(u'/') ? page : QStringLiteral("question_bank/") + page)),
        Q_ARG(QVariant, props));
    // Key clicks reach the active focus item only in an active, exposed window. The 50 ms wait
    // then lets the page settle its initial focus before any test reads focused().
    window->requestActivate();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window);
    QTest::qWait(50);
    return item.value<QQuickItem*>();
  }

  // Walks up from the item that has active focus to the nearest ancestor with an objectName, so
  // focus on an unnamed inner item still reports its named control. It returns an empty string
  // when nothing has focus or no ancestor is named.
  QString focused() const {
    QQuickItem* i = window->activeFocusItem();
    while (i && i->objectName().isEmpty()) i = i->parentItem();
    return i ? i->objectName() : QString();
  }

  // The names focus visits on successive Tabs, until it comes back round.
  QStringList tabWalk(int most = 40) {
    // Each Tab appends the name that gets focus. The walk stops when the first name recorded comes
    // back, so a full cycle is listed once, starting at wherever the first Tab lands. If focus
    // never returns to that name, the walk stops after most presses.
    QStringList seen;
    for (int i = 0; i < most; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      const QString name = focused();
      // Only the first name ends the walk. A name repeated elsewhere in the cycle, such as the two
      // "subjectChip" entries, is kept each time.
      if (!seen.isEmpty() && name == seen.first()) break;
      seen << name;
    }
    return seen;
  }

  // QTest types into widgets only; a window gets one key at a time.
  void type(const char* text) {
    // Sends each character as its own key click until the terminating zero, so "ab" is two
    // presses, and each press goes through the window's focus handling.
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
  }

  void tabTo(const QString& name) {
    // Presses nothing if the name already has focus. Otherwise it tabs at most 40 times, wrapping
    // round the cycle if needed, and the comparison then records a failure if the name was never
    // reached.
    for (int i = 0; i < 40 && focused() != name; ++i) QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(focused(), name);
  }

 private slots:
  void initTestCase() {
    // The style is set once, before the engine exists and before any QtQuick.Controls page is
    // loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    f = std::make_unique<StateFixture>();
    // AppState is initialised over the fixture's port, and its session is opened and waited on
    // synchronously. This happens before any page is loaded.
    AppState::initialize(f->port);
    syncWait(AppState::instance()->openSession());
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  }
  void cleanupTestCase() {
    // root goes first because its window and page objects came from engine.
    root.reset();
    engine.reset();
  }

  void topicPage() {
    QQuickItem* page = load("CategoryPage.qml", {{"categoryId", "c1"}});
    // The page makes its own controller, so the test finds it as a child of the page item. It then
    // replaces the controller's opener so that starts are recorded in opened.
    auto* ctl = page->findChild<CategoryController*>();
    QVERIFY(ctl);
    QList<PracticeStart> opened;
    ctl->setOpener([&](const PracticeFilter& fl, const QString& t) {
      opened << PracticeStart{fl, t};
    });
    const QStringList walk = tabWalk();
    // "subjectChip" appears twice because two chips share that name. Both sit between
    // subtopicCheck_s1 and subtopicCheck_s2, so in reading order each subject chip follows its
    // subtopic's check.
    QCOMPARE(walk, (QStringList{"filterChip_all", "filterChip_unseen", "filterChip_wrong",
                                "filterChip_bookmarked", "filterChip_flagged", "subtopicCheck_s1",
                                "subjectChip", "subjectChip", "subtopicCheck_s2",
                                "subtopicCheck_s3", "startButton"}));
    // A subject's chip starts a set: a screen reader hears a button, not a toggle.
    tabTo("subjectChip");
    // Evaluates the attached Accessible.checkable property in the focused chip's own QML context.
    // This reads what assistive tools are told, not a C++ property.
    QQmlExpression checkable(qmlContext(window->activeFocusItem()), window->activeFocusItem(),
                             QStringLiteral("Accessible.checkable"));
    QCOMPARE(checkable.evaluate(), QVariant(false));
    // Going from the subject chip back to filterChip_wrong wraps round the Tab cycle.
    tabTo("filterChip_wrong");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->filterKey(), "wrong");
    tabTo("subtopicCheck_s2");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->chosen(), QStringList{"s2"});
    QCOMPARE(focused(), "subtopicCheck_s2");  // the choice keeps the focus where it was
    tabTo("subtopicCheck_s3");
    // Return ticks s3 just as Space would, making the choice [s2, s3]. The Space that follows, on
    // the same check, unticks it again.
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(ctl->chosen(), (QStringList{"s2", "s3"}));
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->chosen(), QStringList{"s2"});
    tabTo("startButton");
    QTest::keyClick(window, Qt::Key_Return);
    // With exactly one subtopic chosen the start takes that subtopic's name, "Thorax", as its
    // title, and it carries the "wrong" filter chosen earlier.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].title, "Thorax");
    QCOMPARE(opened[0].filter.filter, "wrong");
  }

  void customPractice() {
    QQuickItem* page = load("CustomPracticePage.qml");
    auto* ctl = page->findChild<CustomPracticeController*>();
    QVERIFY(ctl);
    QList<PracticeStart> opened;
    ctl->setOpener([&](const PracticeFilter& fl, const QString& t) {
      opened << PracticeStart{fl, t};
    });
    // Nothing chosen is a choice too: the button starts a set from every topic, and the line
    // above the topics says so.
    auto* start = page->findChild<QQuickItem*>("startButton");
    QVERIFY(start && start->isEnabled());
    QCOMPARE(page->findChild<QQuickItem*>("chosenLine")->property("text").toString(),
             "None chosen: questions come from every topic.");
    tabTo("startButton");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].title, "Custom practice");
    // Both are false because an empty choice sends neither categories nor subcategories, so the
    // service draws from every topic.
    QVERIFY(!opened[0].filter.categories && !opened[0].filter.subcategories);
    opened.clear();
    // These steps check Space, then Return, then the keypad Enter: each one has to move the length
    // to a different value to show that it worked.
    tabTo("length_50");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->length(), 50);
    // Enter chooses a length as Space does.
    tabTo("length_10");
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(ctl->length(), 10);
    tabTo("length_50");
    QTest::keyClick(window, Qt::Key_Enter);
    QCOMPARE(ctl->length(), 50);
    tabTo("kindChip_images");
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(ctl->kind(), "images");
    tabTo("topicCheck_c2");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->chosenTopics(), QStringList{"c2"});
    // Open the first topic's subtopics and tick one.
    tabTo("expand_c1");
    // Expanding c1 makes its subtopic checks visible, which is what lets tabTo reach
    // subtopicCheck_s2.
    QTest::keyClick(window, Qt::Key_Return);
    tabTo("subtopicCheck_s2");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(ctl->choice().subtopics, QStringList{"s2"});
    tabTo("startButton");
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    // The chosen subtopic s2 comes first. Topic c2, ticked earlier, then adds its own subtopics s4
    // and s5, and the topic itself is not sent as a category.
    QCOMPARE(opened[0].filter.subcategories, (QStringList{"s2", "s4", "s5"}));
    QCOMPARE(opened[0].filter.limit, 50);
  }

  void search() {
    QQuickItem* page = load("SearchScreen.qml");
    auto* ctl = page->findChild<SearchController*>();
    QVERIFY(ctl);
    QStringList toasts;
    ctl->setMessenger([&](const QString& t) { toasts << t; });
    // QTRY keeps polling because the field may receive focus only after load's short wait.
    QTRY_COMPARE(focused(), "searchField");
    type("ab");
    QCOMPARE(ctl->query(), "ab");
    QTest::keyClick(window, Qt::Key_Return);
    // "ab" fails the three-letter rule, so Return shows the toast and sends no search.
    QCOMPARE(toasts, QStringList{"Type at least three letters."});
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(ctl->query(), "");
    auto* field = page->findChild<QQuickItem*>("searchField");
    QCOMPARE(field->property("text").toString(), "");
    QCOMPARE(root->property("backs").toInt(), 0);  // the first Esc only cleared the field
    // The field is already empty, so this Esc passes through to the window's Shortcut and counts
    // as one back.
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(root->property("backs").toInt(), 1);
    // The icon button is reachable and searches too.
    type("x");
    tabTo("searchButton");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(toasts.size(), 2);
  }

  // The revision pages: every entry in reading order, each started with Enter or Space.
  void revisionPages() {
    QList<PracticeStart> opened;
    // One recorder serves all three controllers in turn, and opened is cleared before each new
    // page so indices restart at 0.
    const auto record = [&](const PracticeFilter& fl, const QString& t) {
      opened << PracticeStart{fl, t};
    };
    QQuickItem* page = load("revision/RevisionPage.qml");
    auto* rev = page->findChild<RevisionController*>();
    QVERIFY(rev);
    rev->setOpener(record);
    QCOMPARE(tabWalk(),
             (QStringList{"startRevisionButton", "dueCard", "incorrectCard", "flaggedCard",
                          "bookmarksCard", "weakCard_s2", "weakCard_s3"}));
    tabTo("dueCard");
    QTest::keyClick(window, Qt::Key_Return);
    tabTo("weakCard_s2");
    QTest::keyClick(window, Qt::Key_Space);
    tabTo("startRevisionButton");
    QTest::keyClick(window, Qt::Key_Enter);
    // The starts arrive in the order pressed: the due card, then the weak subtopic s2, which opens
    // "Thorax" with the "wrong" filter, then the start button.
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].title, "Due for revision");
    QCOMPARE(opened[1].title, "Thorax");
    QCOMPARE(opened[1].filter.filter, "wrong");
    QCOMPARE(opened[2].title, "Revision");

    opened.clear();
    page = load("revision/IncorrectQuestionsPage.qml");
    auto* incorrect = page->findChild<IncorrectController*>();
    QVERIFY(incorrect);
    incorrect->setOpener(record);
    // The incorrect page's cycle is just the practise-all button and the single topic entry for
    // c1.
    QCOMPARE(tabWalk(), (QStringList{"practiseAllButton", "incorrectTopic_c1"}));
    tabTo("incorrectTopic_c1");
    QTest::keyClick(window, Qt::Key_Return);
    tabTo("practiseAllButton");
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].title, "Anatomy");
    QCOMPARE(opened[1].title, "Incorrect questions");

    opened.clear();
    page = load("revision/BookmarksPage.qml");
    auto* marks = page->findChild<BookmarksController*>();
    QVERIFY(marks);
    marks->setOpener(record);
    // The bookmarks page only checks that its button can be reached and started; its full Tab
    // order is not compared.
    tabTo("practiseBookmarksButton");
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].title, "Bookmarks");
  }
};

// QTEST_MAIN provides the application object that the windows and QML need.
QTEST_MAIN(TestBankKeyboard)
#include "tst_bank_keyboard.moc"
