#include "core/registry.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::backend {

const ColumnSpec* TableSpec::column(const std::string& n) const {
  for (const auto& c : columns)
    if (c.name == n) return &c;
  return nullptr;
}

void Registry::addMigration(Migration m) {
  for (const auto& x : _migrations)
    if (x.version == m.version)
      throw std::logic_error("migration version " + std::to_string(m.version) +
                             " registered twice");
  _migrations.push_back(std::move(m));
  std::sort(_migrations.begin(), _migrations.end(),
            [](const Migration& a, const Migration& b) { return a.version < b.version; });
}

void Registry::addFunction(const std::string& name, FunctionHandler handler) {
  if (!_functions.emplace(name, std::move(handler)).second)
    throw std::logic_error("function " + name + " registered twice");
}

void Registry::addRpc(const std::string& name, RpcHandler handler) {
  if (!_rpcs.emplace(name, std::move(handler)).second)
    throw std::logic_error("rpc " + name + " registered twice");
}

void Registry::addTable(TableSpec table) {
  const std::string name = table.name;
  // The row rule rests on this: an upsert whose key left out the owner column could match, and
  // update, another user's row.
  for (const auto& key : table.conflictKeys) {
    for (const auto& column : key)
      if (!table.column(column))
        throw std::logic_error("table " + name + ": upsert key names unknown column " + column);
    if (!table.ownerColumn.empty() &&
        std::find(key.begin(), key.end(), table.ownerColumn) == key.end())
      throw std::logic_error("table " + name + ": every upsert key must contain the owner column " +
                             table.ownerColumn);
  }
  if (!_tables.emplace(name, std::move(table)).second)
    throw std::logic_error("table " + name + " registered twice");
}

void Registry::addRoute(Route route) {
  for (const auto& r : _routes)
    if (r.method == route.method && r.path == route.path && r.match == route.match)
      throw std::logic_error("route " + route.method + " " + route.path + " registered twice");
  _routes.push_back(std::move(route));
}

void Registry::addSettingKeys(const std::vector<SettingKey>& keys) {
  for (const auto& k : keys) {
    for (const auto& x : _settingKeys)
      if (x.name == k.name) throw std::logic_error("setting " + k.name + " registered twice");
    _settingKeys.push_back(k);
  }
}

void Registry::onUserDeleted(UserDeletedHook hook) { _userDeleted.push_back(std::move(hook)); }

const FunctionHandler* Registry::function(const std::string& name) const {
  auto it = _functions.find(name);
  return it == _functions.end() ? nullptr : &it->second;
}

const RpcHandler* Registry::rpc(const std::string& name) const {
  auto it = _rpcs.find(name);
  return it == _rpcs.end() ? nullptr : &it->second;
}

const TableSpec* Registry::table(const std::string& name) const {
  auto it = _tables.find(name);
  return it == _tables.end() ? nullptr : &it->second;
}

const Route* Registry::route(const std::string& method, const std::string& path) const {
  const Route* best = nullptr;
  for (const auto& r : _routes) {
    if (!r.method.empty() && r.method != method) continue;
    if (r.match == Route::Match::Exact) {
      if (r.path == path) return &r;
      continue;
    }
    if (path.rfind(r.path, 0) == 0 && (!best || r.path.size() > best->path.size())) best = &r;
  }
  return best;
}

bool Registry::knowsPath(const std::string& path) const {
  return std::any_of(_routes.begin(), _routes.end(), [&](const Route& r) {
    return r.match == Route::Match::Exact ? r.path == path : path.rfind(r.path, 0) == 0;
  });
}

bool Registry::hasExactPath(const std::string& path) const {
  return std::any_of(_routes.begin(), _routes.end(), [&](const Route& r) {
    return r.match == Route::Match::Exact && r.path == path;
  });
}

}  // namespace corvane::backend
