// Shows every state of the mock pages against the local backend with the sample bank and saves
// each as a PNG: mock_gallery <output folder>. Run it under xvfb-run so the Material style
// renders fully.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "core/theme.h"
#include "features/common/toast.h"
#include "features/mock_exam/mock_exam_controller.h"
#include "features/mock_exam/mock_page_controller.h"
#include "gallery_support.h"
#include "live_backend.h"
#include "shell/router.h"
#include "window_helpers.h"

namespace {

QQuickWindow* g_window = nullptr;
QString g_out;

void settle(int ms = 400) { QTest::qWait(ms); }

void shot(const QString& name) {
  gallery::save(g_window, QDir(g_out).filePath(name + ".png"), 700);
}

QQuickItem* stackTop() { return gallery::stackTop(g_window); }

bool waitTop(const char* name) {
  return QTest::qWaitFor([name] { return stackTop() && stackTop()->objectName() == name; }, 15000);
}

using testing_support::findAny;

void scrollTo(QQuickItem* page, qreal fraction) {
  auto* flick = page->property("flickable").value<QQuickItem*>();
  if (!flick) return;
  const qreal max = flick->property("contentHeight").toReal() - flick->property("height").toReal();
  flick->setProperty("contentY", std::max<qreal>(0, max * fraction));
}

// A marked paper of the format: its first `answered` questions answered (options 0 and 1 in
// turn, so some are right and some wrong), the rest left blank.
void markPaper(RemoteBank* bank, const QString& code, int answered) {
  const MockPaper paper = QCoro::waitFor(bank->startMock(code));
  QList<int> answers;
  for (int i = 0; i < paper.questions.size(); ++i) answers << (i < answered ? i % 2 : -1);
  QCoro::waitFor(bank->finishMock(paper.id, answers, QList<qint64>(answers.size(), 40000)));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  g_out = gallery::prepare(argc, argv);

  const auto live = liveOnSampleBank(QStringLiteral("gallery@example.com"));
  AppState::initialize(*live->port);
  QCoro::waitFor(AppState::instance()->openSession());
  QCoro::waitFor(AppState::instance()->refresh());
  Toast::instance()->setDuration(60000);
  RemoteBank* bank = AppState::instance()->bank();

  QQmlApplicationEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  engine.load(QUrl::fromLocalFile(GALLERY_DIR "/GalleryWindow.qml"));
  if (engine.rootObjects().isEmpty()) return 1;
  g_window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  settle(800);
  QQuickItem* tab = stackTop();

  shot("01-tab-no-results");

  // Recent results: a few marked papers.
  markPaper(bank, "mini", 18);
  markPaper(bank, "mini", 17);
  markPaper(bank, "mini", 20);
  QCoro::waitFor(AppState::instance()->refresh());
  settle();
  shot("02-tab-recent-results");
  scrollTo(tab, 1.0);
  shot("03-tab-recent-results-bottom");
  scrollTo(tab, 0);

  // A paper still running on the service: offered for resuming.
  const MockPaper running = QCoro::waitFor(bank->startMock("half"));
  QCoro::waitFor(bank->saveMock(
      running.id,
      {{running.questions[0].id, 1}, {running.questions[1].id, 3}, {running.questions[2].id, 0}}));
  auto* tabController = tab->findChild<MockPageController*>();
  tabController->refreshOpenPaper();
  if (!QTest::qWaitFor([&] { return tabController->hasOpenPaper(); }, 15000))
    qFatal("the open paper was not found");
  shot("04-tab-resume");
  QCoro::waitFor(bank->abandonMock(running.id));
  tabController->refreshOpenPaper();
  if (!QTest::qWaitFor([&] { return !tabController->hasOpenPaper(); }, 15000))
    qFatal("the abandoned paper is still open");

  // The rules page.
  const MockFormat mini = bank->formats().first();
  Router::instance()->push(Router::MockInstructions, {{"format", QVariant::fromValue(mini)}},
                           Router::ResultHandler{});
  if (!waitTop("mockInstructions")) qFatal("the rules page did not open");
  shot("05-instructions");

  // The paper, in place of the rules page.
  QMetaObject::invokeMethod(findAny(stackTop(), "startButton"), "clicked");
  if (!waitTop("mockSession")) qFatal("the paper did not open");
  auto* paper = stackTop()->property("controller").value<MockExamController*>();
  if (!QTest::qWaitFor([paper] { return paper->status() == "running"; }, 15000))
    qFatal("the paper did not start");
  shot("06-paper-first-question");
  for (int i = 0; i < 9; ++i) {
    if (i != 3 && i != 6) paper->choose(i % 5);
    if (i == 2 || i == 5 || i == 7) paper->toggleFlag();
    paper->next();
  }
  paper->choose(2);
  paper->toggleFlag();
  QMetaObject::invokeMethod(
      stackTop()->findChild<QObject*>("questionLoader")->property("item").value<QObject*>(),
      "handleStrikeKey", Q_ARG(QVariant, int(Qt::Key_A)), Q_ARG(QVariant, int(Qt::ShiftModifier)));
  shot("07-paper-mid-way-flagged-struck");
  QMetaObject::invokeMethod(stackTop(), "openNavigator");
  shot("08-navigator");
  QTest::keyClick(g_window, Qt::Key_Escape);
  settle();
  paper->submit();
  shot("09-submit-confirmation");
  QTest::keyClick(g_window, Qt::Key_Escape);
  settle();
  // The leave dialog (Stay keeps the paper).
  Router::instance()->back();
  shot("10-leave-confirmation");
  QTest::keyClick(g_window, Qt::Key_Escape);
  settle();
  paper->submit();
  paper->confirmSubmit();
  if (!waitTop("mockResults")) qFatal("the results did not open");
  shot("11-results");
  scrollTo(stackTop(), 0.45);
  shot("12-results-topics");
  scrollTo(stackTop(), 1.0);
  shot("13-results-review-rows");

  // The review of a wrong answer, and of an unanswered one: the first row reached with Tab and
  // opened with Enter.
  auto* firstRow = qobject_cast<QQuickItem*>(findAny(stackTop(), "reviewRow1"));
  for (int i = 0; i < 12 && !(firstRow && firstRow->hasActiveFocus()); ++i)
    QTest::keyClick(g_window, Qt::Key_Tab);
  if (!firstRow || !firstRow->hasActiveFocus()) qFatal("Tab did not reach the first answer row");
  // (The app's window scrolls the focus into sight; this bare window does not.)
  if (auto* flick = stackTop()->property("flickable").value<QQuickItem*>())
    flick->setProperty(
        "contentY",
        firstRow->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                .y() -
            200);
  settle();
  shot("13b-results-review-row-focused");
  QTest::keyClick(g_window, Qt::Key_Return);
  if (!waitTop("mockReview")) qFatal("the review did not open");
  shot("14-review-first");
  for (int i = 0; i < 3; ++i) QTest::keyClick(g_window, Qt::Key_Right);
  shot("15-review-unanswered");
  auto* view =
      stackTop()->findChild<QObject*>("questionLoader")->property("item").value<QObject*>();
  view->setProperty("contentY", 900);
  shot("16-review-explanation");
  return 0;
}
