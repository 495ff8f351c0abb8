// Answer throughput of corvane-server under wrk, beside the floor of the HTTP library itself.
// Prints, in one run: the echo floor (a bare handler of the same library with the server's thread
// count), then answers/s and latency percentiles (p50, p99) of signed-in users answering served
// questions through /functions/v1/qbank, for SQLite and, when a PostgreSQL URL is given, for
// PostgreSQL with one and with three server processes; each with its ratio to the echo floor,
// the errors wrk saw and how many acknowledged answers the store holds afterwards. Then the same
// on one keep-alive connection (the cost of one request without contention).
//
//   bench-load [--seconds S] [--connections N] [--users N] [--threads N]
//              [--database-url postgresql://…]   (or CORVANE_BENCH_DATABASE_URL)
#include <httplib.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto.h"
#include "core/db.h"
#include "qbank/seal.h"
#include "server_process.h"
#include "test_server.h"

using namespace corvane::backend;
using nlohmann::json;
using testing::ServerProcess;

namespace {

const std::string kKey = "sb_publishable_bench_load_key";

struct WrkResult {
  double rps = 0;
  long requests = 0;
  long errors = 0;  // non-2xx replies, socket errors and timeouts
  double p50 = 0, p99 = 0;
  bool ok = false;
};

double toMs(double v, const QString& unit) {
  if (unit == QLatin1String("us")) return v / 1000.0;
  if (unit == QLatin1String("s")) return v * 1000.0;
  if (unit == QLatin1String("m")) return v * 60000.0;
  return v;
}

WrkResult parseWrk(const QString& out) {
  WrkResult r;
  auto num = [&](const char* pattern) -> QRegularExpressionMatch {
    return QRegularExpression(QString::fromLatin1(pattern)).match(out);
  };
  if (auto m = num("Requests/sec:\\s+([0-9.]+)"); m.hasMatch()) {
    r.rps = m.captured(1).toDouble();
    r.ok = true;
  }
  if (auto m = num("(\\d+) requests in"); m.hasMatch()) r.requests = m.captured(1).toLong();
  if (auto m = num("Non-2xx or 3xx responses:\\s+(\\d+)"); m.hasMatch())
    r.errors += m.captured(1).toLong();
  if (auto m = num("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)");
      m.hasMatch())
    for (int i = 1; i <= 4; ++i) r.errors += m.captured(i).toLong();
  if (auto m = num("\\s50%\\s+([0-9.]+)(us|ms|s|m)\\b"); m.hasMatch())
    r.p50 = toMs(m.captured(1).toDouble(), m.captured(2));
  if (auto m = num("\\s99%\\s+([0-9.]+)(us|ms|s|m)\\b"); m.hasMatch())
    r.p99 = toMs(m.captured(1).toDouble(), m.captured(2));
  return r;
}

// `offset`: where in the script's sequence of answers this wrk starts (several wrk processes
// running one script must not send the same answers, which the service would take as one).
QProcess* startWrk(int port, int threads, int connections, double seconds, const QString& script,
                   int offset = 0) {
  auto* p = new QProcess;
  p->setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QStringLiteral("-t%1").arg(threads), QStringLiteral("-c%1").arg(connections),
                   QStringLiteral("-d%1s").arg(int(seconds)), QStringLiteral("--latency")};
  if (!script.isEmpty()) args << QStringLiteral("-s") << script;
  args << QStringLiteral("http://127.0.0.1:%1/").arg(port);
  if (!script.isEmpty()) args << QStringLiteral("--") << QString::number(offset);
  p->start(QStringLiteral("wrk"), args);
  return p;
}

WrkResult finishWrk(QProcess* p) {
  p->waitForFinished(-1);
  const QString out = QString::fromUtf8(p->readAll());
  delete p;
  WrkResult r = parseWrk(out);
  if (!r.ok) std::fprintf(stderr, "bench-load: wrk said:\n%s\n", qPrintable(out));
  return r;
}

WrkResult runWrk(int port, int threads, int connections, double seconds,
                 const QString& script = {}) {
  return finishWrk(startWrk(port, threads, connections, seconds, script));
}

// Users signed up with a service session and a served practice set each, written into a wrk
// script that spreads answers over users, questions and options (each combination comes back
// only after every other one, so no two requests are the same answer).
QString answerScript(const ServerProcess& p, int users, const QString& dir) {
  std::string tokens = "{", questions = "{";
  for (int u = 0; u < users; ++u) {
    const std::string email = "load" + std::to_string(u) + "@bench.local";
    auto r = p.call("POST", "/auth/v1/signup", kKey,
                    json{{"email", email}, {"password", "benchmark password"}});
    if (r.status != 200) throw std::runtime_error("sign-up failed: " + r.body);
    const std::string token = r.json["access_token"];
    r = p.call("POST", "/functions/v1/qbank", kKey, json{{"action", "session"}}, token);
    if (r.status != 200) throw std::runtime_error("session failed: " + r.body);
    const std::string key = *crypto::fromBase64(r.json["key"].get<std::string>());
    r = p.call("POST", "/functions/v1/qbank", kKey,
               json{{"action", "practice"}, {"filter", "all"}, {"limit", 100}}, token);
    if (r.status != 200) throw std::runtime_error("practice failed: " + r.body);
    const auto set = qbank::openReply(key, r.json);
    if (!set) throw std::runtime_error("practice reply did not open");
    tokens += "\"" + token + "\",";
    questions += "{";
    for (const auto& q : (*set)["questions"])
      questions += "\"" + q["id"].get<std::string>() + "\",";
    questions += "},";
  }
  tokens += "}";
  questions += "}";
  const QString path = dir + QStringLiteral("/answer.lua");
  std::ofstream lua(path.toStdString());
  lua << "local tokens = " << tokens << "\nlocal questions = " << questions << "\n"
      << "local key = \"" << kKey << "\"\n"
      << R"(local next_id = 0
function setup(thread) thread:set("id", next_id); next_id = next_id + 1 end
function init(args) n = (id or 0) * 7919 + (tonumber(args[1]) or 0) end
function request()
  n = n + 1
  local u = (n % #tokens) + 1
  local round = math.floor(n / #tokens)
  local qs = questions[u]
  local q = qs[(round % #qs) + 1]
  local chosen = math.floor(round / #qs) % 5
  local body = string.format('{"action":"answer","question":"%s","chosen":%d,"ms":4000,"mode":"practice"}', q, chosen)
  return wrk.format("POST", "/functions/v1/qbank", {["apikey"] = key, ["Authorization"] = "Bearer " .. tokens[u], ["Content-Type"] = "application/json"}, body)
end
)";
  return path;
}

long storedAnswers(const DbTarget& target) {
  Db db(target);
  QSqlQuery q = db.exec("SELECT COUNT(*) FROM qb_answers");
  return q.next() ? q.value(0).toLongLong() : -1;
}

void printRow(const char* what, const WrkResult& r, double echo) {
  std::printf("  %-30s %9.0f req/s  p50 %7.3f ms  p99 %7.3f ms  ratio %.3f  errors %ld\n", what,
              r.rps, r.p50, r.p99, echo > 0 ? r.rps / echo : 0.0, r.errors);
}

struct Case {
  const char* name;
  std::string databaseUrl;  // "" = SQLite
  int processes = 1;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  double seconds = 5;
  int connections = 32, users = 128, threads = 8;
  std::string databaseUrl;
  if (const char* e = std::getenv("CORVANE_BENCH_DATABASE_URL")) databaseUrl = e;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--database-url")
      databaseUrl = argv[i + 1];
    else if (k == "--seconds")
      seconds = std::max(1.0, std::atof(argv[i + 1]));
    else if (k == "--connections")
      connections = std::max(1, std::atoi(argv[i + 1]));
    else if (k == "--users")
      users = std::max(1, std::atoi(argv[i + 1]));
    else if (k == "--threads")
      threads = std::max(1, std::atoi(argv[i + 1]));
  }

  // The floor: the same library, the same thread count, a handler that only echoes.
  httplib::Server echo;
  echo.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  echo.set_tcp_nodelay(true);
  echo.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(R"({"echo":")" + req.path + R"("})", "application/json");
  });
  const int echoPort = echo.bind_to_any_port("127.0.0.1");
  std::thread echoThread([&] { echo.listen_after_bind(); });
  while (!echo.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  std::printf("wrk: 2 threads, %d connections, keep-alive, %.0f s per run; %d users answering\n",
              connections, seconds, users);
  const WrkResult floor = runWrk(echoPort, 2, connections, seconds);
  printRow("echo floor (HTTP library)", floor, floor.rps);
  const WrkResult echoOne = runWrk(echoPort, 1, 1, seconds);

  std::vector<Case> cases{{"sqlite, 1 process", "", 1}};
  if (!databaseUrl.empty()) {
    cases.push_back({"postgresql, 1 process", databaseUrl, 1});
    cases.push_back({"postgresql, 3 processes", databaseUrl, 3});
  } else {
    std::printf("  (no PostgreSQL: give --database-url or CORVANE_BENCH_DATABASE_URL)\n");
  }
  std::vector<std::pair<std::string, WrkResult>> single;
  for (const Case& c : cases) {
    const testing::ProcessStore store(
        kKey, threads,
        c.databaseUrl.empty() ? std::nullopt : std::optional<std::string>(c.databaseUrl),
        // Every user signs up and in from this one address: the per-address limit would stop
        // the set-up long before the run.
        {QStringLiteral("--log-level"), QStringLiteral("warn"), QStringLiteral("--sign-in-limit"),
         QStringLiteral("1000000")});
    const QStringList args = store.args();
    const DbTarget target = store.target();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < c.processes; ++i) {
      servers.push_back(std::make_unique<ServerProcess>(args));
      if (!servers.back()->waitListening()) {
        std::fprintf(stderr, "bench-load: server did not start:\n%s\n",
                     qPrintable(servers.back()->output()));
        return 1;
      }
    }
    const QString script = answerScript(*servers[0], users, store.data());
    WrkResult sum;
    std::vector<QProcess*> runs;
    for (std::size_t i = 0; i < servers.size(); ++i)
      runs.push_back(startWrk(servers[i]->port(), c.processes == 1 ? 2 : 1,
                              std::max(1, connections / c.processes), seconds, script,
                              int(i) * 20011));
    for (QProcess* p : runs) {
      const WrkResult r = finishWrk(p);
      sum.rps += r.rps;
      sum.requests += r.requests;
      sum.errors += r.errors;
      sum.p50 = std::max(sum.p50, r.p50);  // the slowest process's figures
      sum.p99 = std::max(sum.p99, r.p99);
    }
    printRow(c.name, sum, floor.rps);
    const long stored = storedAnswers(target);
    std::printf("  %-30s %ld answers stored, %ld acknowledged\n", "", stored,
                sum.requests - sum.errors);
    if (c.processes == 1)
      single.emplace_back(c.name, runWrk(servers[0]->port(), 1, 1, seconds, script));
  }

  std::printf("one keep-alive connection:\n");
  printRow("echo floor (HTTP library)", echoOne, echoOne.rps);
  for (const auto& [name, r] : single) printRow(name.c_str(), r, echoOne.rps);
  echo.stop();
  echoThread.join();
  return 0;
}
