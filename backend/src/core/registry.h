#pragma once
// What each area of the server contributes: HTTP routes, setting keys, schema migrations, tables
// exposed under /rest/v1, database functions under /rest/v1/rpc/<name>, functions under
// /functions/v1/<name>, and what to delete when a user is deleted. Areas fill it in their install
// function, listed in modules.cpp; the server routes every request through it.
#include <httplib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/http.h"
#include "core/settings.h"

namespace corvane::backend {

class Server;
class Db;

// The signed-in caller, from a verified access token.
struct Caller {
  std::string userId;     // token "sub"
  std::string sessionId;  // token "session_id": the auth session
  std::string email;
  std::string role;  // "authenticated"
};

// What the Authorization header said.
struct AuthState {
  enum class Kind { None, Anonymous, Valid, Invalid, Expired };
  Kind kind = Kind::None;
  std::optional<Caller> caller;  // set when kind == Valid
};

// ---- Schema migrations -------------------------------------------------------------------

// One versioned step. Versions are global and unique: core uses 1–99, qbank 100–199. Each step
// runs in its own transaction; applied versions are recorded in schema_migrations.
struct Migration {
  int version = 0;
  std::string name;
  std::vector<std::string> statements;  // run in order
  std::function<void(Db&)> code;        // optional; runs after the statements
};

// ---- Functions under /functions/v1/<name> ------------------------------------------------

struct FunctionCall {
  Server& server;
  const httplib::Request& request;
  AuthState auth;       // functions check the token themselves
  nlohmann::json body;  // parsed body; discarded() when it was not JSON
  std::string clientIp;
};
using FunctionHandler = std::function<Reply(FunctionCall&)>;

// ---- Database functions under /rest/v1/rpc/<name> ----------------------------------------

struct RpcCall {
  Server& server;
  const httplib::Request& request;
  const Caller& caller;  // always signed in: anonymous calls are refused before the handler
  nlohmann::json args;   // always an object
};
using RpcHandler = std::function<Reply(RpcCall&)>;

// ---- Tables under /rest/v1/<table> -------------------------------------------------------

enum class ColumnType { Text, Integer, Boolean, Date, Timestamp, JsonArray };

struct ColumnSpec {
  std::string name;
  ColumnType type = ColumnType::Text;
  bool nullable = true;
  bool writable = true;  // may appear in an insert/update body
  bool filter = false;   // may be filtered on (eq / is)
  bool order = false;    // may be ordered by
  int maxLength = 0;     // texts: longest accepted value in characters (0: no limit)
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
  // Row rule: the column holding the owner's user id ("user_id", or "id" for profiles); empty
  // for catalogue tables that any signed-in user may read.
  std::string ownerColumn;
  bool canSelect = true, canInsert = false, canUpdate = false, canDelete = false;
  // Unique keys an upsert may name in on_conflict; the first is the default.
  std::vector<std::vector<std::string>> conflictKeys;
  // Set to the current time on every insert or update that does not name it (e.g. "updated_at").
  std::string touchColumn;
  // Runs inside the insert's transaction before each row is written, with the row as sent; a
  // reply refuses the whole request (a question that is not in the bank, a quota used up).
  std::function<std::optional<Reply>(Server&, const std::string& userId, const nlohmann::json& row)>
      checkInsert;

  const ColumnSpec* column(const std::string& name) const;
};

// ---- Routes ------------------------------------------------------------------------------

struct RouteCall {
  Server& server;
  const httplib::Request& request;
  std::string rest;  // the path after the route's path (empty for an exact route)
};
using RouteHandler = std::function<Reply(RouteCall&)>;

struct Route {
  enum class Match { Prefix, Exact };
  std::string method;  // "GET", …; empty: any method
  std::string path;    // a prefix such as "/storage/v1/object/public/question-images/", or exact
  bool needsApiKey = true;
  RouteHandler handler;
  Match match = Match::Prefix;
};

// Older names: a raw route is a prefix route.
using RawCall = RouteCall;
using RawHandler = RouteHandler;
using RawRoute = Route;

// Runs inside the deletion's transaction; throw to abort the deletion.
using UserDeletedHook = std::function<void(Db&, const std::string& userId)>;

class Registry {
 public:
  void addMigration(Migration m);
  void addFunction(const std::string& name, FunctionHandler handler);
  void addRpc(const std::string& name, RpcHandler handler);
  void addTable(TableSpec table);
  // The request goes to the exact route of its method and path, else to the longest prefix
  // route of its method (or of any method).
  void addRoute(Route route);
  void addRawRoute(Route route) { addRoute(std::move(route)); }
  void addSettingKeys(const std::vector<SettingKey>& keys);
  void onUserDeleted(UserDeletedHook hook);

  // Throws std::logic_error for a duplicate name, version or route, or a table whose upsert key
  // leaves out its owner column.
  const std::vector<Migration>& migrations() const { return _migrations; }
  const FunctionHandler* function(const std::string& name) const;
  const RpcHandler* rpc(const std::string& name) const;
  const TableSpec* table(const std::string& name) const;
  const Route* route(const std::string& method, const std::string& path) const;
  // Whether any route, of any method, takes the path.
  bool knowsPath(const std::string& path) const;
  // Whether an exact route of any method has this path (tells 405 from 404).
  bool hasExactPath(const std::string& path) const;
  const std::vector<SettingKey>& settingKeys() const { return _settingKeys; }
  const std::vector<UserDeletedHook>& userDeletedHooks() const { return _userDeleted; }

 private:
  std::vector<Migration> _migrations;
  std::map<std::string, FunctionHandler> _functions;
  std::map<std::string, RpcHandler> _rpcs;
  std::map<std::string, TableSpec> _tables;
  std::vector<Route> _routes;
  std::vector<SettingKey> _settingKeys;
  std::vector<UserDeletedHook> _userDeleted;
};

}  // namespace corvane::backend
