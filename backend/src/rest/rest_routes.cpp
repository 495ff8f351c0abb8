// Tables and database functions in the PostgREST style, each limited to the caller's own rows as
// a row-level security policy would be: reads see only the caller's rows, writes naming another
// user are refused, updates and deletes never reach another user's rows.
#include "rest/rest_routes.h"

#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/db.h"
#include "core/log.h"
#include "core/server.h"
#include "core/time_util.h"
#include "rest/rest_query.h"

namespace corvane::backend {

namespace {

// Flags read from the Prefer headers; all start false, so without a header the reply is minimal
// and a POST is a plain insert.
struct Prefer {
  bool representation = false;
  bool merge = false;
  bool ignore = false;
};

// Splits every Prefer header on commas and drops every space, so "return = minimal" still matches;
// unknown tokens are ignored and, of two return= tokens, the later one wins. The trailing comma
// added to each value flushes its last token: "return=representation, resolution=merge-duplicates"
// sets both representation and merge.
Prefer readPrefer(const httplib::Request& req) {
  Prefer p;
  const auto range = req.headers.equal_range("Prefer");
  for (auto it = range.first; it != range.second; ++it) {
    std::string cur;
    const std::string v = it->second + ",";
    for (char c : v) {
      if (c == ',') {
        if (cur == "return=representation")
          p.representation = true;
        else if (cur == "return=minimal")
          p.representation = false;
        else if (cur == "resolution=merge-duplicates")
          p.merge = true;
        else if (cur == "resolution=ignore-duplicates")
          p.ignore = true;
        cur.clear();
      } else if (c != ' ') {
        cur.push_back(c);
      }
    }
  }
  return p;
}

// A substring test, so an Accept header with parameters or other types alongside still asks for a
// single object.
bool wantsObject(const httplib::Request& req) {
  return req.get_header_value("Accept").find("application/vnd.pgrst.object+json") !=
         std::string::npos;
}

// Every call in this file passes false, as only signed-in callers reach the row checks, so the
// refusal is a 403.
Reply rlsRefused(const TableSpec& t, bool anonymous) {
  return restError(anonymous ? 401 : 403, "42501",
                   "new row violates row-level security policy for table \"" + t.name + "\"");
}

// 401 for an anonymous caller, 403 for a signed-in one, as for a row rule's refusal.
Reply permissionDenied(const std::string& what, const std::string& name, bool anonymous) {
  return restError(anonymous ? 401 : 403, "42501", "permission denied for " + what + " " + name);
}

// Passes the parse error through with its own status and code.
Reply fromQueryError(const RestQueryError& e) {
  return restError(e.status, e.code, e.message, e.details);
}

// Maps a database error kind to a PostgreSQL-style code. The unique-violation message always names
// "<table>_pkey" whatever key clashed, and with no table (errors outside a table call) the names
// come out empty. Busy is logged as a warning and becomes a retryable 503; Other, and any kind not
// listed, ends in a logged 500.
Reply dbFailure(const DbError& e, const TableSpec* t) {
  const std::string table = t ? t->name : "";
  switch (e.kind) {
    case DbError::Kind::Unique:
      return restError(409, "23505",
                       "duplicate key value violates unique constraint \"" + table + "_pkey\"");
    case DbError::Kind::ForeignKey:
      return restError(
          409, "23503",
          "insert or update on table \"" + table + "\" violates foreign key constraint");
    case DbError::Kind::NotNull:
      return restError(400, "23502",
                       "null value in a required column of relation \"" + table + "\"");
    case DbError::Kind::Check:
      return restError(400, "23514",
                       "new row for relation \"" + table + "\" violates check constraint");
    case DbError::Kind::Busy:
      log::warn(std::string("rest: database busy: ") + e.what());
      return restError(503, "PGRST003", "Timed out acquiring connection from connection pool.");
    case DbError::Kind::Other:
      break;
  }
  log::error(std::string("rest: database: ") + e.what());
  return restError(500, "XX000", "Internal server error");
}

// Rows of a result as JSON objects with the selected columns.
json rowsJson(QSqlQuery& q, const std::vector<const ColumnSpec*>& columns) {
  json rows = json::array();
  // Values are read by position, so the statement's column list must be in the same order as
  // `columns`.
  while (q.next()) {
    json row = json::object();
    for (std::size_t i = 0; i < columns.size(); ++i)
      row[columns[i]->name] = fromSql(*columns[i], q.value(static_cast<int>(i)));
    rows.push_back(std::move(row));
  }
  return rows;
}

Reply rowsReply(int status, const json& rows, bool object) {
  if (object) {
    if (rows.size() != 1)
      return restError(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                       "The result contains " + std::to_string(rows.size()) + " rows");
    Reply r = Reply::json(status, rows[0]);
    r.contentType = "application/vnd.pgrst.object+json; charset=utf-8";
    return r;
  }
  Reply r = Reply::json(status, rows);
  r.contentType = "application/json; charset=utf-8";
  r.header("Content-Range", rows.empty() ? "*/*" : "0-" + std::to_string(rows.size() - 1) + "/*");
  return r;
}

// One request on one table. handleRest builds it only for a valid token, so the methods below
// dereference caller without checking it.
struct TableCall {
  Server& server;
  const httplib::Request& req;
  const TableSpec& table;
  const Caller* caller;  // null when anonymous
  RestQuery query;

  Db& db() { return server.db(); }

  // The select= columns when given, otherwise every column of the table in its declared order.
  std::vector<const ColumnSpec*> selected() const {
    if (!query.select.empty()) return query.select;
    std::vector<const ColumnSpec*> all;
    for (const auto& c : table.columns) all.push_back(&c);
    return all;
  }

  // The caller's row rule and the query's filters.
  void whereClause(std::vector<std::string>& where, QVariantList& args) const {
    // The owner condition goes first and its argument first; the filter arguments follow in the
    // same order as their placeholders, which exec binds by position.
    if (!table.ownerColumn.empty()) {
      where.push_back(table.ownerColumn + " = ?");
      args.push_back(qv(caller->userId));
    }
    appendFilters(query.filters, where, args);
  }

  // ["a = ?", "b = ?"] gives " WHERE a = ? AND b = ?"; an empty list gives "", so the statement
  // reaches every row.
  static std::string joinWhere(const std::vector<std::string>& where) {
    std::string out;
    for (const auto& w : where) out += (out.empty() ? " WHERE " : " AND ") + w;
    return out;
  }

  Reply select() {
    if (!table.canSelect) return permissionDenied("table", table.name, caller == nullptr);
    const auto cols = selected();
    std::vector<std::string> where;
    QVariantList args;
    whereClause(where, args);
    const std::string sql = "SELECT " + sqlColumnList(cols) + " FROM " + table.name +
                            joinWhere(where) + sqlOrder(query.order);
    // The statement runs and its rows are turned into JSON inside the read callback.
    json rows = db().read([&] {
      QSqlQuery q = db().exec(QString::fromStdString(sql), args);
      return rowsJson(q, cols);
    });
    return rowsReply(200, rows, wantsObject(req));
  }

  // One body row checked against the table: known writable columns of the right types, the
  // owner column naming the caller (filled in when absent).
  struct Row {
    std::vector<const ColumnSpec*> columns;
    QVariantList values;
    json source;  // the body's object, for the table's own checks
  };

  // Returns a ready error reply for the first bad key, or nullopt with row filled. An owner value
  // must be a string equal to the caller's id, otherwise the row rule refuses it. On update the
  // owner column is checked but left out of the SET list, and it skips the writable test in both
  // cases.
  std::optional<Reply> readRow(const json& object, bool forInsert, Row& row) {
    if (!object.is_object()) return restError(400, "PGRST102", "All object keys must match");
    row.source = object;
    bool ownerSeen = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const ColumnSpec* c = table.column(it.key());
      if (!c)
        return restError(400, "PGRST204",
                         "Could not find the '" + it.key() + "' column of '" + table.name +
                             "' in the schema cache");
      if (c->name == table.ownerColumn) {
        if (!it.value().is_string() || it.value().get<std::string>() != caller->userId)
          return rlsRefused(table, false);
        ownerSeen = true;
        if (!forInsert) continue;  // the owner never changes
      } else if (!c->writable) {
        return restError(400, "PGRST204",
                         "Column '" + it.key() + "' of '" + table.name + "' cannot be written");
      }
      std::string problem;
      auto v = toSql(*c, it.value(), problem);
      // toSql leaves the reason in problem when the JSON value does not fit the column's type.
      if (!v) return restError(400, "22P02", problem);
      if (!c->nullable && it.value().is_null())
        return restError(400, "23502",
                         "null value in column \"" + c->name + "\" of relation \"" + table.name +
                             "\" violates not-null constraint");
      row.columns.push_back(c);
      row.values.push_back(*v);
    }
    // An insert that omits the owner column gets the caller's id, so every inserted row belongs to
    // its writer.
    if (forInsert && !ownerSeen && !table.ownerColumn.empty()) {
      row.columns.push_back(table.column(table.ownerColumn));
      row.values.push_back(qv(caller->userId));
    }
    return std::nullopt;
  }

  // The column to stamp with the current time, or empty when the table has none or the body set it
  // itself.
  std::string touchAssignment(const Row& row) const {
    if (table.touchColumn.empty()) return {};
    for (const auto* c : row.columns)
      if (c->name == table.touchColumn) return {};
    return table.touchColumn;
  }

  // A lone object is treated as a one-element batch. Every row is checked before the transaction
  // opens, so one bad row refuses the whole batch with nothing written.
  Reply insert(const Prefer& prefer) {
    if (!table.canInsert) return permissionDenied("table", table.name, caller == nullptr);
    json body = parseBody(req.body, false);
    if (body.is_discarded()) return restError(400, "PGRST102", "Empty or invalid json");
    if (body.is_object()) body = json::array({body});
    if (!body.is_array() || body.empty())
      return restError(400, "PGRST102", "Empty or invalid json");
    std::vector<Row> rows;
    for (const auto& o : body) {
      Row row;
      if (auto error = readRow(o, true, row)) return *error;
      rows.push_back(std::move(row));
    }

    const bool upsert = prefer.merge || prefer.ignore;
    std::vector<std::string> key;
    if (upsert) {
      if (table.conflictKeys.empty())
        return restError(400, "PGRST100", "table " + table.name + " does not accept upserts");
      // on_conflict, when given, must equal one of the table's conflict keys as a set, so
      // "user_id,question_id" matches the key {question_id, user_id}; without it the first
      // declared key is used.
      key = query.onConflict.empty() ? table.conflictKeys.front() : query.onConflict;
      const std::set<std::string> wanted(key.begin(), key.end());
      // A column named twice matches no key as written (SQLite refuses the statement).
      const bool known =
          wanted.size() == key.size() &&
          std::any_of(table.conflictKeys.begin(), table.conflictKeys.end(), [&](const auto& k) {
            return std::set<std::string>(k.begin(), k.end()) == wanted;
          });
      if (!known)
        return restError(
            400, "42P10",
            "there is no unique or exclusion constraint matching the ON CONFLICT target");
    } else if (!query.onConflict.empty()) {
      // on_conflict without a resolution preference is refused rather than ignored.
      return restError(400, "PGRST100", "on_conflict needs Prefer: resolution=merge-duplicates");
    }

    const auto returned = selected();
    // Taken once, so every row of the batch gets the same touch timestamp.
    const std::string now = rfc3339(server.clock().nowMs());
    bool anyMerged = false;
    json out = json::array();
    // All rows go through one transaction; a RestFailure or DbError thrown by any row leaves the
    // loop and reaches handleRest's catch.
    db().write([&] {
      for (const Row& row : rows) {
        // The table's own check sees the body object as sent, before the owner was filled in.
        if (table.checkInsert)
          if (auto refusal = table.checkInsert(server, caller->userId, row.source))
            throw RestFailure(*refusal);
        std::string cols, marks, updates;
        QVariantList args = row.values;
        for (const auto* c : row.columns) {
          cols += (cols.empty() ? "" : ", ") + c->name;
          marks += marks.empty() ? "?" : ", ?";
        }
        const std::string touch = touchAssignment(row);
        if (!touch.empty()) {
          cols += ", " + touch;
          marks += ", ?";
          args.push_back(qv(now));
        }
        std::string sql = "INSERT INTO " + table.name + " (" + cols + ") VALUES (" + marks + ")";
        // A key column missing from the row is reported as a not-null violation before anything is
        // written for it.
        if (upsert) {
          // Was there a row with this key? Decides 201 against 200.
          std::vector<std::string> where;
          QVariantList keyArgs;
          for (const auto& k : key) {
            auto pos = std::find_if(row.columns.begin(), row.columns.end(),
                                    [&](const ColumnSpec* c) { return c->name == k; });
            if (pos == row.columns.end())
              throw RestFailure(restError(400, "23502",
                                          "null value in column \"" + k + "\" of relation \"" +
                                              table.name + "\" violates not-null constraint"));
            where.push_back(k + " = ?");
            keyArgs.push_back(row.values[static_cast<int>(pos - row.columns.begin())]);
          }
          // Probes for any existing row with these key values; one hit anywhere in the batch makes
          // the whole reply 200.
          if (db().exec(QString::fromStdString("SELECT 1 FROM " + table.name + joinWhere(where)),
                        keyArgs)
                  .next())
            anyMerged = true;
          // Every non-key column, and the touch column, takes the incoming value on conflict. With
          // ignore, or when the row has only key columns, a conflicting row is left as it is.
          for (const auto* c : row.columns)
            if (std::find(key.begin(), key.end(), c->name) == key.end())
              updates += (updates.empty() ? "" : ", ") + c->name + " = excluded." + c->name;
          if (!touch.empty())
            updates += (updates.empty() ? "" : ", ") + touch + " = excluded." + touch;
          std::string keyList;
          for (const auto& k : key) keyList += (keyList.empty() ? "" : ", ") + k;
          sql += " ON CONFLICT (" + keyList + ")";
          if (prefer.ignore || updates.empty())
            sql += " DO NOTHING";
          else
            sql += " DO UPDATE SET " + updates;
        }
        // Under DO NOTHING a conflicting row returns no row, so out can hold fewer rows than the
        // body had.
        if (prefer.representation) sql += " RETURNING " + sqlColumnList(returned);
        QSqlQuery q = db().exec(QString::fromStdString(sql), args);
        if (prefer.representation)
          for (auto& r : rowsJson(q, returned)) out.push_back(std::move(r));
      }
    });
    // 201 when nothing existed, 200 when an upsert met at least one existing row.
    const int status = upsert && anyMerged ? 200 : 201;
    if (prefer.representation) return rowsReply(status, out, wantsObject(req));
    return Reply::empty(status);
  }

  // Needs at least one filter, so a bare PATCH can never rewrite all of the caller's rows.
  Reply update(const Prefer& prefer) {
    if (!table.canUpdate) return permissionDenied("table", table.name, caller == nullptr);
    if (query.filters.empty()) return restError(400, "PGRST100", "an update needs a filter");
    json body = parseBody(req.body, true);
    if (body.is_discarded() || !body.is_object())
      return restError(400, "PGRST102", "Empty or invalid json");
    Row row;
    if (auto error = readRow(body, false, row)) return *error;
    const auto returned = selected();
    // A body with no settable columns (empty, or only the owner) writes nothing: 204 at once, or
    // with representation the matching rows as they are.
    if (row.columns.empty() && !prefer.representation) return Reply::empty(204);
    std::string sets;
    QVariantList args = row.values;
    for (const auto* c : row.columns) sets += (sets.empty() ? "" : ", ") + c->name + " = ?";
    const std::string touch = touchAssignment(row);
    // The touch stamp is added only when there is something to set, so an empty update leaves it
    // alone.
    if (!touch.empty() && !row.columns.empty()) {
      sets += ", " + touch + " = ?";
      args.push_back(qv(rfc3339(server.clock().nowMs())));
    }
    std::vector<std::string> where;
    // The WHERE arguments follow the SET values in args, matching the placeholder order of "SET …
    // WHERE …".
    whereClause(where, args);
    json out = json::array();
    db().write([&] {
      if (row.columns.empty()) {
        QVariantList whereArgs;
        std::vector<std::string> w;
        // A fresh argument list holding only the WHERE values, for the read-only case.
        whereClause(w, whereArgs);
        QSqlQuery q = db().exec(QString::fromStdString("SELECT " + sqlColumnList(returned) +
                                                       " FROM " + table.name + joinWhere(w)),
                                whereArgs);
        out = rowsJson(q, returned);
        return;
      }
      std::string sql = "UPDATE " + table.name + " SET " + sets + joinWhere(where);
      if (prefer.representation) sql += " RETURNING " + sqlColumnList(returned);
      QSqlQuery q = db().exec(QString::fromStdString(sql), args);
      if (prefer.representation) out = rowsJson(q, returned);
    });
    if (prefer.representation) return rowsReply(200, out, wantsObject(req));
    return Reply::empty(204);
  }

  // Needs a filter, like update; the owner condition keeps other users' rows out of reach whatever
  // the filters say.
  Reply remove(const Prefer& prefer) {
    if (!table.canDelete) return permissionDenied("table", table.name, caller == nullptr);
    if (query.filters.empty()) return restError(400, "PGRST100", "a delete needs a filter");
    const auto returned = selected();
    std::vector<std::string> where;
    QVariantList args;
    whereClause(where, args);
    std::string sql = "DELETE FROM " + table.name + joinWhere(where);
    if (prefer.representation) sql += " RETURNING " + sqlColumnList(returned);
    json out = json::array();
    db().write([&] {
      QSqlQuery q = db().exec(QString::fromStdString(sql), args);
      if (prefer.representation) out = rowsJson(q, returned);
    });
    if (prefer.representation) return rowsReply(200, out, wantsObject(req));
    return Reply::empty(204);
  }

  // A ready reply thrown from inside a transaction (rolls it back).
  struct RestFailure {
    Reply reply;
  };
};

// The checks run in order: an unknown function is 404 and a method other than POST is 405 before
// any sign-in is needed; a caller without a valid token then gets 401. The body must be a JSON
// object.
Reply callRpc(Server& server, const httplib::Request& req, const std::string& name,
              const AuthState& auth) {
  const RpcHandler* handler = server.registry().rpc(name);
  if (!handler)
    return restError(404, "PGRST202",
                     "Could not find the function public." + name + " in the schema cache");
  if (req.method != "POST")
    return restError(405, "PGRST101", "Only POST is accepted for functions");
  if (auth.kind != AuthState::Kind::Valid) return permissionDenied("function", name, true);
  json args = parseBody(req.body, true);
  if (args.is_discarded() || !args.is_object())
    return restError(400, "PGRST102", "Empty or invalid json");
  RpcCall call{server, req, *auth.caller, std::move(args)};
  return (*handler)(call);
}

// Called with the part after /rest/v1: "/notes" names a table and "/rpc/flag_question" a function;
// "/" or an empty path is a 404.
Reply handleRest(Server& server, const httplib::Request& req, const std::string& path) {
  // "/notes" or "/rpc/<fn>"; nothing deeper.
  if (path.size() < 2 || path[0] != '/')
    return restError(404, "PGRST205", "Could not find the table in the schema cache");
  const std::string name = path.substr(1);

  AuthState auth;
  // A database error while checking the token ends the request before any table is named.
  try {
    auth = server.authenticateUser(req);
  } catch (const DbError& e) {
    return dbFailure(e, nullptr);
  }
  // A bad or expired token is refused outright, even where an anonymous caller would be let
  // through to a later 401.
  if (auth.kind == AuthState::Kind::Invalid)
    return restError(401, "PGRST301", "JWSError JWSInvalidSignature");
  if (auth.kind == AuthState::Kind::Expired) return restError(401, "PGRST303", "JWT expired");

  try {
    if (name.rfind("rpc/", 0) == 0) return callRpc(server, req, name.substr(4), auth);

    const TableSpec* table = server.registry().table(name);
    if (!table)
      return restError(404, "PGRST205",
                       "Could not find the table 'public." + name + "' in the schema cache");
    // Every table needs a valid token; anonymous callers get 401.
    if (auth.kind != AuthState::Kind::Valid) return permissionDenied("table", name, true);

    TableCall call{server, req, *table, &*auth.caller, {}};
    if (auto error = parseRestQuery(*table, req, call.query)) return fromQueryError(*error);
    // Read after the query parses, so a bad query string wins over any Prefer header.
    const Prefer prefer = readPrefer(req);
    try {
      if (req.method == "GET") return call.select();
      if (req.method == "POST") return call.insert(prefer);
      if (req.method == "PATCH") return call.update(prefer);
      if (req.method == "DELETE") return call.remove(prefer);
    } catch (const TableCall::RestFailure& f) {
      return f.reply;
    } catch (const DbError& e) {
      return dbFailure(e, table);
    }
    // Reached only for a method other than GET, POST, PATCH and DELETE.
    return restError(405, "PGRST117", "Unsupported HTTP method: " + req.method);
  } catch (const DbError& e) {
    return dbFailure(e, nullptr);
  }
}

}  // namespace

// Adds the /rest/v1/ route, whose remainder becomes the path handleRest reads, then registers the
// core tables on the same registry.
void installRest(Registry& registry) {
  registry.addRoute({"", "/rest/v1/", true, [](RouteCall& call) {
                       return handleRest(call.server, call.request, "/" + call.rest);
                     }});
  installCoreTables(registry);
}

}  // namespace corvane::backend
