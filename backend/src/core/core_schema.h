#pragma once
#include "core/registry.h"

namespace corvane::backend {

// Core migrations (versions 1–99): accounts, attempt limits, the catalogue and the user tables.
// The server installs them before any area.
void installCoreSchema(Registry& registry);

}  // namespace corvane::backend
