#include "core/server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/client_address.h"
#include "core/clock.h"
#include "core/core_schema.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/jwt.h"
#include "core/log.h"
#include "core/mailer.h"
#include "core/migrations.h"

namespace corvane::backend {

namespace fs = std::filesystem;

Server::Server(Settings settings, const std::function<void(Registry&)>& installAreas)
    : _settings(std::move(settings)) {
  if (!_settings.clock) _settings.clock = std::make_shared<SystemClock>();
  log::setLevel(_settings.logLevel);
  prepareDataFolder();
  installCoreSchema(_registry);
  if (installAreas) installAreas(_registry);
  _db = std::make_unique<Db>(DbTarget{_settings.dataDir / "corvane.db", _settings.databaseUrl});
  log::info(std::string(_db->isPostgres() ? "database: PostgreSQL " : "database: SQLite ") +
            _db->describe());
  applyMigrations(*_db, _registry.migrations());
  checkSharedSecrets();
  _mailer = std::make_unique<Mailer>(_settings, _settings.dataDir / "outbox", *_settings.clock);
  _tokens = std::make_unique<TokenSigner>(_settings.jwtSecret, publicUrl() + "/auth/v1");

  _http = std::make_unique<httplib::Server>();
  // The library's default adds SO_REUSEPORT, with which a second server (an old one left
  // running, another data folder) binds the same port too and takes part of the requests.
  // SO_REUSEADDR alone still lets a restart bind at once past old connections.
  _http->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  const int threads = _settings.threads;
  _http->new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  // Without it small keep-alive replies wait on Nagle's algorithm.
  _http->set_tcp_nodelay(true);
  _http->set_payload_max_length(_settings.maxBodyBytes);
  _http->set_read_timeout(30);
  _http->set_write_timeout(30);
  _http->set_keep_alive_timeout(_settings.keepAliveS);
  // Refused before a body is read or a reply is built, for what the HTTP library would otherwise
  // accept unbounded: a chunked body is read past the payload limit, and every range of a
  // multi-range request is a full copy of the reply in memory (thousands of "0-" ranges in one
  // 8 KB header made a 240 MB reply of one picture).
  _http->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
      res.status = 411;
      // The body is left unread: the connection cannot carry another request.
      res.set_header("Connection", "close");
      res.set_content(json{{"message", "A request body needs a Content-Length"}}.dump(),
                      "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Without a body: the library would cut even this reply into the ranges asked for.
    if (req.ranges.size() > 1) {
      res.status = 416;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    dispatch(req, res);
  };
  const char* any = R"(/.*)";
  _http->Get(any, handler);
  _http->Post(any, handler);
  _http->Put(any, handler);
  _http->Patch(any, handler);
  _http->Delete(any, handler);
  _http->Options(any, handler);
  // Errors raised by the HTTP layer itself (413 body too large, 400 bad request line, 404 for
  // an unknown method) still get a JSON body.
  _http->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // A refused range stays without a body (it would be cut into the ranges asked for).
        if (res.status == 416) return httplib::Server::HandlerResponse::Handled;
        std::string message = "Request failed";
        if (res.status == 413)
          message = "Request body is too large";
        else if (res.status == 404 || res.status == 405)
          message = "no Route matched with those values";
        else if (res.status == 400)
          message = "Bad request";
        res.set_content(json{{"message", message}}.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }));
  _http->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(json{{"message", "Internal server error"}}.dump(), "application/json");
      });
}

Server::~Server() { stop(); }

// Holds an exclusive lock on a file for as long as it lives (processes starting at once on one
// data folder create its secrets one after the other).
class FolderLock {
 public:
  explicit FolderLock(const fs::path& file) {
    _fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0 || ::flock(_fd, LOCK_EX) != 0)
      throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(errno));
  }
  ~FolderLock() {
    if (_fd >= 0) ::close(_fd);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int _fd = -1;
};

void Server::checkSharedSecrets() {
  // Every process on one database must sign tokens and wrap service keys with the same secret,
  // or a token from one is refused by the next. Only a keyed fingerprint is stored.
  const std::string mark = crypto::hex(crypto::hmacSha256(_settings.jwtSecret, "corvane secret"));
  const std::string key = crypto::sha256Hex(_settings.publishableKey);
  auto stored = _db->write([&] {
    _db->exec(
        "INSERT INTO server_identity (name, value) VALUES ('jwt_secret', ?), ('publishable_key', "
        "?) ON CONFLICT (name) DO NOTHING",
        {qv(mark), qv(key)});
    std::map<std::string, std::string> out;
    QSqlQuery q = _db->exec("SELECT name, value FROM server_identity");
    while (q.next()) out[str(q.value(0))] = str(q.value(1));
    return out;
  });
  if (stored["jwt_secret"] != mark)
    throw std::runtime_error(
        "this database was set up by a server with another jwt_secret: give every server process "
        "on it the same jwt_secret setting (see backend/README.md)");
  if (stored["publishable_key"] != key)
    throw std::runtime_error(
        "this database was set up by a server with another publishable_key: give every server "
        "process on it the same publishable_key setting");
}

void Server::prepareDataFolder() {
  fs::create_directories(_settings.dataDir);
  ::chmod(_settings.dataDir.c_str(), 0700);
  if (::access(_settings.dataDir.c_str(), W_OK) != 0)
    throw std::runtime_error("the data folder " + _settings.dataDir.string() +
                             " is read-only or not writable (" + std::strerror(errno) +
                             "): the server keeps its database, secrets and outbox there");
  FolderLock lock(_settings.dataDir / ".lock");
  const fs::path file = _settings.dataDir / "secrets.json";
  json secrets = json::object();
  if (fs::exists(file)) {
    std::ifstream in(file);
    secrets = json::parse(in, nullptr, false);
    if (!secrets.is_object())
      throw std::runtime_error(file.string() + " is damaged; move it away to generate new secrets");
  }
  bool changed = false;
  auto ensure = [&](const char* key, std::string& value, const std::function<std::string()>& make) {
    if (!value.empty()) return;  // a setting wins over the generated one
    if (secrets.contains(key) && secrets[key].is_string() &&
        !secrets[key].get<std::string>().empty()) {
      value = secrets[key].get<std::string>();
      return;
    }
    value = make();
    secrets[key] = value;
    changed = true;
  };
  bool generatedKey = false;
  ensure("jwt_secret", _settings.jwtSecret,
         [] { return crypto::base64Url(crypto::randomBytes(48)); });
  ensure("publishable_key", _settings.publishableKey, [&] {
    generatedKey = true;
    return "sb_publishable_" + crypto::base64Url(crypto::randomBytes(18));
  });
  if (changed) {
    const fs::path tmp = _settings.dataDir / "secrets.json.tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << secrets.dump(2) << "\n";
      if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    ::chmod(tmp.c_str(), 0600);
    fs::rename(tmp, file);
  }
  ::chmod(file.c_str(), 0600);
  if (generatedKey || !secrets.contains("publishable_key") ||
      secrets["publishable_key"] == _settings.publishableKey)
    log::info("publishable key (public): " + _settings.publishableKey);
}

int Server::bind() {
  _port = _settings.port == 0
              ? _http->bind_to_any_port(_settings.host)
              : (_http->bind_to_port(_settings.host, _settings.port) ? _settings.port : -1);
  if (_port <= 0)
    throw std::runtime_error("cannot listen on " + _settings.host + ":" +
                             std::to_string(_settings.port));
  _tokens = std::make_unique<TokenSigner>(_settings.jwtSecret, publicUrl() + "/auth/v1");
  return _port;
}

bool Server::listen() {
  log::info("listening on " + baseUrl());
  return _http->listen_after_bind();
}

void Server::stop() {
  if (_http && _http->is_running()) _http->stop();
}

bool Server::isRunning() const { return _http && _http->is_running(); }

std::string Server::baseUrl() const {
  const bool v6 = _settings.host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + _settings.host + "]" : _settings.host) + ":" +
         std::to_string(_port);
}

std::string Server::publicUrl() const {
  std::string url = _settings.publicUrl.empty() ? baseUrl() : _settings.publicUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string Server::clientIp(const httplib::Request& req) { return req.remote_addr; }

std::string clientAddress(const Settings& settings, const httplib::Request& req) {
  std::vector<std::string> proxies;
  std::string cur;
  for (char c : settings.get("trusted_proxies") + ",") {
    if (c == ',') {
      if (!cur.empty()) proxies.push_back(cur);
      cur.clear();
    } else if (c != ' ' && c != '\t') {
      cur.push_back(c);
    }
  }
  auto trusted = [&](const std::string& a) {
    return std::find(proxies.begin(), proxies.end(), a) != proxies.end();
  };
  if (!trusted(req.remote_addr) || !req.has_header("X-Forwarded-For")) return req.remote_addr;
  // Each proxy appends the peer it saw, so the client is the right-most address that is not one
  // of ours; anything left of it was written by the client and proves nothing.
  std::vector<std::string> hops;
  for (char c : req.get_header_value("X-Forwarded-For") + ",") {
    if (c == ',') {
      if (!cur.empty()) hops.push_back(cur);
      cur.clear();
    } else if (c != ' ' && c != '\t') {
      cur.push_back(c);
    }
  }
  for (auto it = hops.rbegin(); it != hops.rend(); ++it)
    if (!trusted(*it)) return *it;
  return hops.empty() ? req.remote_addr : hops.front();
}

AuthState Server::authenticate(const httplib::Request& req) const {
  AuthState state;
  const std::string header = req.get_header_value("Authorization");
  if (header.empty()) return state;
  static const std::string prefix = "Bearer ";
  if (header.size() <= prefix.size() ||
      strncasecmp(header.c_str(), prefix.c_str(), prefix.size()) != 0) {
    state.kind = AuthState::Kind::Invalid;
    return state;
  }
  const std::string token = header.substr(prefix.size());
  if (crypto::equalConstantTime(token, _settings.publishableKey)) {
    state.kind = AuthState::Kind::Anonymous;
    return state;
  }
  TokenClaims claims;
  switch (_tokens->verify(token, clock().nowS(), claims)) {
    case TokenSigner::Result::Invalid:
      state.kind = AuthState::Kind::Invalid;
      return state;
    case TokenSigner::Result::Expired:
      state.kind = AuthState::Kind::Expired;
      return state;
    case TokenSigner::Result::Ok:
      break;
  }
  if (claims.role != "authenticated") {
    state.kind = AuthState::Kind::Invalid;
    return state;
  }
  state.kind = AuthState::Kind::Valid;
  state.caller = Caller{claims.sub, claims.sessionId, claims.email, claims.role};
  return state;
}

AuthState Server::authenticateUser(const httplib::Request& req) {
  AuthState state = authenticate(req);
  if (state.kind == AuthState::Kind::Valid &&
      !_db->query("SELECT 1 FROM users WHERE id = ?", {qv(state.caller->userId)}).next()) {
    // The token outlived its user (the account was deleted).
    state.kind = AuthState::Kind::Invalid;
    state.caller.reset();
  }
  return state;
}

Reply Server::route(const httplib::Request& req) {
  const std::string& path = req.path;
  if (path == "/health") {
    if (req.method != "GET") return gatewayError(405, "Method not allowed");
    return Reply::json(200, {{"status", "ok"}});
  }
  if (!_registry.knowsPath(path)) return gatewayError(404, "no Route matched with those values");

  const Route* route = _registry.route(req.method, path);
  if (!route || route->needsApiKey) {
    const std::string key = req.get_header_value("apikey");
    if (key.empty()) return gatewayError(401, "No API key found in request");
    if (!crypto::equalConstantTime(key, _settings.publishableKey))
      return gatewayError(401, "Invalid API key");
  }
  if (!route) return gatewayError(404, "no Route matched with those values");
  RouteCall call{
      *this, req,
      route->match == Route::Match::Exact ? std::string() : path.substr(route->path.size())};
  return route->handler(call);
}

void Server::dispatch(const httplib::Request& req, httplib::Response& res) {
  const auto started = std::chrono::steady_clock::now();
  Reply reply;
  try {
    reply = route(req);
  } catch (const DbError& e) {
    log::error(std::string("database: ") + e.what());
    reply = e.kind == DbError::Kind::Busy ? gatewayError(503, "Service busy, try again")
                                          : gatewayError(500, "Internal server error");
  } catch (const std::exception& e) {
    log::error(std::string("request failed: ") + e.what());
    reply = gatewayError(500, "Internal server error");
  }
  res.status = reply.status;
  // The HTTP library cuts a successful reply down to the range asked for (one at most, see the
  // pre-routing check); the status must then say it is partial, or a client or cache takes the
  // part for the whole.
  if (res.status == 200 && !req.ranges.empty()) res.status = 206;
  for (const auto& [k, v] : reply.headers) res.set_header(k, v);
  if (!reply.body.empty() || !reply.contentType.empty())
    res.set_content(reply.body, reply.contentType.empty() ? "application/json" : reply.contentType);
  if (log::level() <= log::Level::Debug) {
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count() /
                    1000.0;
    std::ostringstream line;
    line << req.method << " " << req.path << " " << reply.status << " " << ms << " ms";
    log::debug(line.str());
  }
}

}  // namespace corvane::backend
