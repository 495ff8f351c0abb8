#pragma once
// The areas of the server. Each area has one install function that adds its routes, setting
// keys, migrations, tables, database functions, functions and user-deletion hooks to the
// registry. To add an area: call its install function in installModules (modules.cpp).
#include <vector>

#include "core/registry.h"
#include "core/settings.h"

namespace corvane::backend {

void installModules(Registry& registry);   // every area, in order
std::vector<SettingKey> allSettingKeys();  // core keys plus every area's own

}  // namespace corvane::backend
