// bench-app: figures for the app's start-up and its question-service round trip, against the
// local backend started in this process on loopback (a small fixture bank, a fresh user).
//
//   start → first frame   process start until the window has drawn its first frame with the gate
//   start → session open  process start until AppState has opened the service session and loaded
//                         the user's data (what the gate's splash screen waits for)
//   start → home shell    process start until the first frame showing the home shell of a
//                         signed-in, onboarded user
//   resident at home      the process's resident memory once the home shell is shown
//   answer round trip     RemoteBank::answer as the practice page sees it: request sent → opened
//                         reply parsed (min / median / max of N)
//
// Prints figures only. Usage: bench-app [--answers N]
#include <backend_client/backend_client.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "data/sync_wait.h"
#include "qbank_fixture.h"

namespace {

// Milliseconds since this process was started by the kernel (so library loading counts too).
double sinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // Field 22 (starttime, clock ticks since boot) comes after the ")" that closes the name.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 20) return -1;
  const double startTicks = fields[19].toDouble();
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return -1;
  return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void print(const char* name, double ms) { std::printf("%-26s %9.1f ms\n", name, ms); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("corvane.*.debug=false\nqt.*.debug=false"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QCommandLineParser parser;
  QCommandLineOption answersOption(QStringLiteral("answers"),
                                   QStringLiteral("answer checks to time"), QStringLiteral("N"),
                                   QStringLiteral("50"));
  parser.addOption(answersOption);
  parser.addHelpOption();
  parser.process(app);
  const int answers = std::max(1, parser.value(answersOption).toInt());

  // The backend and a signed-in user exist before "the program" starts its own work; their set-up
  // is not part of the figures below, so the start-up figures subtract it.
  QElapsedTimer setup;
  setup.start();
  qbank_test::BankServer server;
  const double setupMs = double(setup.nsecsElapsed()) / 1e6;
  {
    const auto r = server.srv.call(
        "POST", "/auth/v1/signup",
        nlohmann::json{{"email", "bench@example.com"}, {"password", "correct horse battery"}});
    if (r.status != 200) {
      std::fprintf(stderr, "bench-app: sign-up failed (%d)\n", r.status);
      return 1;
    }
  }
  QElapsedTimer setup2;
  setup2.start();
  backend::Client client(QUrl(QString::fromStdString(server.srv.baseUrl())),
                         QString::fromStdString(server.srv.publishableKey()),
                         std::make_unique<backend::MemorySessionStore>());
  backend::ClientOptions options;
  options.now = [&server] { return server.srv.clock().nowMs() / 1000; };
  client.setOptions(options);
  syncWait(client.initialize());
  syncWait(client.signInWithPassword(QStringLiteral("bench@example.com"),
                                     QStringLiteral("correct horse battery")));
  // An onboarded user: the gate goes from the splash screen straight to the home shell.
  syncWait(client.update(
      QStringLiteral("profiles"),
      QJsonObject{{"display_name", "Bench User"}, {"onboarded_at", "2026-01-01T00:00:00Z"}},
      backend::Query().eq(QStringLiteral("id"), client.userId())));
  const double excludedMs = setupMs + double(setup2.nsecsElapsed()) / 1e6;

  // From here on: what the app's entry point does after its backend client is ready.
  QQuickStyle::setStyle(QStringLiteral("Material"));
  ClientPort port(client);
  std::unique_ptr<AppState> state(AppState::initialize(port));
  double firstFrame = -1;
  double opened = -1;
  double homeFrame = -1;
  double homeResidentMb = -1;
  QQuickWindow* shown = nullptr;
  QObject::connect(state.get(), &AppState::changed, &app, [&] {
    if (opened < 0 && state->opened()) opened = sinceProcessStart() - excludedMs;
    if (state->hasError()) {
      std::fprintf(stderr, "bench-app: opening the session failed: %s\n",
                   qPrintable(state->errorText()));
      QCoreApplication::exit(1);
    }
  });

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                   [&](QObject* root, const QUrl&) {
                     auto* window = qobject_cast<QQuickWindow*>(root);
                     if (!window) {
                       QCoreApplication::exit(1);
                       return;
                     }
                     shown = window;
                     QObject::connect(
                         window, &QQuickWindow::frameSwapped, &app,
                         [&, window] {
                           if (firstFrame < 0) firstFrame = sinceProcessStart() - excludedMs;
                           if (homeFrame < 0 && window->findChild<QQuickItem*>("dashboard")) {
                             homeFrame = sinceProcessStart() - excludedMs;
                             homeResidentMb = residentMb();
                           }
                         },
                         Qt::QueuedConnection);
                   });
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/shell/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;

  QElapsedTimer wait;
  wait.start();
  while ((firstFrame < 0 || opened < 0 || homeFrame < 0) && wait.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (shown && opened >= 0 && homeFrame < 0) shown->update();
  }
  if (firstFrame < 0 || opened < 0 || homeFrame < 0) {
    std::fprintf(stderr, "bench-app: the gate did not reach the home shell within 30 s\n");
    return 1;
  }

  // Answer checks, each timed around RemoteBank::answer alone.
  RemoteBank& bank = *state->bank();
  const PracticeSet set = syncWait(bank.practice(PracticeFilter{}));
  if (set.questions.isEmpty()) return 1;
  QList<double> times;
  for (int i = 0; i < answers; ++i) {
    const Question& q = set.questions[i % set.questions.size()];
    QElapsedTimer t;
    t.start();
    const AnswerResult r = syncWait(bank.answer(q.id, 1, 1000, false, set.session));
    times << double(t.nsecsElapsed()) / 1e6;
    if (r.pack.option_notes.isEmpty()) return 1;
  }
  std::sort(times.begin(), times.end());

  print("start -> first frame", firstFrame);
  print("start -> session open", opened);
  print("start -> home shell", homeFrame);
  std::printf("%-26s %9.1f MB\n", "resident at home shell", homeResidentMb);
  print("answer round trip min", times.first());
  print("answer round trip median", times[times.size() / 2]);
  print("answer round trip max", times.last());
  std::printf("(%d answer checks; %.1f ms of backend and sign-in set-up excluded)\n", answers,
              excludedMs);
  return 0;
}
