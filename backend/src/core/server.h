#pragma once
// corvane-server: one object that owns the settings, the data folder, the database, the mailer,
// the token signer and the HTTP listener, and routes every request:
//   GET  /health                       no key needed
//   every other route from the registry, which the areas fill (modules.cpp lists them)
#include <functional>
#include <memory>
#include <string>

#include "core/registry.h"
#include "core/settings.h"

namespace httplib {
class Server;
}

namespace corvane::backend {

class Clock;
class Db;
class Mailer;
class TokenSigner;

class Server {
 public:
  // Prepares the data folder (creating secrets it lacks), installs the core schema and the areas
  // that installAreas adds to the registry, opens the database and applies the migrations.
  // Throws std::runtime_error with a readable message.
  Server(Settings settings, const std::function<void(Registry&)>& installAreas);
  // With every area of modules.cpp (defined there, so that core names no area).
  explicit Server(Settings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket and returns the port (settings port 0 picks a free one).
  int bind();
  // Serves until stop(); blocks. Call after bind().
  bool listen();
  // Safe from any thread.
  void stop();
  bool isRunning() const;

  int port() const { return _port; }
  std::string baseUrl() const;    // http://<host>:<port> of the listener
  std::string publicUrl() const;  // the public_url setting, else baseUrl()

  const Settings& settings() const { return _settings; }
  Db& db() { return *_db; }
  const Clock& clock() const { return *_settings.clock; }
  Registry& registry() { return _registry; }
  const Registry& registry() const { return _registry; }
  Mailer& mailer() { return *_mailer; }
  const TokenSigner& tokens() const { return *_tokens; }
  const std::string& publishableKey() const { return _settings.publishableKey; }

  // Reads "Authorization: Bearer …": none, the publishable key (anonymous), or an access token
  // checked for signature, expiry and audience.
  AuthState authenticate(const httplib::Request& req) const;
  // Caller for tables, RPCs and functions: a valid token whose user still exists.
  AuthState authenticateUser(const httplib::Request& req);
  // The client's address, for attempt limits.
  static std::string clientIp(const httplib::Request& req);

 private:
  void prepareDataFolder();
  void checkSharedSecrets();
  void dispatch(const httplib::Request& req, httplib::Response& res);
  Reply route(const httplib::Request& req);

  Settings _settings;
  Registry _registry;
  std::unique_ptr<Db> _db;
  std::unique_ptr<Mailer> _mailer;
  std::unique_ptr<TokenSigner> _tokens;
  std::unique_ptr<httplib::Server> _http;
  int _port = 0;
};

}  // namespace corvane::backend
