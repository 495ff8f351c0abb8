// Shows every state of the practice page and the question view against the local backend with
// the sample bank, and saves each as a PNG: practice_gallery <output folder> [scenario...].
// Run it under xvfb-run so the Material style renders fully.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include "core/theme.h"
#include "features/common/toast.h"
#include "features/practice_session/practice_controller.h"
#include "features/question_view/question_presenter.h"
#include "gallery_support.h"
#include "live_backend.h"
#include "shell/router.h"
#include "window_helpers.h"

namespace {

QQuickWindow* g_window = nullptr;
QString g_out;

void settle(int ms = 400) { QTest::qWait(ms); }

void shot(const QString& name) { gallery::save(g_window, QDir(g_out).filePath(name + ".png")); }

QQuickItem* stackTop() { return gallery::stackTop(g_window); }

PracticeController* openAndWait(const QVariantMap& props) {
  Router::instance()->push(Router::Practice, props, Router::ResultHandler{});
  if (!QTest::qWaitFor([] { return stackTop() && stackTop()->objectName() == "practiceSession"; },
                       5000))
    qFatal("the practice page did not open");
  auto* c = stackTop()->property("controller").value<PracticeController*>();
  if (!QTest::qWaitFor([c] { return c->status() != "loading"; }, 15000)) qWarning("still loading");
  settle();
  return c;
}

void closeTop() {
  Router::instance()->close();
  settle(200);
}

void waitAnswered(PracticeController* c) {
  if (!QTest::qWaitFor([c] { return !c->busy() && c->currentAnswered(); }, 15000))
    qWarning("the answer did not arrive");
}

QObject* view() {
  return stackTop()->findChild<QObject*>("questionLoader")->property("item").value<QObject*>();
}

void scrollViewTo(qreal fraction) {
  QObject* v = view();
  const qreal max = v->property("contentHeight").toReal() - v->property("height").toReal();
  v->setProperty("contentY", std::max<qreal>(0, max * fraction));
}

QVariantMap filter(const QString& key, int limit, std::optional<bool> images = std::nullopt) {
  QVariantMap f{{"filter", key}, {"limit", limit}};
  if (images) f.insert("images", *images);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  g_out = gallery::prepare(argc, argv);
  QStringList only;
  for (int i = 2; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);
  const auto want = [&](const char* name) { return only.isEmpty() || only.contains(name); };

  const auto live = liveOnSampleBank(QStringLiteral("gallery@example.com"));
  AppState::initialize(*live->port);
  QCoro::waitFor(AppState::instance()->openSession());
  Toast::instance()->setDuration(60000);

  QQmlApplicationEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  engine.load(QUrl::fromLocalFile(GALLERY_DIR "/GalleryWindow.qml"));
  if (engine.rootObjects().isEmpty()) return 1;
  g_window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  // GALLERY_SIZE=800x600 looks at the pages in a smaller window.
  if (const QStringList size = qEnvironmentVariable("GALLERY_SIZE").split('x'); size.size() == 2)
    g_window->resize(size.at(0).toInt(), size.at(1).toInt());
  settle(800);

  if (want("question")) {
    auto* c = openAndWait({{"filter", filter("all", 10, false)}, {"title", "Quick 20"}});
    shot("01-question-unanswered");
    c->choose(1);
    shot("02-question-chosen");
    // Chosen from the keyboard: the row keeps the focus ring.
    if (auto* row = testing_support::findAny(g_window->contentItem(), "optionC")) {
      row->forceActiveFocus(Qt::TabFocusReason);
      QTest::keyClick(g_window, Qt::Key_Space);
      shot("02b-question-chosen-by-keyboard");
    }
    bool right = false, wrong = false;
    for (int i = 0; i < c->count() && !(right && wrong); ++i) {
      if (i > 0) c->next();
      c->choose(i % 2 ? 0 : 1);
      c->check();
      waitAnswered(c);
      const bool correct = c->results().value(c->currentId()).correct;
      if (correct && !right) {
        right = true;
        shot("03-question-right");
        scrollViewTo(1.0);
        shot("04-question-right-explanation");
      } else if (!correct && !wrong) {
        wrong = true;
        shot("05-question-wrong");
        scrollViewTo(0.55);
        shot("06-question-wrong-explanation");
        scrollViewTo(1.0);
        shot("06b-question-wrong-bottom");
      }
    }
    closeTop();
  }

  if (want("image")) {
    auto* c = openAndWait({{"filter", filter("all", 3, true)}, {"title", "With images"}});
    QTest::qWait(2500);
    shot("07-question-image");
    Q_UNUSED(c);
    closeTop();
  }

  if (want("imagestates")) {
    // A server that accepts and never answers keeps the picture loading.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    const QString slow = QStringLiteral("http://127.0.0.1:%1/slow.png").arg(silent.serverPort());
    const QVariantMap base{
        {"subcategory_id", "none"},
        {"ref", 12},
        {"subject", "Core principles"},
        {"stem", "A 54-year-old man has a painful swelling of the right groin."},
        {"question", "Which structure is shown?"},
        {"options", QStringList{"Femoral nerve", "Femoral artery", "Femoral vein", "Lymph node",
                                "Inguinal ligament"}},
        {"talmere", true},
        {"under_review", true}};
    QVariantMap loading = base;
    loading.insert("id", "preset-loading");
    loading.insert("image", slow);
    loading.insert("credit", "Teaching collection");
    QVariantMap failed = base;
    failed.insert("id", "preset-failed");
    failed.insert("image", "http://127.0.0.1:1/missing.png");
    openAndWait({{"filter", filter("all", 20)},
                 {"title", "\u201Cgroin\u201D"},
                 {"presetQuestions", QVariantList{loading, failed}}});
    shot("08-image-loading");
    closeTop();
    openAndWait({{"filter", filter("all", 20)},
                 {"title", "\u201Cgroin\u201D"},
                 {"presetQuestions", QVariantList{failed}}});
    QTest::qWait(1500);
    shot("09-image-failed");
    closeTop();
  }

  if (want("sheets")) {
    auto* c = openAndWait({{"filter", filter("all", 2, false)}, {"title", "Sheets"}});
    c->choose(0);
    c->check();
    waitAnswered(c);
    QCoro::waitFor(AppState::instance()->bank()->saveNote(
        c->currentId(), "Remember the borders of the femoral triangle."));
    QMetaObject::invokeMethod(view(), "showNoteSheet", Q_ARG(QVariant, c->currentId()));
    shot("10-note-sheet");
    QTest::keyClick(g_window, Qt::Key_Escape);
    settle();
    QMetaObject::invokeMethod(view(), "showReportSheet", Q_ARG(QVariant, c->currentQuestion()));
    shot("11-report-sheet");
    QTest::keyClick(g_window, Qt::Key_Escape);
    settle();
    closeTop();
  }

  if (want("offline")) {
    // Every action of an answered question with the service unreachable: each says so.
    auto* c = openAndWait({{"filter", filter("all", 2, false)}, {"title", "Offline"}});
    c->choose(0);
    c->check();
    waitAnswered(c);
    settle(800);
    shot("16-verdict-in-view");
    live->port->failingTables = {"bookmarks", "notes", "question_reports"};
    QMetaObject::invokeMethod(view()->findChild<QObject*>("bookmarkButton"), "clicked");
    shot("17-offline-bookmark");
    Toast::instance()->clear();
    QMetaObject::invokeMethod(view(), "showReportSheet", Q_ARG(QVariant, c->currentQuestion()));
    settle();
    QMetaObject::invokeMethod(view()->findChild<QObject*>("sendReport"), "clicked");
    shot("18-offline-report");
    QTest::keyClick(g_window, Qt::Key_Escape);
    Toast::instance()->clear();
    live->port->failingTables.clear();
    closeTop();
  }

  if (want("empty")) {
    openAndWait({{"filter", filter("flagged", 20)}, {"title", "Flagged"}});
    shot("12-empty");
    closeTop();
  }

  if (want("error")) {
    live->port->failNext.insert("practice", "rate_limited");
    openAndWait({{"filter", filter("all", 20)}, {"title", "Quick 20"}});
    shot("13-error");
    closeTop();
  }

  if (want("summary")) {
    auto* c = openAndWait({{"filter", filter("all", 2, false)}, {"title", "Quick 2"}});
    for (int i = 0; i < 2; ++i) {
      c->choose(i);
      c->check();
      waitAnswered(c);
      if (i == 0) c->next();
    }
    c->activateMain();
    shot("14-summary");
    closeTop();
  }

  if (want("busy")) {
    live->port->holdMs = 4000;
    auto* c = openAndWait({{"filter", filter("all", 2, false)}, {"title", "Checking"}});
    c->choose(2);
    c->check();
    shot("15-checking");
    if (!QTest::qWaitFor([c] { return !c->busy(); }, 15000)) qWarning("still checking");
    live->port->holdMs = 0;
    closeTop();
  }
  return 0;
}
