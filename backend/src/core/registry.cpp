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
  if (!_tables.emplace(name, std::move(table)).second)
    throw std::logic_error("table " + name + " registered twice");
}

void Registry::addRawRoute(RawRoute route) { _raw.push_back(std::move(route)); }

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

const RawRoute* Registry::rawRoute(const std::string& method, const std::string& path) const {
  for (const auto& r : _raw)
    if (r.method == method && path.rfind(r.prefix, 0) == 0) return &r;
  return nullptr;
}

bool Registry::hasRawPrefix(const std::string& path) const {
  return std::any_of(_raw.begin(), _raw.end(),
                     [&](const RawRoute& r) { return path.rfind(r.prefix, 0) == 0; });
}

}  // namespace corvane::backend
