// The question view as the screens use it, in a window, against the real local backend: the
// header's flag controls, options that can or cannot be chosen and how they are announced, the
// explanation for an unanswered question, the picture's failure box, and the note and
// problem-report sheets with the service behind them.
#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include "features/common/toast.h"
#include "features/question_view/question_presenter.h"
#include "features/question_view/sheets.h"
#include "live_backend.h"
#include "shell/router.h"
#include "window_helpers.h"

namespace {

// Builds a Question from a JSON object with five options and subcategory "sub-a1", and wraps it in
// a QVariant so it can be set as a QML property or passed through invokeMethod. With ref left at 0
// the report heading has no number (see reportHeadingAndReasons).
QVariant fixtureQuestion(const QString& id, qint64 ref = 0, const QString& image = {}) {
  QJsonObject o{{"id", id},
                {"ref", ref},
                {"subcategory_id", "sub-a1"},
                {"subject", "Brachial plexus"},
                {"stem", "A stem."},
                {"question", "Which?"},
                {"options", QJsonArray{"a", "b", "c", "d", "e"}}};
  // An empty image argument leaves the key out of the JSON altogether.
  if (!image.isEmpty()) o.insert("image", image);
  return QVariant::fromValue(Question::fromJson(o));
}

// The answer is the zero-based index of the right option, so packWith(1) makes option B right
// ("answer B" in unansweredInReview). The explanation and the single option note are fixed.
QVariant packWith(int answer) {
  return QVariant::fromValue(AnswerPack::fromJson(QJsonObject{
      {"answer", answer}, {"explanation", "Because."}, {"option_notes", QJsonArray{"x"}}}));
}

using testing_support::findAny;
// Takes any QObject so that sheets, which are popups rather than QQuickItems, can be searched too.
// An item goes straight to testing_support's search, a popup is searched through its contentItem,
// and anything else gives null.
QQuickItem* findAny(QObject* root, const QString& name) {
  if (auto* item = qobject_cast<QQuickItem*>(root)) return findAny(item, name);
  // A popup: search its content.
  if (auto* content = root->property("contentItem").value<QQuickItem*>())
    return findAny(content, name);
  // A null result makes shown() false, so an item that is missing counts as hidden.
  return nullptr;
}

// Null counts as not shown, so !shown(findAny(...)) passes both when the item is absent and when
// it exists but is hidden.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

}  // namespace

// The backend, session, engine and window are built once in initTestCase and shared by every test.
// Each test adds its own views through makeView, and cleanup deletes them afterwards.
class TstQuestionView : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;
  std::unique_ptr<QQmlEngine> engine;
  // Declared after engine, so it is destroyed first: the window, and any view still parented to
  // it, go before the engine that created them.
  std::unique_ptr<QQuickWindow> window;
  // QPointer turns null if a view was already deleted elsewhere, so cleanup's delete of that entry
  // does nothing.
  QList<QPointer<QQuickItem>> made;

  // A QuestionView with the given extra QML, in the window.
  QQuickItem* makeView(const QString& extra, QVariant question, QVariant pack = {}) {
    QQmlComponent component(engine.get());
    // The extra QML is spliced between a fixed header and the closing brace. picked and flips are
    // properties the extra actions write to, so a test can read what was chosen and how often a
    // flag action ran. The URL only names the inline source in error messages.
    component.setData(("import QtQuick\nimport Corvane\nQuestionView {\n width: 700; height: 1400\n"
                       " property int picked: -1\n property int flips: 0\n" +
                       extra + "\n}")
                          .toUtf8(),
                      QUrl("qrc:/test/View.qml"));
    // Creation is split so that question and pack are set before completeCreate, and bindings see
    // them from the first evaluation.
    QObject* object = component.beginCreate(engine->rootContext());
    // On a QML error the errors are logged and null is returned.
    if (!object) {
      qWarning() << component.errors();
      return nullptr;
    }
    object->setProperty("question", question);
    // The default, invalid pack becomes an explicit null, so the view has no answer pack, as for a
    // question not yet checked.
    object->setProperty("pack", pack.isValid() ? pack : QVariant::fromValue(nullptr));
    component.completeCreate();
    auto* item = qobject_cast<QQuickItem*>(object);
    // The parent item puts the view in the scene for drawing and input. The QObject parent makes
    // the window delete it if cleanup does not.
    item->setParentItem(window->contentItem());
    item->setParent(window.get());
    // Remembered so that cleanup can delete it after this test.
    made << item;
    return item;
  }

 private slots:
  void initTestCase() {
    Toast::instance()->setGap(0);
    live = std::make_unique<LiveBackend>();
    AppState::initialize(*live->port);  // QML reaches the app state through the singleton
    // Blocks until the session opens, so that every test starts with a session the service
    // accepts.
    QCoro::waitFor(AppState::instance()->openSession());
    QVERIFY(AppState::instance()->opened());
    engine = std::make_unique<QQmlEngine>();
    // Lets "import Corvane" in the inline QML resolve from the resources.
    engine->addImportPath("qrc:/qt/qml");
    window = std::make_unique<QQuickWindow>();
    window->resize(720, 1400);
    window->show();
    // Tests click at scene coordinates, which needs a window that is exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Without this, queryAccessibleInterface gives no roles or states for
    // optionsChoosableOrReadOnly to check.
    QAccessible::setActive(true);
  }
  // Runs after each test function, and after each data row of a data-driven test.
  void cleanup() {
    // Only what the test made: the window's overlay lives on.
    for (const QPointer<QQuickItem>& item : std::as_const(made)) delete item.data();
    made.clear();
    // Keeps one test's message from being read by the next.
    Toast::instance()->clear();
  }

  // Three header setups: the revision flag alone, no flag at all, and the caller's own flag taking
  // the revision flag's place.
  void revisionFlagOrCallersFlag() {
    QQuickItem* plain = makeView("showRevisionFlag: true", fixtureQuestion("q1"));
    QVERIFY(plain);
    QVERIFY(shown(findAny(plain, "revisionFlagButton")));
    QVERIFY(!shown(findAny(plain, "ownFlagButton")));
    QVERIFY(shown(findAny(plain, "bookmarkButton")));

    QQuickItem* none = makeView("showRevisionFlag: false", fixtureQuestion("q1"));
    QVERIFY(!shown(findAny(none, "revisionFlagButton")));
    QVERIFY(!shown(findAny(none, "ownFlagButton")));

    // The caller's own flag replaces the revision flag even when that is asked for.
    QQuickItem* mock = makeView(
        "showRevisionFlag: true\n flagged: true\n"
        " flagAction: function() { flips++ }",
        fixtureQuestion("q1"));
    QVERIFY(!shown(findAny(mock, "revisionFlagButton")));
    QQuickItem* own = findAny(mock, "ownFlagButton");
    QVERIFY(shown(own));
    // The tip follows the flagged property: true gives "Remove flag", and setting it to false
    // changes the tip straight away.
    QCOMPARE(own->property("tip").toString(), QStringLiteral("Remove flag"));
    mock->setProperty("flagged", false);
    QCOMPARE(own->property("tip").toString(), QStringLiteral("Flag to come back to"));
    // Emitting clicked directly runs flagAction without a mouse, so flips goes from 0 to 1.
    QMetaObject::invokeMethod(own, "clicked");
    QCOMPARE(mock->property("flips").toInt(), 1);
  }

  void revisionFlagAndBookmarkFollowAppState() {
    QQuickItem* v = makeView("showRevisionFlag: true", fixtureQuestion("q2"));
    QQuickItem* flag = findAny(v, "revisionFlagButton");
    QQuickItem* mark = findAny(v, "bookmarkButton");
    QCOMPARE(flag->property("tip").toString(), QStringLiteral("Flag for revision"));
    QCOMPARE(mark->property("tip").toString(), QStringLiteral("Bookmark"));
    // Both clicks go through the app state to the live backend.
    QMetaObject::invokeMethod(flag, "clicked");
    QMetaObject::invokeMethod(mark, "clicked");
    // Optimistic: both flip before the service answers.
    QCOMPARE(flag->property("tip").toString(), QStringLiteral("Remove from revision"));
    QCOMPARE(mark->property("tip").toString(), QStringLiteral("Remove bookmark"));
    // Once flagged, the flag's colour changes as well as its tip.
    QCOMPARE(flag->property("color").value<QColor>(), QColor("#B5636F"));
    // And the service keeps them.
    QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(live->bank()->flagged()).contains("q2"), 10000);
    QVERIFY(QCoro::waitFor(live->bank()->bookmarks()).contains("q2"));
  }

  // Whether chooseAction is set decides two things: if the option rows are announced as buttons or
  // as static text, and if a click reaches them.
  void optionsChoosableOrReadOnly() {
    QQuickItem* v =
        makeView("chosen: 1\n chooseAction: function(i) { picked = i }", fixtureQuestion("q1"));
    QQuickItem* c = findAny(v, "optionC");
    QVERIFY(c);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Option C"));
    QVERIFY(!a->state().selected);
    // chosen is zero-based, so chosen: 1 marks optionB as selected, and C is not.
    QVERIFY(QAccessible::queryAccessibleInterface(findAny(v, "optionB"))->state().selected);
    // The click goes to the window at the row's centre, mapped into scene coordinates, so it
    // travels the normal input path.
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint());
    // optionC is index 2, and the chooseAction in the QML stores it in picked.
    QCOMPARE(v->property("picked").toInt(), 2);

    // Without chooseAction the same row keeps its name, but a click leaves picked at its initial
    // -1.
    QQuickItem* ro = makeView("chosen: 1", fixtureQuestion("q1"));
    QQuickItem* roC = findAny(ro, "optionC");
    QCOMPARE(QAccessible::queryAccessibleInterface(roC)->role(), QAccessible::StaticText);
    QCOMPARE(QAccessible::queryAccessibleInterface(roC)->text(QAccessible::Name),
             QStringLiteral("Option C"));
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      roC->mapToScene(QPointF(roC->width() / 2, roC->height() / 2)).toPoint());
    QCOMPARE(ro->property("picked").toInt(), -1);
  }

  // A mouse click on the header's buttons leaves the keyboard focus where it was, so that Enter
  // and Space go on doing what the page says (check, next, scroll) instead of flipping a
  // bookmark or a flag again.
  void aClickLeavesTheKeyboardFocusWhereItWas() {
    // Both views sit at the window's origin. v has a pack, so it shows a checked question; mock
    // has its own flag action.
    QQuickItem* v = makeView("showRevisionFlag: true", fixtureQuestion("q1"), packWith(0));
    QQuickItem* mock = makeView("showRevisionFlag: true\n flagAction: function() { flips++ }",
                                fixtureQuestion("q2"));
    const auto click = [&](QQuickItem* item) {
      QVERIFY(shown(item));
      QTest::mouseClick(window.get(), Qt::LeftButton, {},
                        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // The two headers overlap on screen, so hiding mock lets the clicks reach v's buttons.
    mock->setVisible(false);
    // v itself holds the focus, and after each click on a header button it must still hold it.
    v->forceActiveFocus();
    QCOMPARE(window->activeFocusItem(), v);
    for (const char* name : {"bookmarkButton", "revisionFlagButton"}) {
      click(findAny(v, name));
      QCOMPARE(window->activeFocusItem(), v);
    }

    // The roles are swapped: now the click must reach mock's own flag button.
    v->setVisible(false);
    mock->setVisible(true);
    mock->forceActiveFocus();
    click(findAny(mock, "ownFlagButton"));
    QCOMPARE(mock->property("flips").toInt(), 1);
    QCOMPARE(window->activeFocusItem(), mock);
  }

  // With a pack but nothing chosen, the view shows the review of a question left unanswered.
  void unansweredInReview() {
    QQuickItem* v = makeView("", fixtureQuestion("q1"), packWith(1));
    auto* presenter = v->property("presenter").value<QuestionPresenter*>();
    QVERIFY(shown(findAny(v, "answerExplanation")));
    // The right option's letter comes from the pack's answer: 1 gives B.
    QCOMPARE(findAny(v, "verdictLine")->property("text").toString(),
             QStringLiteral("Not answered \u00B7 answer B"));
    // Only the right option gets a verdict ("right"). The others get none, since there is no
    // chosen option to mark wrong.
    const QVariantList options = presenter->options();
    for (int i = 0; i < options.size(); ++i)
      QCOMPARE(options[i].toMap().value("verdict").toString(),
               i == 1 ? QStringLiteral("right") : QString());
    QVERIFY(shown(findAny(v, "myNote")));
    QVERIFY(shown(findAny(v, "reportProblem")));

    // With a choice but no pack, the explanation and the note button stay hidden until a pack
    // arrives.
    QQuickItem* before = makeView("chosen: 1", fixtureQuestion("q1"));
    QVERIFY(!shown(findAny(before, "answerExplanation")));
    QVERIFY(!shown(findAny(before, "myNote")));
  }

  // "Upper limb" is not in the fixture. It comes from the catalogue the backend serves for
  // subcategory sub-a1, and ref 31 gives "Q31".
  void metaLineUsesTheCatalogue() {
    QQuickItem* v = makeView("", fixtureQuestion("q1", 31));
    QCOMPARE(findAny(v, "metaLine")->property("text").toString(),
             QStringLiteral("Upper limb \u00B7 Brachial plexus \u00B7 Q31"));
    QCOMPARE(findAny(v, "questionHeader")->property("text").toString(),
             QStringLiteral("Question 1 of 1"));
  }

  // The picture's URL cannot be fetched. The test waits up to 10 s for the failure box.
  void pictureThatCannotBeFetched() {
    QQuickItem* v = makeView("", fixtureQuestion("q1", 0, "http://127.0.0.1:1/missing.png"));
    QTRY_VERIFY_WITH_TIMEOUT(shown(findAny(v, "imageFailed")), 10000);
    QVERIFY(shown(findAny(v, "stem")));  // the rest of the question stays usable
  }

  // ---- Notes

  void noteSavedTrimmedAndBlankDeletes() {
    // The controller is used without QML. Bank and question id are set before load or save.
    NoteSheetController note;
    note.setBank(live->bank());
    note.setQuestionId("q3");
    // The spies exist before the calls, so no signal emitted during a call is missed.
    QSignalSpy loaded(&note, &NoteSheetController::loaded);
    QSignalSpy saved(&note, &NoteSheetController::saved);

    note.load();
    QVERIFY(loaded.wait(10000));
    // loaded carries the note text: an empty string when nothing is stored.
    QCOMPARE(loaded.takeFirst().at(0).toString(), QString());  // nothing stored yet

    // Save trims leading and trailing spaces, newlines and tabs, so the stored note is "Check the
    // nerve roots.".
    note.save("  \n Check the nerve roots. \n\t");
    QVERIFY(saved.wait(10000));
    QCOMPARE(QCoro::waitFor(live->bank()->note("q3")),
             std::optional<QString>("Check the nerve roots."));
    note.load();  // reopening shows what is stored
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.takeFirst().at(0).toString(), QStringLiteral("Check the nerve roots."));

    // A note of only whitespace trims to nothing and deletes the stored note: note() then gives an
    // empty optional, not an empty string.
    note.save(" \n  ");
    QVERIFY(saved.wait(10000));
    QCOMPARE(QCoro::waitFor(live->bank()->note("q3")), std::optional<QString>());
    note.load();
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.takeFirst().at(0).toString(), QString());
  }

  void noteSaveFailureKeepsTheSheet() {
    NoteSheetController note;
    note.setBank(live->bank());
    note.setQuestionId("q4");
    QSignalSpy saved(&note, &NoteSheetController::saved);
    // Writes to the notes table fail while this name is in the set.
    live->port->failingTables.insert("notes");
    note.save("kept");
    // pending turns false once the attempt has ended. The failing table is cleared before the
    // checks, so a failed check cannot leave it set for later tests.
    QTRY_VERIFY_WITH_TIMEOUT(!note.pending(), 10000);
    live->port->failingTables.clear();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(Toast::instance()->message(), sheets::kNoteSaveFailed);
    QCOMPARE(Toast::instance()->pending(), 0);  // said once
  }

  void noteSheetInTheView() {
    // The note is stored first, so the sheet has text to load.
    QCoro::waitFor(live->bank()->saveNote("q5", "Stored note"));
    QQuickItem* v = makeView("", fixtureQuestion("q5"), packWith(0));
    QObject* sheet = nullptr;
    QVariant ignored;
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, ignored),
                              Q_ARG(QVariant, "q5"));
    // The lookup is repeated on each poll, because the field exists only once the sheet is built,
    // and its text arrives only after the load.
    QTRY_VERIFY_WITH_TIMEOUT((sheet = v->findChild<QObject*>("noteField")) &&
                                 sheet->property("text").toString() == "Stored note",
                             10000);
    // "Stored note" is 11 characters, and the counter shows them against the 2000 limit.
    QCOMPARE(v->findChild<QObject*>("noteCounter")->property("text").toString(),
             QStringLiteral("11/2000"));
    // The field takes the keyboard focus when the sheet opens.
    QVERIFY(sheet->property("activeFocus").toBool());
  }

  // A note save or report still on its way when the set moves on to the next question (the
  // question's view and its sheet go) is told on the page it was made on; once that page has
  // closed too, nothing is said.
  void outcomesOutliveTheQuestionsView() {
    // Attached to the route pushed onto the router, it becomes the page on top. Deleting it later
    // is what counts as that page closing.
    auto* page = new QObject;  // stands for the practice page on top
    Router::instance()->attach(Router::instance()->push(Router::Help, {}, Router::ResultHandler()),
                               page);
    // Notes fail and writes are held 100 ms, so each save is still under way when its controller
    // is deleted.
    live->port->failingTables.insert("notes");
    live->port->writeHoldMs = 100;
    Toast::instance()->clear();
    // The controller is deleted right after save starts, as the question's view and sheet would
    // be. The failure must still be told.
    const auto saveAndGo = [&] {
      auto* note = new NoteSheetController;
      note->setBank(live->bank());
      note->setQuestionId("q7");
      note->save("Worth keeping");
      delete note;
    };
    saveAndGo();
    QTRY_COMPARE(Toast::instance()->message(), sheets::kNoteSaveFailed);
    Toast::instance()->clear();

    // Reports do not fail here, so the thanks must still be told after the controller is gone.
    auto* report = new ReportSheetController;
    report->setBank(live->bank());
    report->setQuestion(fixtureQuestion("q7"));
    report->send();
    delete report;
    QTRY_COMPARE(Toast::instance()->message(),
                 QStringLiteral("Thank you. An editor will check this question."));
    Toast::instance()->clear();

    // The count of finished writes is read before the last save. Its rise by one shows that the
    // held write has ended even though nothing is said.
    const int ended = live->port->writesEnded;
    saveAndGo();
    delete page;  // the page closed as well
    QTRY_COMPARE(live->port->writesEnded, ended + 1);
    // Gives any late message time to appear before checking that none did.
    QTest::qWait(50);
    QCOMPARE(Toast::instance()->message(), QString());

    // The shared backend and router are put back for later tests.
    live->port->failingTables.clear();
    live->port->writeHoldMs = 0;
    Router::instance()->resetForTest();
  }

  // Leaving the page (or a sign-out closing every page) while a note loads or saves or a report
  // goes: the page may still be sliding away with its sheets, but what they would say is not
  // said, on the sign-in page or anywhere else, and no note sheet opens.
  void outcomesOfAClosedPageAreNotTold_data() {
    // One row per action. The test sets the failing tables for each row.
    QTest::addColumn<QString>("action");
    QTest::newRow("note load") << "load";
    QTest::newRow("failed note save") << "save";
    QTest::newRow("report") << "report";
    QTest::newRow("failed report") << "failed report";
  }

  void outcomesOfAClosedPageAreNotTold() {
    QFETCH(QString, action);
    // A stored note gives the "load" row something it would show.
    QCoro::waitFor(live->bank()->saveNote("q6", "Kept note"));
    // The guard puts the backend and router back even when a check returns early.
    const auto restore = qScopeGuard([&] {
      live->port->failingTables.clear();
      live->port->readHoldMs = live->port->writeHoldMs = 0;
      Router::instance()->resetForTest();
    });
    // On the stack it outlives popToRoot, like a page still sliding away.
    QObject page;  // stands for the practice page on top, alive while it slides away
    Router::instance()->attach(Router::instance()->push(Router::Help, {}, Router::ResultHandler()),
                               &page);
    // Holding reads and writes 150 ms keeps the action in flight when popToRoot runs.
    live->port->readHoldMs = live->port->writeHoldMs = 150;
    live->port->failingTables = {"notes"};
    // Only the failed-report row makes reports fail, and the report row fails nothing, so its
    // thanks would normally be told.
    if (action == "failed report") live->port->failingTables = {"question_reports"};
    if (action == "report") live->port->failingTables.clear();
    Toast::instance()->clear();
    NoteSheetController note;
    note.setBank(live->bank());
    note.setQuestionId("q6");
    QSignalSpy loaded(&note, &NoteSheetController::loaded);
    ReportSheetController report;
    report.setBank(live->bank());
    report.setQuestion(fixtureQuestion("q6"));
    // Only one action starts. The other controller stays idle, but its pending is still checked.
    if (action == "load")
      note.load();
    else if (action == "save")
      note.save("Lost");
    else
      report.send();
    // Closes every page while the action is held, as a sign-out does.
    Router::instance()->popToRoot();
    // Once both controllers are idle and 50 ms have passed: no message is shown, none is queued,
    // and loaded never fired, so no note sheet was filled.
    QTRY_VERIFY_WITH_TIMEOUT(!note.pending() && !report.pending(), 10000);
    QTest::qWait(50);
    QCOMPARE(Toast::instance()->message(), QString());
    QCOMPARE(Toast::instance()->pending(), 0);
    QCOMPARE(loaded.count(), 0);
  }

  // A note longer than its box opens with the end in sight, where the cursor is.
  void longNoteOpensAtItsEnd() {
    QStringList lines;
    // Thirty lines make the note taller than its box.
    for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Line %1").arg(i);
    QCoro::waitFor(live->bank()->saveNote("q2", lines.join(u'\n')));
    QQuickItem* v = makeView("", fixtureQuestion("q2"), packWith(0));
    QVariant noteVar;
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, noteVar),
                              Q_ARG(QVariant, "q2"));
    QObject* note = noteVar.value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(note->property("opened").toBool(), 10000);
    auto* field = note->findChild<QQuickItem*>("noteField");
    QQuickItem* box = field->parentItem();
    while (box && !box->inherits("QQuickFlickable")) box = box->parentItem();
    QVERIFY(box);
    QTest::qWait(200);  // after the focus has settled
    // Passes when the cursor's rectangle overlaps the visible band from contentY to contentY plus
    // the box's height. On failure the message prints the three numbers.
    const QRectF cursor = field->property("cursorRectangle").toRectF();
    const qreal y = box->property("contentY").toReal();
    QVERIFY2(cursor.bottom() > y && cursor.top() < y + box->height(),
             qPrintable(QStringLiteral("cursor %1, box %2 from %3")
                            .arg(cursor.top())
                            .arg(box->height())
                            .arg(y)));
    // Closed, so the sheet does not stay over later tests.
    QMetaObject::invokeMethod(note, "close");
  }

  // Tab moves on from the note and report fields instead of typing a tab into them.
  void tabLeavesTheSheetsTextFields() {
    QQuickItem* v = makeView("", fixtureQuestion("q8", 3), packWith(0));
    QVariant noteVar, reportVar;
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, noteVar),
                              Q_ARG(QVariant, "q8"));
    QObject* note = noteVar.value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(note->property("opened").toBool(), 10000);
    auto* field = note->findChild<QQuickItem*>("noteField");
    // Retried, because the focus arrives only after the sheet opens.
    QTRY_VERIFY(field->hasActiveFocus());
    const QString before = field->property("text").toString();
    // The key goes through the window to the focused field. Unchanged text and lost focus show
    // that Tab moved on rather than typing.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(field->property("text").toString(), before);
    QVERIFY(!field->hasActiveFocus());
    // Closing may delete the sheet, so the check accepts a deleted sheet as well as a hidden one.
    QPointer<QObject> noteGuard(note);
    QMetaObject::invokeMethod(note, "close");
    QTRY_VERIFY(noteGuard.isNull() || !noteGuard->property("visible").toBool());

    QMetaObject::invokeMethod(v, "showReportSheet", Q_RETURN_ARG(QVariant, reportVar),
                              Q_ARG(QVariant, fixtureQuestion("q8", 3)));
    QObject* report = reportVar.value<QObject*>();
    QTRY_VERIFY(report->property("opened").toBool());
    auto* details = report->findChild<QQuickItem*>("reportDetails");
    // The details field starts empty and gets the focus by hand, so a typed tab would show at once
    // in its text.
    details->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(details->property("text").toString(), QString());
    QVERIFY(!details->hasActiveFocus());
    QMetaObject::invokeMethod(report, "close");
  }

  // A double click on "My note" opens one sheet: a second one left behind the first would
  // show the old note after a save, and saving it again would put the old note back.
  void doubleClickOpensOneNoteSheet() {
    QCoro::waitFor(live->bank()->saveNote("q6", "Old note"));
    QQuickItem* v = makeView("", fixtureQuestion("q6"), packWith(0));
    QVariant first, second;
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, first),
                              Q_ARG(QVariant, "q6"));
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, second),
                              Q_ARG(QVariant, "q6"));
    // While the first sheet is open, a second call returns that same sheet.
    QCOMPARE(second.value<QObject*>(), first.value<QObject*>());
    QObject* sheet = first.value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 10000);
    // Only one note field exists under the view.
    QCOMPARE(v->findChildren<QObject*>("noteField").size(), 1);
    // Once it has closed, the next tap opens a sheet again.
    QPointer<QObject> guard(sheet);
    QMetaObject::invokeMethod(sheet, "close");
    QTRY_VERIFY(guard.isNull() || !guard->property("visible").toBool());
    // After the close, a new call builds a different sheet.
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, second),
                              Q_ARG(QVariant, "q6"));
    QVERIFY(second.value<QObject*>() && second.value<QObject*>() != sheet);
    QTRY_VERIFY_WITH_TIMEOUT(second.value<QObject*>()->property("opened").toBool(), 10000);
    QMetaObject::invokeMethod(second.value<QObject*>(), "close");
  }

  // "Report a problem" while "My note" is still on its way opens the report; the note does not
  // open over it when it arrives.
  void reportWhileTheNoteLoads() {
    QCoro::waitFor(live->bank()->saveNote("q6", "Old note"));
    QQuickItem* v = makeView("", fixtureQuestion("q6"), packWith(0));
    // Holding the backend's answers 300 ms keeps the note loading while the report is asked for.
    // The hold is dropped after both calls.
    live->port->holdMs = 300;
    QVariant note, report;
    QMetaObject::invokeMethod(v, "showNoteSheet", Q_RETURN_ARG(QVariant, note),
                              Q_ARG(QVariant, "q6"));
    QPointer<QObject> noteSheet(note.value<QObject*>());
    QMetaObject::invokeMethod(v, "showReportSheet", Q_RETURN_ARG(QVariant, report),
                              Q_ARG(QVariant, fixtureQuestion("q6")));
    live->port->holdMs = 0;
    QObject* reportSheet = report.value<QObject*>();
    // The report is its own sheet. The note sheet is then deleted without opening, and no note
    // field is left.
    QVERIFY(reportSheet && reportSheet != noteSheet);
    QTRY_VERIFY_WITH_TIMEOUT(reportSheet->property("opened").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(noteSheet.isNull(), 10000);
    QVERIFY(v->findChildren<QObject*>("noteField").isEmpty());
    QMetaObject::invokeMethod(reportSheet, "close");
  }

  // ---- Reports

  void reportHeadingAndReasons() {
    // Ref 0 gives the plain heading; refs 1 and 812 add "with Q" and the number.
    QCOMPARE(sheets::reportHeading(fixtureQuestion("q1", 0).value<Question>()),
             QStringLiteral("Report a problem"));
    QCOMPARE(sheets::reportHeading(fixtureQuestion("q1", 1).value<Question>()),
             QStringLiteral("Report a problem with Q1"));
    QCOMPARE(sheets::reportHeading(fixtureQuestion("q1", 812).value<Question>()),
             QStringLiteral("Report a problem with Q812"));
    QStringList keys, labels;
    // Reasons come in a fixed order. The key is what goes into the sent row; the label is what the
    // sheet shows.
    for (const auto& r : sheets::reportReasons()) {
      keys << r.key;
      labels << r.label;
    }
    QCOMPARE(keys, (QStringList{"wrong_answer", "outdated", "unclear", "typo", "image", "other"}));
    QCOMPARE(labels, (QStringList{"The answer looks wrong", "Out of date with current guidance",
                                  "The question is unclear", "Spelling or wording",
                                  "Problem with the image", "Something else"}));
  }

  void reportSentWithTrimmedDetails() {
    ReportSheetController report;
    report.setBank(live->bank());
    report.setQuestion(fixtureQuestion("q1"));
    // The first reason is the default, and an unknown key leaves the reason unchanged.
    QCOMPARE(report.reason(), QStringLiteral("wrong_answer"));
    report.setReason("no_such_reason");
    QCOMPARE(report.reason(), QStringLiteral("wrong_answer"));
    report.setReason("typo");
    // Details of only spaces are sent as an empty detail.
    report.setDetails("   ");
    QSignalSpy sent(&report, &ReportSheetController::sent);
    // Cleared, so the count below covers this send only.
    live->port->writes.clear();
    report.send();
    QVERIFY(sent.wait(10000));
    QCOMPARE(Toast::instance()->message(),
             QStringLiteral("Thank you. An editor will check this question."));
    QCOMPARE(live->port->writes.size(), 1);
    const QJsonObject row = live->port->writes[0].value("row").toObject();
    QCOMPARE(live->port->writes[0].value("table").toString(), QStringLiteral("question_reports"));
    QCOMPARE(row.value("reason").toString(), QStringLiteral("typo"));
    QCOMPARE(row.value("detail").toString(), QString());
    QCOMPARE(row.value("question_id").toString(), QStringLiteral("q1"));

    // A new sheet starts from the first reason again.
    ReportSheetController again;
    QCOMPARE(again.reason(), QStringLiteral("wrong_answer"));
  }

  void reportFailureKeepsItsContents() {
    ReportSheetController report;
    report.setBank(live->bank());
    report.setQuestion(fixtureQuestion("q2"));
    report.setReason("outdated");
    // The details keep their spaces as typed, and they survive a failed send that way.
    report.setDetails("  New guidance from 2024.  ");
    QSignalSpy sent(&report, &ReportSheetController::sent);
    live->port->failingTables.insert("question_reports");
    report.send();
    QTRY_VERIFY_WITH_TIMEOUT(!report.pending(), 10000);
    live->port->failingTables.clear();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(Toast::instance()->message(),
             QStringLiteral("The report could not be sent. Please try again."));
    QCOMPARE(report.reason(), QStringLiteral("outdated"));
    QCOMPARE(report.details(), QStringLiteral("  New guidance from 2024.  "));

    // Each press sends one report.
    live->port->writes.clear();
    report.send();
    QVERIFY(sent.wait(10000));
    QCOMPARE(live->port->writes.size(), 1);
    QCOMPARE(live->port->writes[0].value("row").toObject().value("detail").toString(),
             QStringLiteral("New guidance from 2024."));
  }

  // The second press of the double click that opened the sheet lands outside it and leaves it
  // open; a press outside later closes it.
  void doubleClickLeavesTheReportSheetOpen() {
    QQuickItem* v = makeView("", fixtureQuestion("q2", 12), packWith(0));
    QVariant sheetVar;
    QMetaObject::invokeMethod(v, "showReportSheet", Q_RETURN_ARG(QVariant, sheetVar),
                              Q_ARG(QVariant, fixtureQuestion("q2", 12)));
    QPointer<QObject> sheet = sheetVar.value<QObject*>();
    QVERIFY(sheet);
    // This click outside the sheet stands for the second press of the double click that opened it.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTRY_VERIFY(sheet && sheet->property("opened").toBool());
    // Waiting past the double-click interval makes the next click a separate press, which closes
    // the sheet.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QVERIFY(sheet && sheet->property("visible").toBool());
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTRY_VERIFY(sheet.isNull() || !sheet->property("visible").toBool());
  }

  void reportSheetStaysOpenAfterAFailure() {
    QQuickItem* v = makeView("", fixtureQuestion("q3", 44), packWith(0));
    QVariant sheetVar;
    QMetaObject::invokeMethod(v, "showReportSheet", Q_RETURN_ARG(QVariant, sheetVar),
                              Q_ARG(QVariant, fixtureQuestion("q3", 44)));
    QObject* sheet = sheetVar.value<QObject*>();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QVERIFY(v->property("sheetOpen").toBool());  // the page keeps "back" for the sheet
    QCOMPARE(findAny(sheet, "reportHeading")->property("text").toString(),
             QStringLiteral("Report a problem with Q44"));
    // The controller is found as a child of the sheet. Its reason is set directly before sending
    // with reports failing.
    auto* controller = sheet->findChild<ReportSheetController*>();
    controller->setReason("image");
    live->port->failingTables.insert("question_reports");
    QMetaObject::invokeMethod(findAny(sheet, "sendReport"), "clicked");
    // Waits for any message, then 100 ms more before checking that the sheet is still open and its
    // reason still checked.
    QTRY_VERIFY_WITH_TIMEOUT(!Toast::instance()->message().isEmpty(), 10000);
    live->port->failingTables.clear();
    QTest::qWait(100);
    QVERIFY(sheet->property("opened").toBool());
    QCOMPARE(controller->reason(), QStringLiteral("image"));
    QVERIFY(findAny(sheet, "reason_image")->property("checked").toBool());

    QPointer<QObject> guard(sheet);
    // The retry succeeds. The sheet closes, and sheetOpen turns false, giving "back" to the page
    // again.
    QMetaObject::invokeMethod(findAny(sheet, "sendReport"), "clicked");
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() || !guard->property("visible").toBool(), 10000);
    QTRY_VERIFY(!v->property("sheetOpen").toBool());
  }
};

// Creates the application object the window needs, then runs the private slots in their declared
// order.
QTEST_MAIN(TstQuestionView)
#include "tst_question_view.moc"
