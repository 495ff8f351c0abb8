// The embedding library over Qt Quick, as a host uses it, with a small test app.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "corvane_engine.h"

namespace {

// The second argument is a link with an encoded at sign. The tests check that it reaches the
// toolkit and the registrars exactly as written here.
const char* const kArguments[] = {"--first", "corvane://recovery?email=a%40b.co"};

// A null entry point makes the engine run corvane_app_main. The tests that pass none expect that
// entry point's "kept released" event.
CorvaneProject project(const char* entryPoint = nullptr, const char* app = TEST_APP_PATH) {
  CorvaneProject p{};
  p.assetsPath = "data/assets";
  p.icuDataPath = "data/icudtl.dat";
  p.appLibraryPath = app;
  // Must match the length of kArguments.
  p.argumentCount = 2;
  p.arguments = kArguments;
  p.entryPoint = entryPoint;
  return p;
}

// Resolves the app library's exported accessor once, so the test reads the same vector that Kept's
// destructor appends to.
std::vector<std::string>& appEvents() {
  using Events = std::vector<std::string>& (*)();
  static auto events = reinterpret_cast<Events>(QLibrary(TEST_APP_PATH).resolve("test_app_events"));
  return events();
}

// Finds the QWindow behind the controller's view by comparing native window handles. Returns
// nullptr when no window matches or the match is not a QQuickWindow.
QQuickWindow* windowOf(CorvaneViewControllerRef controller) {
  const auto id =
      reinterpret_cast<WId>(corvane_view_native_window(corvane_view_controller_view(controller)));
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->winId() == id) return qobject_cast<QQuickWindow*>(w);
  return nullptr;
}

// Filled in by onFrame. windowVisible records visibility at the moment of the callback, so a test
// can tell whether a frame came before or after the window was shown.
struct FrameProbe {
  int calls = 0;
  bool windowVisible = false;
  QQuickWindow* window = nullptr;
};

void onFrame(void* data) {
  auto* probe = static_cast<FrameProbe*>(data);
  ++probe->calls;
  probe->windowVisible = probe->window && probe->window->isVisible();
}

}  // namespace

// QTest runs these slots in the order they are declared. All of them share the toolkit that main's
// first engine created.
class TestEngine : public QObject {
  Q_OBJECT

 private slots:
  void toolkitHasTheProjectsArguments() {
    const QStringList args = QCoreApplication::arguments();
    // mid(1) skips the program name. The toolkit was built from the project's arguments, not from
    // main's argc and argv.
    QCOMPARE(args.mid(1), QStringList({"--first", "corvane://recovery?email=a%40b.co"}));
  }

  void engineNeedsTheAppAndItsEntryPoint_data() {
    QTest::addColumn<QByteArray>("app");
    QTest::addColumn<QByteArray>("entry");
    QTest::addRow("no such library") << QByteArray("data/missing.so") << QByteArray();
    QTest::addRow("no such entry point") << QByteArray(TEST_APP_PATH) << QByteArray("nowhere");
  }
  void engineNeedsTheAppAndItsEntryPoint() {
    QFETCH(QByteArray, app);
    QFETCH(QByteArray, entry);
    // An empty entry column stands for a null entry point.
    const CorvaneProject p =
        project(entry.isEmpty() ? nullptr : entry.constData(), app.constData());
    QVERIFY(corvane_engine_create(&p) == nullptr);
    // A null project is refused as well.
    QVERIFY(corvane_engine_create(nullptr) == nullptr);
  }

  void viewControllerFailsWhenTheAppCannotStart_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addRow("entry point refuses") << QByteArray("refuses");
    QTest::addRow("root does not compile") << QByteArray("broken");
  }
  // Engine creation succeeds for both rows, so the app's entry point, and any failure it has,
  // comes only with the view controller.
  void viewControllerFailsWhenTheAppCannotStart() {
    QFETCH(QByteArray, entry);
    const CorvaneProject p = project(entry.constData());
    CorvaneEngineRef engine = corvane_engine_create(&p);
    QVERIFY(engine);
    QVERIFY(corvane_view_controller_create(640, 480, engine) == nullptr);
  }

  void viewIsHiddenSizedAndDrawnOnRequest() {
    const CorvaneProject p = project();
    CorvaneEngineRef engine = corvane_engine_create(&p);
    QVERIFY(engine);
    CorvaneViewControllerRef controller = corvane_view_controller_create(640, 480, engine);
    QVERIFY(controller);
    QCOMPARE(corvane_view_controller_engine(controller), engine);
    QQuickWindow* window = windowOf(controller);
    QVERIFY(window);
    // The app's own "visible: true" waits for the host.
    QVERIFY(!window->isVisible());
    // The requested size is in device pixels. At a pixel ratio of 2 the window reports 320 × 240.
    QCOMPARE(window->size() * window->devicePixelRatio(), QSize(640, 480));

    FrameProbe probe{0, false, window};
    corvane_engine_on_next_frame(engine, onFrame, &probe);
    // Registering a callback does not draw by itself. With no redraw requested, no frame comes
    // within 50 ms.
    QTest::qWait(50);
    QCOMPARE(probe.calls, 0);
    corvane_view_controller_force_redraw(controller);
    QTRY_COMPARE(probe.calls, 1);
    // The forced frame was drawn while the window was still hidden.
    QVERIFY(!probe.windowVisible);

    // One-shot: later frames do not call it again.
    corvane_view_show(corvane_view_controller_view(controller));
    // Waits for exposure so that the next forced redraw yields a real frame of the visible window.
    QTRY_VERIFY(window->isExposed());
    corvane_view_controller_force_redraw(controller);
    QTest::qWait(200);
    QCOMPARE(probe.calls, 1);

    // A callback registered now runs after the next frame of the visible window.
    FrameProbe second{0, false, window};
    corvane_engine_on_next_frame(engine, onFrame, &second);
    corvane_view_controller_force_redraw(controller);
    QTRY_COMPARE(second.calls, 1);
    QVERIFY(second.windowVisible);

    // Cleared so that only the event caused by destroying the controller remains.
    appEvents().clear();
    corvane_view_controller_destroy(controller);
    // Kept's QPointer was already null, so the window had been destroyed before the engine let go
    // of what the app keeps.
    QCOMPARE(appEvents(), std::vector<std::string>{"kept released after the window"});
  }

  void itemRootGetsAWindow() {
    const CorvaneProject p = project("item_root");
    CorvaneViewControllerRef controller =
        corvane_view_controller_create(320, 240, corvane_engine_create(&p));
    QVERIFY(controller);
    QQuickWindow* window = windowOf(controller);
    QVERIFY(window);
    // The item root is the only child of the content item of the window made for it.
    const QList<QQuickItem*> items = window->contentItem()->childItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->objectName(), QStringLiteral("testRoot"));
    corvane_view_show(corvane_view_controller_view(controller));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(400, 300);
    // The root item follows the window's size.
    QTRY_COMPARE(items[0]->size(), QSizeF(400, 300));
    corvane_view_controller_destroy(controller);
  }

  void registrarsByPluginName() {
    const CorvaneProject p = project();
    CorvaneEngineRef engine = corvane_engine_create(&p);
    CorvanePluginRegistrarRef deep = corvane_engine_registrar(engine, "DeepLinkPlugin");
    CorvanePluginRegistrarRef url = corvane_engine_registrar(engine, "UrlLauncherPlugin");
    QVERIFY(deep && url && deep != url);
    // Asking again with the same name returns the same registrar.
    QCOMPARE(corvane_engine_registrar(engine, "DeepLinkPlugin"), deep);
    QCOMPARE(QByteArray(corvane_registrar_plugin_name(url)), QByteArray("UrlLauncherPlugin"));
    int count = 0;
    const char* const* args = corvane_registrar_arguments(deep, &count);
    QCOMPARE(count, 2);
    // The registrar gives back the project's arguments unchanged.
    QCOMPARE(QByteArray(args[1]), QByteArray(kArguments[1]));
    QVERIFY(corvane_engine_destroy(engine));
    // Destroying a real engine reports true; a null engine reports false.
    QVERIFY(!corvane_engine_destroy(nullptr));
  }

  void reloadingFontsRereadsTheFontDatabase() {
    const CorvaneProject p = project();
    CorvaneEngineRef engine = corvane_engine_create(&p);
    const int before = QFontDatabase::families().size();
    QSignalSpy changed(qGuiApp, &QGuiApplication::fontDatabaseChanged);
    corvane_engine_reload_system_fonts(engine);
    QVERIFY(changed.count() >= 1);
    // The font database is reread, but no families are gained or lost.
    QCOMPARE(QFontDatabase::families().size(), before);
    corvane_engine_destroy(engine);
  }

  // Even with a null monitor, a plausible DPI of at least 72 comes back.
  void monitorDpiIsKnown() { QVERIFY(corvane_monitor_dpi(nullptr) >= 72); }

  void runEndsWithTheAppsExitCode() {
    const CorvaneProject p = project("exits");
    CorvaneViewControllerRef controller =
        corvane_view_controller_create(200, 100, corvane_engine_create(&p));
    QVERIFY(controller);
    // corvane_engine_run returns the exit code the app ended with. The Exit.qml root is expected
    // to give 3.
    QCOMPARE(corvane_engine_run(corvane_view_controller_engine(controller)), 3);
    corvane_view_controller_destroy(controller);
  }
};

int main(int argc, char** argv) {
  // The first engine creates the toolkit, with the project's arguments; it lives until the end.
  const CorvaneProject p = project();
  CorvaneEngineRef first = corvane_engine_create(&p);
  // Without this engine there is no application object for QTest, so the run stops with 2.
  if (!first || !qGuiApp) return 2;
  TestEngine test;
  const int code = QTest::qExec(&test, argc, argv);
  // Destroyed only after every test, since the toolkit lives as long as this engine.
  corvane_engine_destroy(first);
  return code;
}

#include "tst_engine.moc"
