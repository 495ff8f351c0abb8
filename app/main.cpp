#include "main.h"

#include <backend_client/backend_client.h>
#include <qcoro/qcorotask.h>

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <memory>

#include "build_settings.h"
#include "data/app_state.h"
#include "data/backend_port.h"
#include "data/sync_wait.h"

namespace {

int runQml(QGuiApplication& app, const char* file) {
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/") + QLatin1String(file)));
  return app.exec();
}

}  // namespace

int corvane_app_main(int argc, char** argv) {
  // The toolkit comes first: nothing else may touch the platform before it exists.
  QGuiApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  if (!build_settings::configured()) {
    // Plain controls, no brand: the not-configured screen is a separate minimal app.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return runQml(app, "NotConfigured.qml");
  }

  QGuiApplication::setApplicationName(QStringLiteral("CORVANE"));
  QGuiApplication::setApplicationVersion(QLatin1String(build_settings::kVersion));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  // The backend client restores the stored auth session before initialize() completes, so the
  // gate's first build already sees it. A client that cannot start leaves the user signed out.
  backend::Client client(QUrl(QLatin1String(build_settings::kBaseUrl)),
                         QLatin1String(build_settings::kPublishableKey),
                         std::make_unique<backend::KeychainSessionStore>());
  try {
    syncWait(client.initialize());
  } catch (const std::exception& e) {
    qWarning("backend client could not be initialised: %s", e.what());
  }
  ClientPort port(client);
  // Destroyed after the engine (runQml returns first) and before the port and the client.
  std::unique_ptr<AppState> state(AppState::initialize(port));
  return runQml(app, "shell/Main.qml");
}
