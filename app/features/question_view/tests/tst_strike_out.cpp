// Striking options out to work by elimination: toggling by right-click and by Shift with the
// letter, a struck option can still be chosen, nothing is sent, and the strikes go with the
// question (a fresh question starts with none).
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "features/question_view/question_presenter.h"
#include "live_backend.h"
#include "window_helpers.h"

namespace {

QVariant questionWith(const QString& id, int options = 5) {
  QJsonArray texts;
  for (int i = 0; i < options; ++i) texts << QStringLiteral("option %1").arg(i);
  return QVariant::fromValue(Question::fromJson(QJsonObject{{"id", id},
                                                            {"subcategory_id", "sub-a1"},
                                                            {"stem", "A stem."},
                                                            {"question", "Which?"},
                                                            {"options", texts}}));
}

QList<bool> struck(const QuestionPresenter& p) {
  QList<bool> out;
  for (const QVariant& o : p.options()) out << o.toMap().value("struck").toBool();
  return out;
}

// The option rows and their texts are visible items.
const auto find = testing_support::findIn;

}  // namespace

class TstStrikeOut : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;

  // A QuestionView showing q1 in the window; `picked` holds the last option chosen (-1: none).
  // Null (with the error logged) when it cannot be built.
  // With `showChoice` the view shows the chosen option as its page would.
  std::unique_ptr<QQuickItem> questionView(bool showChoice = false) {
    QQmlComponent component(engine.get());
    component.setData(
        QByteArray("import QtQuick\nimport Corvane\nQuestionView {\n width: 700; height: 900\n"
                   " property int picked: -1\n chooseAction: function(i) { picked = i }\n") +
            (showChoice ? " chosen: picked\n}" : "}"),
        QUrl("qrc:/test/Strike.qml"));
    QObject* object = component.beginCreate(engine->rootContext());
    if (!object) {
      qWarning("%s", qPrintable(component.errorString()));
      return nullptr;
    }
    object->setProperty("question", questionWith("q1"));
    component.completeCreate();
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(object));
    view->setParentItem(window->contentItem());
    return view;
  }

 private slots:
  void initTestCase() {
    live = std::make_unique<LiveBackend>();
    AppState::initialize(*live->port);
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath("qrc:/qt/qml");
    window = std::make_unique<QQuickWindow>();
    window->resize(720, 1000);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void toggling() {
    QuestionPresenter p;
    p.setQuestion(questionWith("q1"));
    p.toggleStrike(1);
    p.toggleStrike(3);
    QCOMPARE(struck(p), (QList<bool>{false, true, false, true, false}));
    p.toggleStrike(1);  // restored
    p.toggleStrike(7);  // no such option
    QCOMPARE(struck(p), (QList<bool>{false, false, false, true, false}));
    // Choosing a struck option chooses it and keeps the strike.
    p.setChosen(3);
    const QVariantMap d = p.options()[3].toMap();
    QVERIFY(d.value("chosen").toBool());
    QVERIFY(d.value("struck").toBool());
  }

  void strikeKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("struckIndex");  // -1: the key is not used
    QTest::addRow("Shift+C") << int(Qt::Key_C) << int(Qt::ShiftModifier) << true << 5 << 2;
    QTest::addRow("C alone chooses") << int(Qt::Key_C) << 0 << true << 5 << -1;
    QTest::addRow("Shift+E of four options")
        << int(Qt::Key_E) << int(Qt::ShiftModifier) << true << 4 << -1;
    QTest::addRow("after the check")
        << int(Qt::Key_A) << int(Qt::ShiftModifier) << false << 5 << -1;
    QTest::addRow("Ctrl+Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier | Qt::ControlModifier)
                                  << true << 5 << -1;
    QTest::addRow("Shift+F") << int(Qt::Key_F) << int(Qt::ShiftModifier) << true << 5 << -1;
  }
  void strikeKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, allowed);
    QFETCH(int, options);
    QFETCH(int, struckIndex);
    QuestionPresenter p;
    p.setQuestion(questionWith("q1", options));
    QCOMPARE(p.strikeByKey(key, modifiers, allowed), struckIndex >= 0);
    for (int i = 0; i < options; ++i) QCOMPARE(p.isStruck(i), i == struckIndex);
  }

  void resetOnTheNextQuestion() {
    QuestionPresenter p;
    p.setQuestion(questionWith("q1"));
    p.toggleStrike(0);
    p.setQuestion(questionWith("q1"));  // the same question again: kept
    QVERIFY(p.isStruck(0));
    p.setQuestion(questionWith("q2"));
    QCOMPARE(struck(p), QList<bool>(5, false));
  }

  // The rows are drawn afresh on each strike: the keyboard's focus stays on the row that had it,
  // whether the strike came from Shift with a letter or from a right-click.
  void focusStaysOnTheRow_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("struckRow");
    QTest::addRow("Shift+B on B") << "optionB" << true << "optionB";
    QTest::addRow("Shift+D on B") << "optionB" << true << "optionD";
    QTest::addRow("right-click on C") << "optionC" << false << "optionC";
  }
  void focusStaysOnTheRow() {
    QFETCH(QString, focused);
    QFETCH(bool, byKey);
    QFETCH(QString, struckRow);
    std::unique_ptr<QQuickItem> view = questionView();
    QVERIFY(view);
    window->requestActivate();
    auto* presenter = view->property("presenter").value<QuestionPresenter*>();

    find(view.get(), focused)->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(find(view.get(), focused)->hasActiveFocus());
    const int index = struckRow.back().toLatin1() - 'A';
    if (byKey) {
      QVariant used;
      QVERIFY(QMetaObject::invokeMethod(view.get(), "handleStrikeKey", Q_RETURN_ARG(QVariant, used),
                                        Q_ARG(QVariant, int(Qt::Key_A) + index),
                                        Q_ARG(QVariant, int(Qt::ShiftModifier))));
      QVERIFY(used.toBool());
    } else {
      QQuickItem* row = find(view.get(), struckRow);
      QTest::mouseClick(window.get(), Qt::RightButton, {},
                        row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    }
    QVERIFY(presenter->isStruck(index));
    QTRY_VERIFY(find(view.get(), focused)->hasActiveFocus());
  }

  // Choosing by keyboard also draws the rows afresh: the chosen row keeps the focus, so the
  // keyboard stays on the options.
  void focusStaysOnAChosenRow_data() {
    QTest::addColumn<int>("key");
    QTest::addRow("Space") << int(Qt::Key_Space);
    QTest::addRow("Enter") << int(Qt::Key_Return);
  }
  void focusStaysOnAChosenRow() {
    QFETCH(int, key);
    std::unique_ptr<QQuickItem> view = questionView(true);
    QVERIFY(view);
    window->requestActivate();
    find(view.get(), "optionC")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key(key));
    QCOMPARE(view->property("picked").toInt(), 2);
    QVERIFY(find(view.get(), "optionC")->property("option").toMap().value("chosen").toBool());
    QTRY_VERIFY(find(view.get(), "optionC")->hasActiveFocus());
  }

  void rightClickInTheView() {
    const int requestsBefore = int(live->port->requests.size());
    std::unique_ptr<QQuickItem> view = questionView();
    QVERIFY(view);
    auto* presenter = view->property("presenter").value<QuestionPresenter*>();

    QQuickItem* b = find(view.get(), "optionB");
    QVERIFY(b);
    const QPoint centre = b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
    QTest::mouseClick(window.get(), Qt::RightButton, {}, centre);
    QVERIFY(presenter->isStruck(1));
    // The options are drawn afresh: look the option up again.
    b = find(view.get(), "optionB");
    QVERIFY(b);
    QVERIFY(find(b, "optionText")->property("font").value<QFont>().strikeOut());
    QCOMPARE(view->property("picked").toInt(), -1);  // a right-click never chooses
    // A struck option can still be chosen.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(view->property("picked").toInt(), 1);
    QTest::mouseClick(window.get(), Qt::RightButton, {}, centre);
    QVERIFY(!presenter->isStruck(1));

    // Shift with the letter, through the view.
    QVariant used;
    QMetaObject::invokeMethod(view.get(), "handleStrikeKey", Q_RETURN_ARG(QVariant, used),
                              Q_ARG(QVariant, int(Qt::Key_D)),
                              Q_ARG(QVariant, int(Qt::ShiftModifier)));
    QVERIFY(used.toBool());
    QVERIFY(presenter->isStruck(3));
    // Read-only options (a review) cannot be struck.
    view->setProperty("chooseAction", QVariant::fromValue(nullptr));
    QMetaObject::invokeMethod(view.get(), "handleStrikeKey", Q_RETURN_ARG(QVariant, used),
                              Q_ARG(QVariant, int(Qt::Key_A)),
                              Q_ARG(QVariant, int(Qt::ShiftModifier)));
    QVERIFY(!used.toBool());
    QVERIFY(!presenter->isStruck(0));
    // Strikes are the device's own: nothing went to the service.
    QCOMPARE(int(live->port->requests.size()), requestsBefore);
  }
};

QTEST_MAIN(TstStrikeOut)
#include "tst_strike_out.moc"
