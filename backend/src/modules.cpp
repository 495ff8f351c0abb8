#include "modules.h"

#include "qbank/install.h"

namespace corvane::backend {

void installCore(Registry& registry) {
  installCoreSchema(registry);
  installCoreTables(registry);
  installDeleteAccount(registry);
}

void installModules(Registry& registry) {
  installCore(registry);
  installQbank(registry);
}

std::vector<SettingKey> allSettingKeys() {
  std::vector<SettingKey> keys = coreSettingKeys();
  for (auto& k : qbankSettingKeys()) keys.push_back(k);
  return keys;
}

}  // namespace corvane::backend
