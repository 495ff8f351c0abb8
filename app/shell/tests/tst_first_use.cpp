// What the app builds only when it is first needed, in the real window over a scripted backend:
// the home shell's tabs other than the dashboard and the exam-date dialog do not exist before
// they are first shown, and each is complete the first time it shows.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "data/app_state.h"
#include "scripted_port.h"
#include "shell/router.h"
#include "window_helpers.h"

using namespace testing_support;

class TestFirstUse : public QObject {
  Q_OBJECT

  ScriptedPort port;
  FakeQbank qbank;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  // The item named `name` whether or not it is visible (a tab's page behind another).
  QQuickItem* anyNamed(const QString& name) const {
    QQuickItem* root = window->contentItem();
    while (root->parentItem()) root = root->parentItem();
    return findAny(root, name);
  }

  // The profile page, opened from the Me tab as a user opens it.
  bool openProfile() {
    click(window, find(window, "tab_4"));
    if (!waitShown(window, "mePage")) return false;
    click(window, find(window, "meProfile"));
    return waitShown(window, "profileScreen");
  }

 private slots:
  void initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (c.kind == "invoke") return qbank.handle(c.body);
      if (c.kind == "selectMaybeOne" && c.name == "profiles")
        return QJsonObject{{"display_name", "Ann Baker"}, {"onboarded_at", "2026-12-01T00:00:00Z"}};
      if (c.kind == "select") return QJsonArray{};
      if (c.kind == "rpc") return QJsonObject{};
      return QJsonValue();
    };
    AppState::initialize(port);
    engine = std::make_unique<QQmlApplicationEngine>();
    window = loadMainWindow(*engine);
    QVERIFY(window);
    window->resize(1280, 800);
    QVERIFY(waitShown(window, "dashboard"));
  }

  // Each tab's page is built when the tab is first chosen, with its content at once.
  void tabsAreBuiltWhenFirstShown_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("loader");
    // The title ("": any, the tab's feature page or its stand-in) and an item the page shows.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addRow("questions") << 1 << "tab1"
                               << ""
                               << "";
    QTest::addRow("mock exams") << 2 << "tab2"
                                << ""
                                << "";
    QTest::addRow("revision") << 3 << "tab3"
                              << ""
                              << "";
    QTest::addRow("me") << 4 << "tabMe"
                        << "Me"
                        << "meHelp";
  }
  void tabsAreBuiltWhenFirstShown() {
    QFETCH(int, tab);
    QFETCH(QString, loader);
    QFETCH(QString, title);
    QFETCH(QString, content);
    QQuickItem* slot = anyNamed(loader);
    QVERIFY(slot);
    QVERIFY2(!slot->property("item").value<QQuickItem*>(), "built before it was shown");

    click(window, find(window, QStringLiteral("tab_%1").arg(tab)));
    auto* page = slot->property("item").value<QQuickItem*>();
    // Complete in the same turn as the choice: no empty frame in between.
    QVERIFY2(page, "not built when chosen");
    QCOMPARE(slot->property("status").toInt(), 1);  // Loader.Ready
    QVERIFY(page->isVisible());
    if (title.isEmpty())
      QVERIFY(!page->property("title").toString().isEmpty());
    else
      QCOMPARE(page->property("title").toString(), title);
    if (!content.isEmpty()) QVERIFY(findIn(page, content));
    QVERIFY(page->height() > 0);
  }

  // The calendar on the profile page is built when it is first opened, complete.
  void examDateDialogIsBuiltWhenFirstOpened() {
    QVERIFY(openProfile());
    QVERIFY(waitShown(window, "chooseDate"));
    QQuickItem* page = find(window, "profileScreen");
    QVERIFY(page);
    // A popup is no item of its page: look among the page's objects.
    const auto dialog = [page] { return page->findChild<QObject*>("examDateDialog"); };
    QVERIFY2(!dialog(), "built with its page");

    click(window, find(window, "chooseDate"));
    QVERIFY(dialog());
    QTRY_VERIFY(dialog()->property("opened").toBool());
    for (const char* part : {"pickerHeader", "monthTitle", "monthGrid", "pickerOk", "pickerCancel"})
      QVERIFY2(find(window, part), part);
    QVERIFY(!find(window, "monthTitle")->property("text").toString().isEmpty());

    // The years are reached from the keyboard: Enter on the month title shows them, Tab goes
    // to a year, Space picks it and the month grid comes back.
    QQuickItem* title = find(window, "monthTitle");
    title->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* grid = find(window, "monthGrid");
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(!grid->isVisible());
    QString lastYear;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      const QString name = window->activeFocusItem() ? window->activeFocusItem()->objectName() : "";
      if (name.startsWith("year_"))
        lastYear = name;
      else if (!lastYear.isEmpty())
        break;
    }
    QVERIFY2(!lastYear.isEmpty(), "no year took the focus");
    QQuickItem* yearCell = find(window, lastYear);
    yearCell->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(grid->isVisible());
    QVERIFY2(title->property("text").toString().endsWith(lastYear.mid(5)),
             qPrintable(title->property("text").toString()));

    // Dismissed and opened again: the same dialog, not a second one.
    QObject* first = dialog();
    click(window, find(window, "pickerCancel"));
    QTRY_VERIFY(!first->property("visible").toBool());
    click(window, find(window, "chooseDate"));
    QTRY_VERIFY(first->property("opened").toBool());
    QCOMPARE(page->findChildren<QObject*>("examDateDialog").size(), 1);
    click(window, find(window, "pickerCancel"));
    QTRY_VERIFY(!first->property("visible").toBool());
    Router::instance()->popToRoot();
  }

  // Enter opens the training-stage list, as Space does, and the list stays open.
  void stageListOpensWithEnter() {
    QVERIFY(openProfile());
    QVERIFY(waitShown(window, "gradeField"));
    QQuickItem* stages = find(window, "gradeField");
    stages->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    auto* popup = stages->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QTest::qWait(100);
    QVERIFY(popup->property("visible").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
    Router::instance()->popToRoot();
  }

  void cleanupTestCase() {
    engine.reset();
    window = nullptr;
  }
};

QTEST_MAIN(TestFirstUse)
#include "tst_first_use.moc"
