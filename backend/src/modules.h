#pragma once
// The areas of the server. Each area has one install function that adds its migrations, tables,
// database functions, functions, raw routes and user-deletion hooks to the registry, and may list
// its own setting keys. To add an area: declare its install function here and call it in
// installModules (modules.cpp).
#include <vector>

#include "core/registry.h"
#include "core/settings.h"

namespace corvane::backend {

void installCore(Registry& registry);     // accounts schema, catalogue, user tables, delete-account
void installModules(Registry& registry);  // every area, in order
std::vector<SettingKey> allSettingKeys();  // core keys plus every area's own

// Core pieces, installed by installCore.
void installCoreSchema(Registry& registry);  // migrations 1–99
void installCoreTables(Registry& registry);  // REST tables and the flag_question RPC
void installDeleteAccount(Registry& registry);

}  // namespace corvane::backend
