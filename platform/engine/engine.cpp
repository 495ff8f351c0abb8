// The embedding library over Qt Quick: the engine owns the toolkit, the app's QML engine and
// root window (the view); the host owns the top-level window and, on Windows, the message loop.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane_app.h"
#include "corvane_engine.h"
#include "engine_platform.h"

// Every warning in this file goes to this category, so hosts can filter them as "corvane.engine".
Q_LOGGING_CATEGORY(lcEngine, "corvane.engine")

struct CorvanePluginRegistrar {
  // Back-pointer used to reach the engine's argument list; each registrar is owned by that
  // engine's map and is destroyed with it.
  CorvaneEngine* engine;
  std::string name;
};

// Handed to the host as CorvaneViewRef; the QPointer turns null once the window object is
// destroyed, so later calls see no window instead of a dangling one.
struct CorvaneView {
  QPointer<QQuickWindow> window;
};

// The engine is also the AppRunner given to the app's entry point: the app's call to runApp fills
// in the QML engine, the root object and the view.
struct CorvaneEngine final : engine::AppRunner {
  // The project, copied.
  std::string assetsPath, icuDataPath, appLibraryPath, entryPoint;
  std::vector<std::string> arguments;
  // Built from `arguments` only after that vector is complete, because adding strings afterwards
  // could invalidate these c_str() pointers.
  std::vector<const char*> argumentPointers;

  // QGuiApplication keeps a reference to argc and the argv array for its lifetime.
  std::vector<std::string> toolkitArgStore;
  // Pointers into toolkitArgStore followed by a null entry; QGuiApplication keeps this array, so
  // neither vector may change while the toolkit lives.
  std::vector<char*> toolkitArgv;
  // Counts the arguments without the trailing null; QGuiApplication holds a reference to this
  // member.
  int toolkitArgc = 0;
  // Set only when no QCoreApplication existed at creation; a toolkit made by someone else is used
  // but never destroyed here.
  std::unique_ptr<QGuiApplication> ownToolkit;

  engine::AppEntry entry = nullptr;
  // Set before the entry point runs, so it counts even when the app fails to start.
  bool started = false;

  std::unique_ptr<QQmlEngine> qml;
  // Owns the object created from the root component; reset first in the destructor.
  std::unique_ptr<QObject> root;
  // The window made for a root that is an Item.
  std::unique_ptr<QQuickWindow> ownWindow;
  std::shared_ptr<void> keep;
  CorvaneView view;

  // Receives frame notifications on the main thread (Qt may draw on a render thread).
  QObject frames;
  // Callbacks waiting for the next drawn frame, run in the order they were added.
  std::vector<std::pair<CorvaneFrameCallback, void*>> nextFrame;
  // One registrar per plug-in name; asking again for a name returns the same registrar.
  std::map<std::string, std::unique_ptr<CorvanePluginRegistrar>> registrars;

  bool runApp(const QUrl& rootUrl, std::shared_ptr<void> keepAlive) override;
  void frameDrawn();
  ~CorvaneEngine();
};

// The controller holds only its engine; the view lives inside the engine.
struct CorvaneViewController {
  CorvaneEngine* engine;
};

namespace {

// Null or empty gives an empty string; absolute paths are only cleaned; relative ones are joined
// to the program's folder, e.g. "data/../assets" with folder "/opt/app" gives "/opt/app/assets".
std::string resolve(const char* path) {
  if (!path || !*path) return {};
  const QString p = QString::fromUtf8(path);
  if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p).toStdString();
  return QDir::cleanPath(QString::fromStdString(engine_platform::programDir()) + u'/' + p)
      .toStdString();
}

}  // namespace

bool CorvaneEngine::runApp(const QUrl& rootUrl, std::shared_ptr<void> keepAlive) {
  // Stored before anything can fail, so what the app keeps is always released by the destructor in
  // its fixed order.
  keep = std::move(keepAlive);
  qml = std::make_unique<QQmlEngine>();
  qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
  // Registers the "assets:" file prefix, so QML paths like "assets:icon.png" resolve inside the
  // asset directory.
  if (!assetsPath.empty())
    QDir::addSearchPath(QStringLiteral("assets"), QString::fromStdString(assetsPath));
  // Queued, so Qt.quit() or Qt.exit() from QML reaches the application through the event loop
  // rather than inside the QML call that asked for it.
  QObject::connect(qml.get(), &QQmlEngine::quit, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(qml.get(), &QQmlEngine::exit, QCoreApplication::instance(),
                   &QCoreApplication::exit, Qt::QueuedConnection);

  // Errors from loading or compiling the root file show up here; each is logged and the app does
  // not start.
  QQmlComponent component(qml.get(), rootUrl);
  if (component.isError()) {
    for (const QQmlError& e : component.errors()) qCWarning(lcEngine).noquote() << e.toString();
    return false;
  }
  // Two-phase creation: the object exists with its declared values but is not yet completed, which
  // is the moment to override its visibility.
  QObject* object = component.beginCreate(qml->rootContext());
  if (!object) {
    for (const QQmlError& e : component.errors()) qCWarning(lcEngine).noquote() << e.toString();
    return false;
  }
  // The host shows the view (after its first frame), not the app's own "visible: true".
  if (qobject_cast<QWindow*>(object)) object->setProperty("visible", false);
  component.completeCreate();
  if (component.isError()) {
    for (const QQmlError& e : component.errors()) qCWarning(lcEngine).noquote() << e.toString();
    // Not yet owned by `root`, so it must be deleted by hand here.
    delete object;
    return false;
  }
  root.reset(object);

  // A Window root is itself the view; ownWindow stays empty.
  if (auto* window = qobject_cast<QQuickWindow*>(object)) {
    view.window = window;
  } else if (auto* item = qobject_cast<QQuickItem*>(object)) {
    // An Item root gets a window made by the engine; the item follows each size change of that
    // window, such as the resize done when the view controller is created.
    ownWindow = std::make_unique<QQuickWindow>();
    item->setParentItem(ownWindow->contentItem());
    // With the item as context object, these connections go away if the item is destroyed.
    QObject::connect(ownWindow.get(), &QWindow::widthChanged, item,
                     [item](int w) { item->setWidth(w); });
    QObject::connect(ownWindow.get(), &QWindow::heightChanged, item,
                     [item](int h) { item->setHeight(h); });
    view.window = ownWindow.get();
  } else {
    qCWarning(lcEngine) << "the app's root is neither a window nor an item:" << rootUrl;
    return false;
  }
  // frameSwapped may come from Qt's render thread; the queued connection to `frames` makes
  // frameDrawn run on the main thread.
  QObject::connect(
      view.window, &QQuickWindow::frameSwapped, &frames, [this] { frameDrawn(); },
      Qt::QueuedConnection);
  return true;
}

void CorvaneEngine::frameDrawn() {
  // One-shot: callbacks registered while these run wait for the frame after.
  auto due = std::exchange(nextFrame, {});
  // A callback added by another callback lands in the fresh, empty list and waits for the
  // following frame.
  for (auto& [callback, data] : due) callback(data);
}

CorvaneEngine::~CorvaneEngine() {
  // Pending callbacks are dropped without being run.
  nextFrame.clear();
  // The view and the QML engine go before what the app keeps, and that before the toolkit. The
  // app library stays loaded: objects it registered with Qt live until the process ends.
  if (view.window) QObject::disconnect(view.window, nullptr, &frames, nullptr);
  // For an Item root, the item goes before its window; for a Window root, this destroys the view
  // itself and clears view.window.
  root.reset();
  ownWindow.reset();
  qml.reset();
  keep.reset();
  // Last, so the toolkit outlives every Qt object above; does nothing when the toolkit was not
  // made here.
  ownToolkit.reset();
}

extern "C" {

CorvaneEngineRef corvane_engine_create(const CorvaneProject* project) {
  // The app library path is the only required project field.
  if (!project || !project->appLibraryPath) return nullptr;
  auto engine = std::make_unique<CorvaneEngine>();
  engine->assetsPath = resolve(project->assetsPath);
  engine->icuDataPath = resolve(project->icuDataPath);
  engine->appLibraryPath = resolve(project->appLibraryPath);
  // A null or empty entry point selects the default one.
  engine->entryPoint =
      project->entryPoint && *project->entryPoint ? project->entryPoint : "corvane_app_main";
  // A count of zero or less gives no arguments; a null array or null entry becomes an empty
  // string.
  for (int i = 0; i < project->argumentCount; ++i)
    engine->arguments.emplace_back(
        project->arguments && project->arguments[i] ? project->arguments[i] : "");
  for (const std::string& a : engine->arguments) engine->argumentPointers.push_back(a.c_str());

  // The toolkit comes first: nothing in the app may touch the platform before it exists.
  if (!QCoreApplication::instance()) {
    // argv[0] is the program path and the app's arguments follow, e.g. arguments {"--x"} give argc
    // 2 and argv {path, "--x", null}.
    engine->toolkitArgStore.push_back(engine_platform::programPath());
    for (const std::string& a : engine->arguments) engine->toolkitArgStore.push_back(a);
    for (std::string& a : engine->toolkitArgStore) engine->toolkitArgv.push_back(a.data());
    engine->toolkitArgv.push_back(nullptr);
    engine->toolkitArgc = static_cast<int>(engine->toolkitArgStore.size());
    engine->ownToolkit =
        std::make_unique<QGuiApplication>(engine->toolkitArgc, engine->toolkitArgv.data());
  }

  // PreventUnloadHint keeps the library mapped after this local QLibrary is gone, as the
  // destructor requires.
  QLibrary library(QString::fromStdString(engine->appLibraryPath));
  library.setLoadHints(QLibrary::PreventUnloadHint);
  if (!library.load()) {
    qCWarning(lcEngine).noquote() << "cannot load the app:" << library.errorString();
    // Returning here lets the unique_ptr destroy the engine, including a toolkit it just created.
    return nullptr;
  }
  engine->entry = reinterpret_cast<engine::AppEntry>(library.resolve(engine->entryPoint.c_str()));
  if (!engine->entry) {
    qCWarning(lcEngine).noquote() << "the app has no entry point" << engine->entryPoint.c_str();
    return nullptr;
  }
  // The host owns the engine from here.
  return engine.release();
}

bool corvane_engine_destroy(CorvaneEngineRef engine) {
  if (!engine) return false;
  delete engine;
  return true;
}

CorvanePluginRegistrarRef corvane_engine_registrar(CorvaneEngineRef engine,
                                                   const char* pluginName) {
  if (!engine || !pluginName) return nullptr;
  // operator[] inserts an empty slot for a new name; the registrar copies the name.
  auto& slot = engine->registrars[pluginName];
  if (!slot) slot.reset(new CorvanePluginRegistrar{engine, pluginName});
  return slot.get();
}

void corvane_engine_reload_system_fonts(CorvaneEngineRef engine) {
  if (!engine || !QGuiApplication::instance()) return;
  // Platform step first (fontconfig on Unix), so Qt's reread below sees the current configuration.
  engine_platform::refreshSystemFonts();
  // Qt reads the system's fonts once; removing an application font makes it read them all
  // again (the app's own fonts are registered anew). Any font file serves as that font.
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
    QDirIterator it(dir, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    bool reloaded = false;
    while (it.hasNext() && !reloaded) {
      // An id of -1 means the file could not be added; the next file is tried. When no file works,
      // only the platform refresh and the redraw happen.
      const int id = QFontDatabase::addApplicationFont(it.next());
      if (id >= 0) reloaded = QFontDatabase::removeApplicationFont(id);
    }
    if (reloaded) break;
  }
  if (engine->view.window) engine->view.window->update();
}

void corvane_engine_on_next_frame(CorvaneEngineRef engine, CorvaneFrameCallback callback,
                                  void* userData) {
  if (!engine || !callback) return;
  engine->nextFrame.emplace_back(callback, userData);
}

CorvaneViewControllerRef corvane_view_controller_create(int width, int height,
                                                        CorvaneEngineRef engine) {
  if (!engine) return nullptr;
  // A non-positive size destroys the engine, as the header promises for a start that fails.
  if (engine->started || width <= 0 || height <= 0) {
    delete engine;
    return nullptr;
  }
  engine->started = true;
  bool ran = false;
  try {
    // The entry point is expected to call runApp; success needs both its true result and a view.
    ran = engine->entry(*engine);
  } catch (const std::exception& e) {
    // Nothing may unwind through the C interface.
    qCWarning(lcEngine) << "the app failed to start:" << e.what();
  }
  // An entry point that returns true without a successful runApp still fails here.
  if (!ran || !engine->view.window) {
    qCWarning(lcEngine) << "the app did not start";
    delete engine;
    return nullptr;
  }
  QQuickWindow* window = engine->view.window;
  // The host gives physical pixels and Qt sizes in logical ones: 1920×1080 at ratio 1.5 becomes
  // 1280×720.
  const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
  window->resize(qRound(width / ratio), qRound(height / ratio));
  // On Windows this gives the window a child's style; on Unix it does nothing.
  engine_platform::prepareChildView(window);
  return new CorvaneViewController{engine};
}

void corvane_view_controller_destroy(CorvaneViewControllerRef controller) {
  if (!controller) return;
  // The controller owns the engine, so both go together.
  delete controller->engine;
  delete controller;
}

CorvaneEngineRef corvane_view_controller_engine(CorvaneViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

CorvaneViewRef corvane_view_controller_view(CorvaneViewControllerRef controller) {
  // None once the view's window no longer exists.
  return controller && controller->engine->view.window ? &controller->engine->view : nullptr;
}

void corvane_view_controller_force_redraw(CorvaneViewControllerRef controller) {
  if (!controller) return;
  CorvaneEngine* engine = controller->engine;
  QQuickWindow* window = engine->view.window;
  if (!window) return;
  // An exposed window draws normally; its frameSwapped then runs the waiting callbacks.
  if (window->isExposed()) {
    window->update();
    return;
  }
  // A hidden window is drawn off screen; that drawing is the frame the host waits for.
  const QImage frame = window->grabWindow();
  if (frame.isNull()) qCWarning(lcEngine) << "the hidden view could not be drawn";
  // Queued even when the grab failed, so waiting callbacks still run once.
  QMetaObject::invokeMethod(
      &engine->frames, [engine] { engine->frameDrawn(); }, Qt::QueuedConnection);
}

bool corvane_view_controller_handle_top_level_message(CorvaneViewControllerRef controller,
                                                      void* window, unsigned message,
                                                      uintptr_t wparam, intptr_t lparam,
                                                      intptr_t* result) {
  // Without a view every message is left to the host.
  if (!controller || !controller->engine->view.window) return false;
  return engine_platform::handleTopLevelMessage(controller->engine->view.window, window, message,
                                                wparam, lparam, result);
}

void* corvane_view_native_window(CorvaneViewRef view) {
  if (!view || !view->window) return nullptr;
  // winId creates the native window when it does not exist yet.
  return reinterpret_cast<void*>(view->window->winId());
}

unsigned corvane_monitor_dpi(void* monitor) { return engine_platform::monitorDpi(monitor); }

void corvane_resync_output_streams(void) {
  engine_platform::reopenConsoleStreams();
  // Routes the C++ streams through the reopened C streams again; clear() resets error flags left
  // by writes made before a console existed.
  std::ios::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
}

void corvane_view_show(CorvaneViewRef view) {
  if (view && view->window) view->window->show();
}

int corvane_engine_run(CorvaneEngineRef engine) {
  // 1 when there is no toolkit to run; otherwise the code the app passed to quit or exit.
  if (!engine || !QCoreApplication::instance()) return 1;
  return QCoreApplication::exec();
}

const char* const* corvane_registrar_arguments(CorvanePluginRegistrarRef registrar, int* count) {
  // Zero and null for a null registrar; the pointers stay valid while the engine lives.
  if (count) *count = registrar ? static_cast<int>(registrar->engine->argumentPointers.size()) : 0;
  return registrar ? registrar->engine->argumentPointers.data() : nullptr;
}

const char* corvane_registrar_plugin_name(CorvanePluginRegistrarRef registrar) {
  return registrar ? registrar->name.c_str() : nullptr;
}

}  // extern "C"
