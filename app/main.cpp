#include "main.h"

#include <backend_client/backend_client.h>
#include <qcoro/qcorotask.h>

#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QUrl>
#include <memory>

#include "build_settings.h"
#include "data/app_state.h"
#include "data/backend_port.h"
#include "shell/app_start.h"
#include "shell/gate_controller.h"

namespace {

const QUrl kRoot(QStringLiteral("qrc:/qt/qml/Corvane/shell/Main.qml"));
const QUrl kNotConfigured(QStringLiteral("qrc:/qt/qml/Corvane/NotConfigured.qml"));

// What the app keeps while it runs; members go in reverse order: the state before the port, the
// port before the client.
struct Running {
  std::unique_ptr<backend::Client> client;
  std::unique_ptr<ClientPort> port;
  std::unique_ptr<AppState> state;
};

QCoro::Task<void> readStoredSignIn(backend::Client* client) { co_await client->initialize(); }

}  // namespace

bool corvane_app_main(engine::AppRunner& runner) {
  // The engine has created the toolkit: nothing else touched the platform before it.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  if (!build_settings::configured()) {
    // Plain controls, no brand: the not-configured screen is a separate minimal app.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return runner.runApp(kNotConfigured);
  }

  app_start::prepare();
  QGuiApplication::setApplicationVersion(QLatin1String(build_settings::kVersion));

  // The stored auth session is read from the credential store after the first frame, with the
  // splash screen up: the gate runs the client's start then. A client that cannot start leaves
  // the user signed out.
  auto running = std::make_shared<Running>();
  running->client = std::make_unique<backend::Client>(
      QUrl(QLatin1String(build_settings::kBaseUrl)), QLatin1String(build_settings::kPublishableKey),
      std::make_unique<backend::KeychainSessionStore>());
  // The connection to the backend opens while the window loads; with a stored sign-in the
  // service session is asked for right after the first frame.
  running->client->preconnect();
  GateController::restoreAfterFirstFrame(
      [c = running->client.get()] { return readStoredSignIn(c); });
  running->port = std::make_unique<ClientPort>(*running->client);
  running->state.reset(AppState::initialize(*running->port));
  // The engine destroys these after the window and its QML engine.
  return runner.runApp(kRoot, running);
}
