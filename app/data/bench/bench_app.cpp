// bench-app: the app's start-up against a minimal Qt Quick window, and its question-service round
// trip, against the local backend started in this process on loopback (a small fixture bank, a
// fresh signed-in, onboarded user).
//
// Start-up: three programs, each started afresh, alternating, --runs times each:
//   minimal window   bench-app-minimal: one ApplicationWindow with a label, Material style
//   sign-in page     bench-app-page: the app as its entry point starts it, no stored sign-in
//   home shell       bench-app-page: the same with the user's stored sign-in
// For each: process start → the first frame showing it, and the resident memory at that frame
// (medians, with the spread), then each page's figures over the minimal window's.
//
// Round trip: RemoteBank::answer as the practice page sees it, request sent → opened reply
// parsed (min / median / max of --answers).
//
// Prints figures only. Usage: bench-app [--runs N] [--answers N]
#include <backend_client/backend_client.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>

#include "data/app_state.h"
#include "data/backend_port.h"
#include "data/sync_wait.h"
#include "qbank_fixture.h"

namespace {

struct Figure {
  QList<double> firstMs;  // the window's first frame
  QList<double> frameMs;  // the first frame showing the page
  QList<double> residentMb;
};

double median(QList<double> values) {
  if (values.isEmpty()) return -1;
  std::sort(values.begin(), values.end());
  const qsizetype n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double lowest(const QList<double>& v) { return *std::min_element(v.begin(), v.end()); }
double highest(const QList<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Runs one start-up program to its first frame; false (with a message) when it fails.
bool measure(const QString& program, const QStringList& arguments, Figure& into) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments);
  // Waits in an event loop: the backend in this process may need this thread while it serves.
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  loop.exec();
  if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    process.kill();
    process.waitForFinished(5000);
    std::fprintf(stderr, "bench-app: %s %s did not reach its first frame: %s\n",
                 qPrintable(arguments.join(u' ')), qPrintable(QDir(program).dirName()),
                 process.readAllStandardError().right(2000).constData());
    return false;
  }
  const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
  if (words.size() != 6 || words[0] != "first" || words[2] != "shown" || words[4] != "resident")
    return false;
  into.firstMs << words[1].toDouble();
  into.frameMs << words[3].toDouble();
  into.residentMb << words[5].toDouble();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("corvane.*.debug=false\nqt.*.debug=false"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QCommandLineParser parser;
  const QCommandLineOption runsOption(QStringLiteral("runs"),
                                      QStringLiteral("start-ups of each program"),
                                      QStringLiteral("N"), QStringLiteral("5"));
  const QCommandLineOption answersOption(QStringLiteral("answers"),
                                         QStringLiteral("answer checks to time"),
                                         QStringLiteral("N"), QStringLiteral("50"));
  parser.addOptions({runsOption, answersOption});
  parser.addHelpOption();
  parser.process(app);
  const int runs = std::max(1, parser.value(runsOption).toInt());
  const int answers = std::max(1, parser.value(answersOption).toInt());

  // The backend and a signed-in, onboarded user.
  qbank_test::BankServer server;
  {
    const auto r = server.srv.call(
        "POST", "/auth/v1/signup",
        nlohmann::json{{"email", "bench@example.com"}, {"password", "correct horse battery"}});
    if (r.status != 200) {
      std::fprintf(stderr, "bench-app: sign-up failed (%d)\n", r.status);
      return 1;
    }
  }
  const QString baseUrl = QString::fromStdString(server.srv.baseUrl());
  const QString key = QString::fromStdString(server.srv.publishableKey());
  auto* store = new backend::MemorySessionStore();
  backend::Client client(QUrl(baseUrl), key, std::unique_ptr<backend::SessionStore>(store));
  backend::ClientOptions options;
  options.now = [&server] { return server.srv.clock().nowMs() / 1000; };
  client.setOptions(options);
  syncWait(client.initialize());
  syncWait(client.signInWithPassword(QStringLiteral("bench@example.com"),
                                     QStringLiteral("correct horse battery")));
  syncWait(client.update(
      QStringLiteral("profiles"),
      QJsonObject{{"display_name", "Bench User"}, {"onboarded_at", "2026-01-01T00:00:00Z"}},
      backend::Query().eq(QStringLiteral("id"), client.userId())));

  // The home shell's program restores this sign-in as the app restores the stored one.
  QTemporaryFile session;
  if (!store->contents() || !session.open()) return 1;
  session.write(*store->contents());
  session.flush();
  const qint64 clockOffset = server.srv.clock().nowMs() / 1000 - QDateTime::currentSecsSinceEpoch();

  const QString dir = QCoreApplication::applicationDirPath();
  const QString minimal = dir + QStringLiteral("/bench-app-minimal");
  const QString page = dir + QStringLiteral("/bench-app-page");
  const QStringList pageArgs{QStringLiteral("--base-url"),     baseUrl,
                             QStringLiteral("--key"),          key,
                             QStringLiteral("--clock-offset"), QString::number(clockOffset)};
  const QStringList signInArgs =
      pageArgs + QStringList{QStringLiteral("--until"), QStringLiteral("sign-in")};
  const QStringList homeArgs =
      pageArgs + QStringList{QStringLiteral("--until"), QStringLiteral("home"),
                             QStringLiteral("--stored-sign-in"), session.fileName()};

  Figure minimalFigure, signInFigure, homeFigure;
  for (int i = 0; i < runs; ++i) {
    if (!measure(minimal, {}, minimalFigure) || !measure(page, signInArgs, signInFigure) ||
        !measure(page, homeArgs, homeFigure))
      return 1;
  }

  // Answer checks, each timed around RemoteBank::answer alone.
  ClientPort port(client);
  AppState state(port);
  syncWait(state.openSession());
  if (!state.opened()) {
    std::fprintf(stderr, "bench-app: opening the session failed: %s\n",
                 qPrintable(state.errorText()));
    return 1;
  }
  RemoteBank& bank = *state.bank();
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

  std::printf(
      "process start -> first frame showing the page, resident memory then (median of %d runs, "
      "alternating; min-max), and the window's first frame\n",
      runs);
  const auto row = [](const char* name, const Figure& f) {
    std::printf("  %-16s %8.1f ms (%.0f-%.0f)  %7.1f MB (%.1f-%.1f)  first frame %.1f ms\n", name,
                median(f.frameMs), lowest(f.frameMs), highest(f.frameMs), median(f.residentMb),
                lowest(f.residentMb), highest(f.residentMb), median(f.firstMs));
  };
  row("minimal window", minimalFigure);
  row("sign-in page", signInFigure);
  row("home shell", homeFigure);
  const auto ratio = [&](const char* name, const Figure& f) {
    std::printf("  %-16s %8.2f x time   %13.2f x memory\n", name,
                median(f.frameMs) / median(minimalFigure.frameMs),
                median(f.residentMb) / median(minimalFigure.residentMb));
  };
  std::printf("over the minimal window\n");
  ratio("sign-in page", signInFigure);
  ratio("home shell", homeFigure);
  std::printf("answer round trip (%d checks)\n", answers);
  std::printf("  min %.1f ms, median %.1f ms, max %.1f ms\n", times.first(),
              times[times.size() / 2], times.last());
  return 0;
}
