// The practice page by keyboard, in a window, over a scripted backend: the reading keys scroll
// the question without taking the keys that answer, "Check answer" brings the verdict into view,
// and a check that fails in an unexpected way still says so.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "features/practice_session/practice_controller.h"
#include "scripted_port.h"
#include "window_helpers.h"

namespace {

QVariantList longSet() {
  QString stem;
  for (int i = 0; i < 40; ++i)
    stem += QStringLiteral("A 54-year-old man presents with a painful swelling of the groin. ");
  QVariantList out;
  for (const char* id : {"q1", "q2"}) {
    out << QVariant::fromValue(Question::fromJson(
        QJsonObject{{"id", id},
                    {"subcategory_id", "s1"},
                    {"stem", stem},
                    {"question", "What is the most likely diagnosis?"},
                    {"options", QJsonArray{"Inguinal hernia", "Femoral hernia", "Lymphadenopathy",
                                           "Saphena varix", "Psoas abscess"}}}));
  }
  return out;
}

using testing_support::findAny;

}  // namespace

class TstPracticeKeys : public QObject {
  Q_OBJECT

  ScriptedPort port;
  FakeQbank qbank;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  QPointer<QQuickItem> page;

  PracticeController* controller() const {
    return page->property("controller").value<PracticeController*>();
  }
  // The question's scrolling view.
  QQuickItem* view() const {
    return findAny(page, "questionLoader")->property("item").value<QQuickItem*>();
  }
  qreal y() const { return view()->property("contentY").toReal(); }
  qreal end() const { return view()->property("contentHeight").toReal() - view()->height(); }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(window.get(), k, m);
  }

 private slots:
  void initTestCase() {
    Toast::instance()->setGap(0);
    Toast::instance()->setDuration(60000);
    qbank.reply = [](const QJsonObject& request) {
      if (request.value("action") == "answer")
        return QJsonObject{{"correct", false},
                           {"answer", 0},
                           {"explanation", "An inguinal hernia lies above and medial."}};
      return QJsonObject{};
    };
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (c.kind == "invoke" && c.name == "qbank") return qbank.handle(c.body);
      return QJsonValue();
    };
    AppState::initialize(port);
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath("qrc:/qt/qml");
    window = std::make_unique<QQuickWindow>();
    window->resize(800, 600);
    window->show();
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  void init() {
    Toast::instance()->clear();
    QQmlComponent component(engine.get());
    component.setData(
        "import QtQuick\nimport Corvane\nPracticeSession { width: 800; height: 600;"
        " title: \"Keys\"; filter: ({filter: \"all\", limit: 20}) }",
        QUrl("qrc:/test/Page.qml"));
    QObject* object = component.beginCreate(engine->rootContext());
    QVERIFY2(object, qPrintable(component.errorString()));
    object->setProperty("presetQuestions", longSet());
    component.completeCreate();
    page = qobject_cast<QQuickItem*>(object);
    page->setParentItem(window->contentItem());
    page->setParent(window.get());
    QTRY_VERIFY(controller()->status() == "ready");
    QTRY_VERIFY(view() && end() > 600);  // the question is taller than the page
    QMetaObject::invokeMethod(page, "forceActiveFocus");
  }
  void cleanup() { delete page.data(); }

  void readingKeysScroll() {
    QCOMPARE(y(), 0.0);
    key(Qt::Key_PageDown);
    QTRY_VERIFY(y() > view()->height() / 2);
    key(Qt::Key_End);
    QTRY_COMPARE(y(), end());
    key(Qt::Key_Home);
    QTRY_COMPARE(y(), 0.0);
    key(Qt::Key_Down);
    QTRY_VERIFY(y() > 0);
    key(Qt::Key_Up);
    QTRY_COMPARE(y(), 0.0);
    key(Qt::Key_Space);
    QTRY_VERIFY(y() > view()->height() / 2);
    key(Qt::Key_Space, Qt::ShiftModifier);
    QTRY_COMPARE(y(), 0.0);
    key(Qt::Key_PageDown);
    QTRY_VERIFY(y() > 0);
    key(Qt::Key_PageUp);
    QTRY_COMPARE(y(), 0.0);
  }

  // A–E and Enter still answer; they never scroll.
  void answerKeysAreNotTaken() {
    key(Qt::Key_B);
    QCOMPARE(controller()->currentChosen(), 1);
    QTest::qWait(300);
    QCOMPARE(y(), 0.0);
    key(Qt::Key_Return);
    QTRY_VERIFY(controller()->currentAnswered());
    // The verdict line is brought into view with a smooth scroll.
    QQuickItem* verdict = findAny(view(), "verdictLine");
    QVERIFY(verdict);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const QPointF at = verdict->mapToItem(view(), QPointF(0, 0));
          return at.y() >= 0 && at.y() + verdict->height() <= view()->height();
        }(),
        3000);
    QVERIFY(y() > 0);
    // Right goes on to the next question, which starts at its top.
    key(Qt::Key_Right);
    QTRY_COMPARE(controller()->index(), 1);
    QTRY_COMPARE(y(), 0.0);
  }

  // After a mouse click on the bookmark, Enter is still "Check answer", not the bookmark again.
  void enterChecksAfterAClickOnTheBookmark() {
    key(Qt::Key_B);
    QQuickItem* bookmark = findAny(view(), "bookmarkButton");
    QVERIFY(bookmark);
    QTest::mouseClick(
        window.get(), Qt::LeftButton, {},
        bookmark->mapToScene(QPointF(bookmark->width() / 2, bookmark->height() / 2)).toPoint());
    key(Qt::Key_Return);
    QTRY_VERIFY(controller()->currentAnswered());
  }

  // The system's shortcuts (select all, copy, Alt with a letter or digit) choose nothing.
  void modifiedKeysChooseNothing() {
    key(Qt::Key_B);
    for (const Qt::Key k : {Qt::Key_A, Qt::Key_C, Qt::Key_3})
      for (const Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier}) {
        key(k, m);
        QCOMPARE(controller()->currentChosen(), 1);
      }
    key(Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(100);
    QVERIFY(!controller()->busy() && !controller()->currentAnswered());
  }

  // A reply that cannot be read is not the service's refusal, but the user still hears that the
  // check did not happen; the choice stays.
  void unreadableReplySaysSo() {
    qbank.reply = [](const QJsonObject&) {
      return QJsonObject{{"answer", 0}, {"option_notes", QJsonArray{5}}};
    };
    key(Qt::Key_C);
    key(Qt::Key_Return);
    QTRY_VERIFY(!controller()->busy());
    QVERIFY(!controller()->currentAnswered());
    QCOMPARE(controller()->currentChosen(), 2);
    QTRY_COMPARE(Toast::instance()->message(), QString("Something went wrong. Please try again."));
    QCOMPARE(Toast::instance()->pending(), 0);
  }
};

QTEST_MAIN(TstPracticeKeys)
#include "tst_practice_keys.moc"
