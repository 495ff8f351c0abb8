#pragma once
#include "core/registry.h"

namespace corvane::backend {

// /rest/v1: the tables and database functions of the registry, the core user tables and
// flag_question.
void installRest(Registry& registry);
void installCoreTables(Registry& registry);  // the core tables and flag_question (core_tables.cpp)

}  // namespace corvane::backend
