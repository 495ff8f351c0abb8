// bench-app-page: the app started as its entry point starts it, against the given backend, with
// the given stored auth session (none: the sign-in page). Prints its figures (bench_figures.h) at
// the first frame that shows the sign-in page (`--until sign-in`) or the home shell
// (`--until home`) and exits. Run by bench-app, which starts the local backend.
#include <backend_client/backend_client.h>

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <memory>

#include "bench_figures.h"
#include "data/app_state.h"
#include "data/backend_port.h"
#include "shell/app_start.h"
#include "shell/gate_controller.h"

namespace {

QCoro::Task<void> readStoredSignIn(backend::Client* client) { co_await client->initialize(); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("corvane.*.debug=false\nqt.*.debug=false"));
  QCommandLineParser parser;
  const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("backend"),
                                   QStringLiteral("URL"));
  const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("publishable key"),
                               QStringLiteral("KEY"));
  // Not "--session": QGuiApplication takes that one for the desktop's session management.
  const QCommandLineOption session(QStringLiteral("stored-sign-in"),
                                   QStringLiteral("file holding the stored auth session"),
                                   QStringLiteral("FILE"));
  const QCommandLineOption clockOffset(QStringLiteral("clock-offset"),
                                       QStringLiteral("backend clock minus this clock"),
                                       QStringLiteral("SECONDS"), QStringLiteral("0"));
  const QCommandLineOption until(QStringLiteral("until"), QStringLiteral("sign-in or home"),
                                 QStringLiteral("PAGE"), QStringLiteral("sign-in"));
  parser.addOptions({baseUrl, key, session, clockOffset, until});
  parser.process(app);

  std::optional<QByteArray> stored;
  if (parser.isSet(session)) {
    QFile file(parser.value(session));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    stored = file.readAll();
  }
  const char* waitFor = parser.value(until) == QLatin1String("home") ? "dashboard" : "signInScreen";

  // From here on what the app's entry point does, with these settings and store.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  app_start::prepare();
  backend::Client client(QUrl(parser.value(baseUrl)), parser.value(key),
                         std::make_unique<backend::MemorySessionStore>(stored));
  backend::ClientOptions options;
  const qint64 offset = parser.value(clockOffset).toLongLong();
  options.now = [offset] { return QDateTime::currentSecsSinceEpoch() + offset; };
  client.setOptions(options);
  client.preconnect();
  GateController::restoreAfterFirstFrame([c = &client] { return readStoredSignIn(c); });
  ClientPort port(client);
  std::unique_ptr<AppState> state(AppState::initialize(port));

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                   [waitFor](QObject* root, const QUrl&) {
                     auto* window = qobject_cast<QQuickWindow*>(root);
                     if (!window) {
                       QCoreApplication::exit(1);
                       return;
                     }
                     bench::reportFirstFrame(window, [window, waitFor] {
                       return window->findChild<QQuickItem*>(QLatin1String(waitFor)) != nullptr;
                     });
                   });
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/shell/Main.qml")));
  return app.exec();
}
