#include "modules.h"

#include "auth/auth_common.h"
#include "core/server.h"
#include "functions/function_routes.h"
#include "qbank/install.h"
#include "rest/rest_routes.h"

namespace corvane::backend {

void installModules(Registry& registry) {
  installAuth(registry);
  installRest(registry);
  installFunctions(registry);
  installQbank(registry);
}

std::vector<SettingKey> allSettingKeys() {
  Registry registry;
  installModules(registry);
  std::vector<SettingKey> keys = coreSettingKeys();
  for (const auto& k : registry.settingKeys()) keys.push_back(k);
  return keys;
}

Server::Server(Settings settings) : Server(std::move(settings), installModules) {}

}  // namespace corvane::backend
