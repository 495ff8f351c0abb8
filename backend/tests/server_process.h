#pragma once
// corvane-server as a separate process, for tests of several processes on one store and of
// crashes. Starts the built executable with the given flags on a free port and reads the port
// from its "listening on" log line.
#include <httplib.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/crypto.h"
#include "core/db.h"
#include "test_server.h"

namespace corvane::backend::testing {

struct ProcessReply {
  int status = 0;  // 0: no reply
  nlohmann::json json;
  std::string body;
};

class ServerProcess {
 public:
  explicit ServerProcess(QStringList args) {
    _process.setProcessChannelMode(QProcess::MergedChannels);
    args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--log-level")
         << QStringLiteral("info");
    _process.start(QStringLiteral(CORVANE_SERVER_BIN), args);
  }
  ~ServerProcess() {
    if (_process.state() != QProcess::NotRunning) {
      _process.terminate();
      if (!_process.waitForFinished(10000)) _process.kill();
      _process.waitForFinished(5000);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for the "listening on" line; false when the process ends first or time runs out.
  bool waitListening(int ms = 60000) {
    static const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      const auto m = listening.match(output());
      if (m.hasMatch()) {
        _port = m.captured(1).toInt();
        return true;
      }
      if (_process.state() == QProcess::NotRunning) return false;
      _process.waitForReadyRead(100);
    }
    return false;
  }
  // Waits for the process to end; its exit code, or -1 when it is still running.
  int waitExit(int ms = 60000) {
    if (!_process.waitForFinished(ms) && _process.state() != QProcess::NotRunning) return -1;
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
  }
  void kill() {
    ::kill(pid_t(_process.processId()), SIGKILL);
    _process.waitForFinished(10000);
  }
  QString output() {
    _log += QString::fromUtf8(_process.readAll());
    return _log;
  }
  // Whether the process has written `text`, waiting up to `ms` for output still in the pipe.
  bool waitOutput(const QString& text, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!output().contains(text)) {
      if (t.elapsed() > ms) return false;
      _process.waitForReadyRead(100);
    }
    return true;
  }
  int port() const { return _port; }

  ProcessReply call(const std::string& method, const std::string& path, const std::string& apiKey,
                    const std::optional<nlohmann::json>& body = std::nullopt,
                    const std::string& token = {}) const {
    httplib::Client c("127.0.0.1", _port);
    c.set_connection_timeout(5);
    c.set_read_timeout(60);
    httplib::Headers h{{"apikey", apiKey}};
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    const std::string text = body ? body->dump() : std::string();
    httplib::Result r =
        method == "GET" ? c.Get(path, h) : c.Post(path, h, text, "application/json");
    ProcessReply out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    out.json = nlohmann::json::parse(r->body, nullptr, false);
    return out;
  }

 private:
  QProcess _process;
  QString _log;
  int _port = 0;
};

// What server processes on one store share: a data folder, a PostgreSQL schema of its own when
// given a cluster, the signing secret and the publishable key. args() is the command line of one
// process on it; start() starts one and waits until it listens.
class ProcessStore {
 public:
  // postgresUrl: the cluster to make the schema in; none: SQLite in the data folder. extra: flags
  // every process gets besides the common ones.
  ProcessStore(std::string key, int threads, const std::optional<std::string>& postgresUrl,
               QStringList extra = {})
      : _key(std::move(key)), _threads(threads), _extra(std::move(extra)) {
    if (!_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
    if (postgresUrl) _schema = std::make_unique<PostgresSchema>(*postgresUrl);
  }

  QString data() const { return _dir.path(); }
  // Where the processes keep their data, for reading it directly.
  DbTarget target() const {
    return _schema ? DbTarget{{}, _schema->url()}
                   : DbTarget{(data() + QStringLiteral("/corvane.db")).toStdString(), {}};
  }

  // jwtSecret: a signing secret other than the store's (a process that must be refused).
  QStringList args(const std::string& jwtSecret = {}) const {
    // Values go after "=": a random secret may itself start with "--", which on its own would
    // read as the next option.
    QStringList a{QStringLiteral("--data=") + data(),
                  QStringLiteral("--jwt-secret=") +
                      QString::fromStdString(jwtSecret.empty() ? _secret : jwtSecret),
                  QStringLiteral("--publishable-key=") + QString::fromStdString(_key),
                  QStringLiteral("--confirm-email=false"),
                  QStringLiteral("--argon2-memory-kib=64"),
                  QStringLiteral("--argon2-iterations=1"),
                  QStringLiteral("--threads=") + QString::number(_threads),
                  QStringLiteral("--content-dir=" CORVANE_SAMPLE_BANK_DIR)};
    a << _extra;
    if (_schema) a << QStringLiteral("--database-url=") + QString::fromStdString(_schema->url());
    return a;
  }

  std::unique_ptr<ServerProcess> start() const {
    auto p = std::make_unique<ServerProcess>(args());
    if (!p->waitListening())
      throw std::runtime_error("server did not start: " + p->output().toStdString());
    return p;
  }

 private:
  QTemporaryDir _dir;
  std::unique_ptr<PostgresSchema> _schema;
  std::string _key;
  std::string _secret = crypto::base64Url(crypto::randomBytes(48));
  int _threads;
  QStringList _extra;
};

}  // namespace corvane::backend::testing
