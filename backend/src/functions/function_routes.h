#pragma once
#include "core/registry.h"

namespace corvane::backend {

// /functions/v1/<name>: the functions of the registry, and delete-account.
void installFunctions(Registry& registry);
void installDeleteAccount(Registry& registry);  // delete_account.cpp

}  // namespace corvane::backend
