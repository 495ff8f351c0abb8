#pragma once
// What each area of the server contributes: schema migrations, tables exposed under /rest/v1,
// database functions under /rest/v1/rpc/<name>, functions under /functions/v1/<name>, extra raw
// routes, and what to delete when a user is deleted. Areas fill it in their install function,
// listed in modules.cpp.
#include <httplib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/http.h"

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

  const ColumnSpec* column(const std::string& name) const;
};

// ---- Raw routes --------------------------------------------------------------------------

struct RawCall {
  Server& server;
  const httplib::Request& request;
  std::string rest;  // the path after the route's prefix
};
using RawHandler = std::function<Reply(RawCall&)>;

struct RawRoute {
  std::string method;  // "GET", …
  std::string prefix;  // e.g. "/storage/v1/object/public/question-images/"
  bool needsApiKey = true;
  RawHandler handler;
};

// Runs inside the deletion's transaction; throw to abort the deletion.
using UserDeletedHook = std::function<void(Db&, const std::string& userId)>;

class Registry {
 public:
  void addMigration(Migration m);
  void addFunction(const std::string& name, FunctionHandler handler);
  void addRpc(const std::string& name, RpcHandler handler);
  void addTable(TableSpec table);
  void addRawRoute(RawRoute route);
  void onUserDeleted(UserDeletedHook hook);

  // Throws std::logic_error for a duplicate name or version.
  const std::vector<Migration>& migrations() const { return _migrations; }
  const FunctionHandler* function(const std::string& name) const;
  const RpcHandler* rpc(const std::string& name) const;
  const TableSpec* table(const std::string& name) const;
  const RawRoute* rawRoute(const std::string& method, const std::string& path) const;
  bool hasRawPrefix(const std::string& path) const;
  const std::vector<UserDeletedHook>& userDeletedHooks() const { return _userDeleted; }

 private:
  std::vector<Migration> _migrations;
  std::map<std::string, FunctionHandler> _functions;
  std::map<std::string, RpcHandler> _rpcs;
  std::map<std::string, TableSpec> _tables;
  std::vector<RawRoute> _raw;
  std::vector<UserDeletedHook> _userDeleted;
};

}  // namespace corvane::backend
