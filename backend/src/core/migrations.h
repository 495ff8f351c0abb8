#pragma once
#include "core/registry.h"

namespace corvane::backend {

class Db;

// Applies every step not yet recorded, in version order, each in its own transaction. Refuses
// (std::runtime_error) a database that holds a version this build does not know: it was written
// by a newer server.
void applyMigrations(Db& db, const std::vector<Migration>& steps);

}  // namespace corvane::backend
