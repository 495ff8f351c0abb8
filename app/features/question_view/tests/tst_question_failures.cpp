// Every action of the question view that fails, against a scripted backend that cannot be
// reached: the message the user gets (once), nothing shown as done, nothing typed lost. The
// bookmark and revision flag flip at once and flip back; "My note" opens nothing; a note's
// "Save" and "Send report" keep their sheet as it was; a link that cannot be opened says so.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "data/app_state.h"
#include "data/sync_wait.h"
#include "features/common/links.h"
#include "features/common/toast.h"
#include "features/question_view/marks.h"
#include "features/question_view/sheets.h"
#include "scripted_port.h"
#include "url_launcher.h"
#include "window_helpers.h"

namespace {

QVariant fixtureQuestion(const QString& id) {
  return QVariant::fromValue(
      Question::fromJson(QJsonObject{{"id", id},
                                     {"ref", 12},
                                     {"subcategory_id", "s1"},
                                     {"stem", "A stem."},
                                     {"question", "Which?"},
                                     {"options", QJsonArray{"a", "b", "c", "d", "e"}}}));
}

QVariant fixturePack() {
  return QVariant::fromValue(AnswerPack::fromJson(QJsonObject{
      {"answer", 1},
      {"explanation", "Because."},
      {"references",
       QJsonArray{QJsonObject{{"citation", "A trial."}, {"url", "https://example.org/t"}}}}}));
}

using testing_support::findAny;

void press(QQuickItem* item) {
  QVERIFY(item);
  QMetaObject::invokeMethod(item, "clicked");
}

// What the toast bar shows: the message on screen (each stays a minute in these tests), then
// one "(queued)" per message waiting behind it.
QStringList shown() {
  QStringList out;
  if (!Toast::instance()->message().isEmpty()) out << Toast::instance()->message();
  for (int i = 0; i < Toast::instance()->pending(); ++i) out << QStringLiteral("(queued)");
  return out;
}

}  // namespace

class TstQuestionFailures : public QObject {
  Q_OBJECT

  ScriptedPort port;
  FakeQbank qbank;
  bool offline = false;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  QPointer<QQuickItem> view;

 private slots:
  void initTestCase() {
    Toast::instance()->setGap(0);
    Toast::instance()->setDuration(60000);
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (offline) throw backend::ConnectionError(QStringLiteral("offline"));
      if (c.kind == "invoke" && c.name == "qbank") return qbank.handle(c.body);
      if (c.kind == "select") return QJsonArray{};
      if (c.kind == "selectMaybeOne" && c.name == "notes")
        return QJsonObject{{"body", "Stored note"}};
      return QJsonValue();
    };
    AppState::initialize(port);
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath("qrc:/qt/qml");
    window = std::make_unique<QQuickWindow>();
    window->resize(800, 1000);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void init() {
    offline = false;
    Toast::instance()->clear();
    QQmlComponent component(engine.get());
    component.setData(
        "import QtQuick\nimport Corvane\nQuestionView { width: 760; height: 1000;"
        " showRevisionFlag: true }",
        QUrl("qrc:/test/View.qml"));
    QObject* object = component.beginCreate(engine->rootContext());
    QVERIFY2(object, qPrintable(component.errorString()));
    object->setProperty("question", fixtureQuestion("q1"));
    object->setProperty("pack", fixturePack());
    component.completeCreate();
    view = qobject_cast<QQuickItem*>(object);
    view->setParentItem(window->contentItem());
    view->setParent(window.get());
  }
  void cleanup() {
    delete view.data();
    Toast::instance()->clear();
  }

  void toggleFailsAndSaysSo_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addRow("bookmark") << "bookmarkButton" << marks::kBookmarkFailed;
    QTest::addRow("revision flag") << "revisionFlagButton" << marks::kFlagFailed;
  }
  void toggleFailsAndSaysSo() {
    QFETCH(QString, button);
    QFETCH(QString, message);
    QQuickItem* b = findAny(view, button);
    QVERIFY(b);
    QVERIFY(!b->property("on").toBool());
    offline = true;
    port.delayMs = 20;
    press(b);
    QVERIFY(b->property("on").toBool());       // at once, before the service answers
    QTRY_VERIFY(!b->property("on").toBool());  // put back: nothing shown as done
    QTRY_COMPARE(shown(), QStringList{message});
    QTest::qWait(50);
    QCOMPARE(shown().size(), 1);  // once
    port.delayMs = 0;
  }

  // A failed toggle leaves nothing behind: the next press, online, works and says nothing.
  void theSameToggleWorksOnceBackOnline() {
    offline = true;
    QCoro::waitFor(QuestionMarks::instance()->toggle(false, "q1"));
    QCOMPARE(shown(), QStringList{marks::kBookmarkFailed});
    QVERIFY(!AppState::instance()->isBookmarked("q1"));
    // Back online, the same press works and says nothing.
    offline = false;
    Toast::instance()->clear();
    QCoro::waitFor(QuestionMarks::instance()->toggle(false, "q1"));
    QVERIFY(AppState::instance()->isBookmarked("q1"));
    QCOMPARE(shown(), QStringList());
    QCoro::waitFor(QuestionMarks::instance()->toggle(false, "q1"));  // back off
  }

  void myNoteThatCannotBeLoaded() {
    offline = true;
    press(findAny(view, "myNote"));
    QTRY_COMPARE(shown(), QStringList{sheets::kNoteLoadFailed});
    QTest::qWait(50);
    QVERIFY(!view->findChild<QObject*>("noteField"));  // no sheet opened
    QCOMPARE(view->property("sheetOpen").toBool(), false);
    QCOMPARE(shown().size(), 1);
  }

  void noteSaveThatFailsKeepsTheSheetAndText() {
    press(findAny(view, "myNote"));
    QObject* field = nullptr;
    QTRY_VERIFY((field = view->findChild<QObject*>("noteField")) &&
                field->property("text").toString() == "Stored note");
    QTRY_VERIFY(view->property("sheetOpen").toBool());
    field->setProperty("text", "Typed, not yet saved");
    offline = true;
    QObject* save = view->findChild<QObject*>("saveNote");
    QVERIFY(save);
    QMetaObject::invokeMethod(save, "clicked");
    QTRY_COMPARE(shown(), QStringList{sheets::kNoteSaveFailed});
    QTest::qWait(50);
    QVERIFY(view->property("sheetOpen").toBool());  // not shown as saved
    QCOMPARE(field->property("text").toString(), QString("Typed, not yet saved"));
    QCOMPARE(shown().size(), 1);
    // Pressing again once the service is back saves it and closes the sheet, silently.
    offline = false;
    Toast::instance()->clear();
    QMetaObject::invokeMethod(save, "clicked");
    QTRY_VERIFY(!view->property("sheetOpen").toBool());
    QCOMPARE(shown(), QStringList());
    QCOMPARE(port.calls.last().kind, QString("upsert"));
    QCOMPARE(port.calls.last().body.value("body").toString(), QString("Typed, not yet saved"));
  }

  void reportThatFailsKeepsTheSheetAsItWas() {
    press(findAny(view, "reportProblem"));
    QObject* details = nullptr;
    QTRY_VERIFY((details = view->findChild<QObject*>("reportDetails")));
    QTRY_VERIFY(view->property("sheetOpen").toBool());
    // Rows made by a Repeater: found in the window's items (the sheet sits in its overlay).
    QQuickItem* unclear = nullptr;
    QTRY_VERIFY((unclear = findAny(window->contentItem(), "reason_unclear")));
    QMetaObject::invokeMethod(unclear, "toggle");
    QMetaObject::invokeMethod(unclear, "toggled");
    details->setProperty("text", "The stem says left, the picture right.");
    offline = true;
    QMetaObject::invokeMethod(view->findChild<QObject*>("sendReport"), "clicked");
    QTRY_COMPARE(shown(), QStringList{sheets::kReportFailed});
    QTest::qWait(50);
    QVERIFY(view->property("sheetOpen").toBool());
    QVERIFY(unclear->property("checked").toBool());
    QCOMPARE(details->property("text").toString(),
             QString("The stem says left, the picture right."));
    QCOMPARE(shown().size(), 1);
    // Sent once the service is back: thanked, closed, with what was kept.
    offline = false;
    Toast::instance()->clear();
    QMetaObject::invokeMethod(view->findChild<QObject*>("sendReport"), "clicked");
    QTRY_VERIFY(!view->property("sheetOpen").toBool());
    QCOMPARE(shown(), QStringList{sheets::kReportSent});
    QCOMPARE(port.calls.last().body.value("reason").toString(), QString("unclear"));
  }

  void referenceLinkThatCannotBeOpened() {
    url_launcher::setOpener([](const QUrl&) { return false; });  // no browser
    auto* presenter = view->property("presenter").value<QObject*>();
    QVERIFY(presenter);
    QMetaObject::invokeMethod(presenter, "openReference", Q_ARG(int, 0));
    QCOMPARE(shown(), QStringList{links::kLinkFailed});
    url_launcher::setOpener({});
  }

  // A picture whose server accepts the connection and then sends nothing: the spinner gives way
  // to the message instead of turning for ever.
  void pictureThatNeverArrives() {
    QTcpServer quiet;
    QVERIFY(quiet.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;  // accepted, never answered
    connect(&quiet, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* s = quiet.nextPendingConnection()) held << s;
    });
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Corvane\nQuestionImage { width: 600; stallMs: 3000 }",
                      QUrl("qrc:/test/Picture.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* picture = qobject_cast<QQuickItem*>(object.get());
    picture->setParentItem(window->contentItem());
    picture->setProperty("source",
                         QStringLiteral("http://127.0.0.1:%1/x.png").arg(quiet.serverPort()));
    QQuickItem* failed = findAny(picture, "imageFailed");
    QVERIFY(failed);
    QTRY_VERIFY(!held.isEmpty());
    QVERIFY(!failed->isVisible());  // still loading
    QTRY_VERIFY_WITH_TIMEOUT(failed->isVisible(), 20000);
  }
};

QTEST_MAIN(TstQuestionFailures)
#include "tst_question_failures.moc"
