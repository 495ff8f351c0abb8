// Loading the question bank: on the first start of a server whose catalogue is empty, and with
// "corvane-server import <folder>" for an operator's own bank.
#include <cstdio>
#include <cstdlib>

#include "core/clock.h"
#include "core/db.h"
#include "core/log.h"
#include "core/server.h"
#include "modules.h"
#include "qbank/bank_store.h"
#include "qbank/config.h"
#include "qbank/install.h"

namespace corvane::backend {

namespace {

// For example, "120 questions in 5 topics and 30 subtopics, 40 images". The withdrawn clause is
// added only when some questions were removed.
std::string summary(const qbank::LoadReport& r) {
  std::string s = std::to_string(r.questions) + " questions in " + std::to_string(r.categories) +
                  " topics and " + std::to_string(r.subcategories) + " subtopics, " +
                  std::to_string(r.images) + " images";
  if (r.removed > 0)
    s += "; " + std::to_string(r.removed) + " earlier questions withdrawn (answers kept)";
  return s;
}

}  // namespace

void loadBankOnFirstStart(Server& server) {
  const qbank::QbankConfig cfg = qbank::QbankConfig::from(server);
  // Does nothing when no content folder is configured or the catalogue already holds questions, so
  // later starts never import again.
  if (cfg.contentDir.empty() || !qbank::catalogueEmpty(server.db())) return;
  const auto report =
      qbank::importBank(server.db(), cfg.contentDir, cfg.imagesDir, server.clock().nowMs());
  log::info("question bank loaded from " + cfg.contentDir.string() + ": " + summary(report));
}

int runImportCommand(const std::vector<std::string>& args) {
  // The folder must come first. A missing argument, or a first argument that starts with "--",
  // prints usage and returns 2.
  if (args.empty() || args.front().rfind("--", 0) == 0) {
    std::fprintf(stderr, "usage: corvane-server import <bank folder> [settings flags]\n");
    return 2;
  }
  // Made absolute, so the import and the printed line both use the full path.
  const std::filesystem::path folder = std::filesystem::absolute(args.front());
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    // The remaining arguments are read as settings flags, with environment variables taken through
    // getenv.
    Settings settings =
        Settings::load(rest, allSettingKeys(), [](const char* n) { return std::getenv(n); });
    Server server(std::move(settings));
    const qbank::QbankConfig cfg = qbank::QbankConfig::from(server);
    const auto report =
        qbank::importBank(server.db(), folder, cfg.imagesDir, server.clock().nowMs());
    std::printf("imported %s into %s: %s\n", folder.string().c_str(),
                server.db().describe().c_str(), summary(report).c_str());
    return 0;
  } catch (const SettingsError& e) {
    std::fprintf(stderr, "corvane-server import: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    // The bank's problems, one per line with their place in the file.
    std::fprintf(stderr, "corvane-server import: %s\nnothing was imported\n", e.what());
    return 1;
  }
}

}  // namespace corvane::backend
