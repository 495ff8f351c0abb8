// The home shell in the real window over a scripted backend: the dashboard before analytics and
// for a heavy user, the Me page, tabs that keep their pages, rail or bottom bar by width, and the
// message bar above sheets without taking clicks.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "scripted_port.h"
#include "shell/router.h"
#include "window_helpers.h"

using namespace testing_support;

namespace {

QJsonObject heavyAnalytics() {
  const QString examDay = QDate::currentDate().addDays(1).toString(Qt::ISODate);
  return QJsonObject{{"totals", QJsonObject{{"available", 2000},
                                            {"unique_attempted", 1234},
                                            {"accuracy", 0.6789},
                                            {"attempts", 3000}}},
                     {"subcategories",
                      QJsonArray{QJsonObject{{"id", "s1"}, {"accuracy", 0.314}, {"available", 10}},
                                 QJsonObject{{"id", "s3"}, {"available", 10}}}},
                     {"weak", QJsonArray{"s1", "gone", "s3", "s2"}},
                     {"streak", QJsonObject{{"current", 12}, {"longest", 20}}},
                     {"today", QJsonObject{{"answered", 45}}},
                     {"revision", QJsonObject{{"due_now", 1}}},
                     {"goals", QJsonObject{{"daily_questions", 30}, {"exam_date", examDay}}}};
}

}  // namespace

class TestHomePages : public QObject {
  Q_OBJECT

  ScriptedPort port;
  FakeQbank qbank;
  QJsonValue analytics;  // null: the analytics call fails
  QString displayName = "Ann Baker";
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  QString textOf(const QString& name) {
    QQuickItem* item = find(window, name);
    return item ? item->property("text").toString() : QStringLiteral("<none: %1>").arg(name);
  }

  void start() {
    engine = std::make_unique<QQmlApplicationEngine>();
    window = loadMainWindow(*engine);
    QVERIFY(window);
    window->resize(1280, 800);
    QVERIFY(waitShown(window, "dashboard"));
  }

  void stop() {
    Router::instance()->popToRoot();
    engine.reset();
    window = nullptr;
    // A fresh AppState for the next case: sign out and in again.
    port.session = false;
    port.emitAuth(backend::AuthEvent::SignedOut);
    port.session = true;
    port.emitAuth(backend::AuthEvent::SignedIn);
  }

 private slots:
  void initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Toast::instance()->setDuration(60000);
    Subcategory s;
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (c.kind == "invoke") return qbank.handle(c.body);
      if (c.kind == "select" && c.name == "categories")
        return QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Trauma"}}};
      if (c.kind == "select" && c.name == "subcategories")
        return QJsonArray{
            QJsonObject{{"id", "s1"}, {"category_id", "c1"}, {"name", "Burns"}},
            QJsonObject{{"id", "s2"}, {"category_id", "c1"}, {"name", "Head injury"}},
            QJsonObject{{"id", "s3"}, {"category_id", "c1"}, {"name", "Chest trauma"}},
            QJsonObject{{"id", "s4"}, {"category_id", "c1"}, {"name", "Shock"}}};
      if (c.kind == "selectMaybeOne" && c.name == "profiles")
        return QJsonObject{{"display_name", displayName}, {"onboarded_at", "2026-12-01T00:00:00Z"}};
      if (c.kind == "rpc" && c.name == "my_analytics") {
        if (analytics.isNull()) throw backend::ConnectionError("down");
        return analytics;
      }
      if (c.kind == "select") return QJsonArray{};
      return QJsonValue();
    };
    AppState::initialize(port);
  }

  void dashboardBeforeAnalytics() {
    analytics = QJsonValue();
    start();
    QCOMPARE(textOf("greeting"), QString("Welcome back, Ann"));
    QVERIFY(!find(window, "examLine"));
    QCOMPARE(find(window, "goalMeter")->property("label").toString(), QString("0 of 30 questions"));
    QCOMPARE(find(window, "goalMeter")->property("trailing").toString(), QString());
    QVERIFY(!find(window, "streakPill"));
    for (const char* tile : {"tileDone", "tileAccuracy", "tileCompleted"})
      QCOMPARE(find(window, tile)->property("value").toString(), QString("–"));
    QVERIFY(!find(window, "revisionCard"));
    QVERIFY(!find(window, "weakTitle"));
    QVERIFY(find(window, "studyQuick"));
    shot(window, "dashboard-new-1280");
    stop();
  }

  void dashboardOfAHeavyUser() {
    analytics = heavyAnalytics();
    start();
    QTRY_COMPARE(textOf("examLine"), QString("1 day to your exam"));
    QCOMPARE(find(window, "goalMeter")->property("label").toString(),
             QString("45 of 30 questions"));
    QCOMPARE(find(window, "goalMeter")->property("trailing").toString(), QString("Done"));
    QCOMPARE(textOf("streakPill"), QString("12-day streak"));
    QCOMPARE(find(window, "tileDone")->property("value").toString(), QString("1,234"));
    QCOMPARE(find(window, "tileAccuracy")->property("value").toString(), QString("68%"));
    QCOMPARE(find(window, "tileCompleted")->property("value").toString(), QString("62%"));
    QCOMPARE(find(window, "revisionCard")->property("title").toString(),
             QString("1 question due for revision"));
    // Weak topics: the first three ids, the unknown one skipped and not replaced.
    QVERIFY(find(window, "weak_s1"));
    QVERIFY(find(window, "weak_s3"));
    QVERIFY(!find(window, "weak_s2"));
    QCOMPARE(find(window, "weak_s1")->property("subtitle").toString(),
             QString("31% right · practise questions not yet got right"));
    shot(window, "dashboard-heavy-1280");

    // A study card opens practice with its set through the router.
    click(window, find(window, "studyQuick"));
    QTRY_COMPARE(Router::instance()->depth(), 1);
    QCOMPARE(Router::instance()->destinations().first(), Router::Practice);
    QCOMPARE(Router::instance()->inputsAt(0).value("title").toString(), QString("Quick 20"));
    Router::instance()->popToRoot();
    QVERIFY(waitShown(window, "dashboard"));

    // "Timed mock exam" selects the Mock exams tab.
    auto* list = find(window, "dashboardList");
    list->setProperty("contentY", list->property("contentHeight").toReal());
    QTRY_VERIFY(find(window, "studyMock"));
    click(window, find(window, "studyMock"));
    QTRY_COMPARE(find(window, "homeShell")->property("tab").toInt(), 2);
    stop();
  }

  // The service names weak subtopics this app does not know: the heading and its way to every
  // topic stay, without cards.
  void weakHeadingWithoutKnownTopics() {
    QJsonObject a = heavyAnalytics();
    a["weak"] = QJsonArray{"gone", "also-gone"};
    analytics = a;
    start();
    QTRY_VERIFY(find(window, "weakTitle"));
    QVERIFY(!find(window, "weak_gone"));
    QCOMPARE(find(window, "weakTitle")->property("actionText").toString(), QString("All topics"));
    stop();
  }

  void mePageAndTabsKeepTheirPages() {
    analytics = heavyAnalytics();
    displayName = "";
    start();
    auto* list = find(window, "dashboardList");
    list->setProperty("contentY", 300);
    click(window, find(window, "tab_4"));
    QVERIFY(waitShown(window, "mePage"));
    QCOMPARE(textOf("accountName"), QString("ann@example.com"));
    QCOMPARE(textOf("avatarLetter"), QString("A"));
    QVERIFY(!find(window, "accountEmail"));  // no separate address line without a name
    QCOMPARE(textOf("bookmarkCount"), QString("0"));
    shot(window, "me-1280");
    click(window, find(window, "tab_0"));
    QVERIFY(waitShown(window, "dashboard"));
    QCOMPARE(find(window, "dashboardList")->property("contentY").toReal(), 300.0);
    QCOMPARE(find(window, "dashboardList"), list);  // the same page, kept alive

    // The Me page's cards open their pages.
    click(window, find(window, "tab_4"));
    QVERIFY(waitShown(window, "mePage"));
    click(window, find(window, "meSettings"));
    QTRY_COMPARE(Router::instance()->destinations(), QList<Router::Destination>{Router::Settings});
    Router::instance()->back();
    QTRY_COMPARE(Router::instance()->depth(), 0);
    displayName = "Ann Baker";
    stop();
  }

  // A card that had the keyboard focus is hidden with its tab: Space and Enter then press
  // nothing unseen (they used to open the hidden card's page over the tab shown). The same when
  // the rail goes as the window narrows.
  void aHiddenTabKeepsNoKeys() {
    analytics = heavyAnalytics();
    start();
    QQuickItem* quick = find(window, "studyQuick");
    QVERIFY(quick);
    quick->forceActiveFocus();
    QVERIFY(quick->hasActiveFocus());
    click(window, find(window, "tab_4"));
    QVERIFY(waitShown(window, "mePage"));
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->isVisible());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
      QTest::keyClick(window, key);
      QTest::qWait(100);
      QCOMPARE(Router::instance()->depth(), 0);
    }

    QQuickItem* railItem = find(window, "tab_4");  // the rail's, the one shown
    QVERIFY(railItem && railItem->isVisible());
    railItem->forceActiveFocus();
    window->resize(800, 800);  // the bar replaces the rail
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->isVisible());
    window->resize(1280, 800);
    stop();
  }

  // New figures for a weak topic (after practising it) change its card in place: the card that
  // had the keyboard focus keeps it.
  void aWeakCardKeepsTheFocusThroughNewFigures() {
    analytics = heavyAnalytics();
    start();
    QQuickItem* card = find(window, "weak_s1");
    QVERIFY(card);
    card->forceActiveFocus();
    QJsonObject a = heavyAnalytics();
    a["subcategories"] =
        QJsonArray{QJsonObject{{"id", "s1"}, {"accuracy", 0.35}, {"available", 10}},
                   QJsonObject{{"id", "s3"}, {"available", 10}}};
    analytics = a;
    AppState::instance()->requestRefresh();
    QTRY_COMPARE(find(window, "weak_s1")->property("subtitle").toString(),
                 QString("35% right · practise questions not yet got right"));
    QCOMPARE(find(window, "weak_s1"), card);
    QVERIFY(card->hasActiveFocus());
    stop();
  }

  // Settings → "Sign out" with a service that is slow to answer: the pages close at once, and
  // the sign-in page follows when the sign-out completes.
  // Narrow, the messages sit above the bottom bar; once the shell has gone with the sign-out
  // they sit at the window's foot again.
  void signOutLeavesSettingsAtOnce_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("rail") << 1280;
    QTest::newRow("bottom bar") << 800;
  }
  void signOutLeavesSettingsAtOnce() {
    QFETCH(int, width);
    analytics = heavyAnalytics();
    start();
    window->resize(width, 800);
    Router::instance()->push(Router::Settings, {}, Router::ResultHandler());
    QVERIFY(waitShown(window, "signOutCard"));
    port.holdSignOut = true;
    const int signOuts = port.signOuts;
    click(window, find(window, "signOutCard"));
    QTRY_COMPARE(Router::instance()->depth(), 0);
    QCOMPARE(port.signOuts, signOuts + 1);
    QVERIFY(port.session);  // still waiting for the service
    QVERIFY(waitShown(window, "dashboard"));
    port.holdSignOut = false;
    QVERIFY(waitShown(window, "signInScreen"));
    QVERIFY(!port.session);
    QCOMPARE(Toast::instance()->bottomInset(), 0);
    stop();
    port.signIn();
  }

  // Esc and Alt+Left close the top page; Backspace away from a text field does nothing.
  void backKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::addRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
    QTest::addRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << true;
    QTest::addRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
  }
  void backKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    analytics = heavyAnalytics();
    start();
    Router::instance()->push(Router::Help, {}, Router::ResultHandler());
    QVERIFY(waitShown(window, "helpScreen"));
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (closes) {
      QTRY_COMPARE(Router::instance()->depth(), 0);
    } else {
      QTest::qWait(50);
      QCOMPARE(Router::instance()->depth(), 1);
    }
    stop();
  }

  void railFromNineHundredPixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rail");
    QTest::addRow("899") << 899 << false;
    QTest::addRow("900") << 900 << true;
    QTest::addRow("1280") << 1280 << true;
    QTest::addRow("800") << 800 << false;
  }
  void railFromNineHundredPixels() {
    QFETCH(int, width);
    QFETCH(bool, rail);
    analytics = heavyAnalytics();
    start();
    window->resize(width, 800);
    QTRY_COMPARE(find(window, "homeShell")->width(), qreal(width));
    QTRY_COMPARE(window->contentItem()->height(), 800.0);
    QCOMPARE(find(window, "navigationRail") != nullptr, rail);
    QCOMPARE(find(window, "navigationBar") != nullptr, !rail);
    for (int tab = 0; tab < 5; ++tab) {
      click(window, find(window, QStringLiteral("tab_%1").arg(tab)));
      QTRY_COMPARE(find(window, "homeShell")->property("tab").toInt(), tab);
      shot(window, QStringLiteral("shell-%1-tab%2").arg(width).arg(tab), 300);
    }
    stop();
  }

  // A message shows above an open sheet and lets clicks through to what is under it.
  void messagesAboveSheetsTakeNoClicks() {
    analytics = heavyAnalytics();
    start();
    window->resize(800, 700);
    QTRY_VERIFY(find(window, "navigationBar"));
    QQmlComponent sheetComponent(engine.get());
    sheetComponent.setData(R"(
      import QtQuick
      import QtQuick.Controls
      Popup { objectName: "testSheet"; modal: true; x: 0; y: 0; width: 800; height: 700 }
    )",
                           QUrl());
    QObject* sheet = sheetComponent.createWithInitialProperties(
        {{"parent", QVariant::fromValue(window->contentItem())}});
    QVERIFY2(sheet, qPrintable(sheetComponent.errorString()));
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());

    Toast::show(QStringLiteral("The report could not be sent."));
    QQuickItem* bar = nullptr;
    QTRY_VERIFY((bar = find(window, "toastBar")) && bar->opacity() > 0.99);
    // Drawn above the sheet: the bar's layer sits over every popup.
    QQuickItem* layer = bar->parentItem();
    QVERIFY(layer);
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    QQuickItem* sheetItem = content->parentItem();
    QVERIFY(sheetItem);
    QVERIFY(layer->z() > sheetItem->z());
    QCOMPARE(layer->parentItem(), sheetItem->parentItem());
    // Clear of the bottom bar.
    const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QQuickItem* nav = find(window, "navigationBar");
    const QRectF navRect = nav->mapRectToScene(QRectF(0, 0, nav->width(), nav->height()));
    QVERIFY2(barRect.bottom() <= navRect.top(), "the message covers the bottom bar");
    // A click on the message reaches whatever is under it, never the bar.
    QQuickItem* under = itemTakingClicksAt(window, barRect.center());
    for (QQuickItem* i = under; i; i = i->parentItem()) QVERIFY(i != layer);
    QMetaObject::invokeMethod(sheet, "close");
    QTRY_VERIFY(!sheet->property("visible").toBool());
    delete sheet;

    // A real click where the message is reaches the page under it.
    QQmlComponent catcherComponent(engine.get());
    catcherComponent.setData(R"(
      import QtQuick
      MouseArea { anchors.fill: parent; z: 100; property int clicks: 0; onClicked: clicks++ }
    )",
                             QUrl());
    QObject* catcher = catcherComponent.createWithInitialProperties(
        {{"parent", QVariant::fromValue(window->contentItem())}});
    QVERIFY2(catcher, qPrintable(catcherComponent.errorString()));
    QVERIFY(bar->opacity() > 0.99);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, barRect.center().toPoint());
    QTRY_COMPARE(catcher->property("clicks").toInt(), 1);
    delete catcher;
    Toast::instance()->clear();
    stop();
  }
};

QTEST_MAIN(TestHomePages)
#include "tst_home_pages.moc"
