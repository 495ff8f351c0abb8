#pragma once
// The question-bank area of corvane-server: the function qbank, the database function
// my_analytics, the image route, the schedule's schema and the bank loader.
#include <vector>

#include "core/registry.h"
#include "core/settings.h"

namespace corvane::backend::qbank {

void installSchema(Registry& registry);     // migrations 100–199
void installFunction(Registry& registry);   // /functions/v1/qbank
void installAnalytics(Registry& registry);  // /rest/v1/rpc/my_analytics
void installImages(Registry& registry);     // /storage/v1/object/public/question-images/<file>

}  // namespace corvane::backend::qbank

namespace corvane::backend {
// Everything above, plus the setting keys and the user-deletion hook.
void installQbank(Registry& registry);
}  // namespace corvane::backend

namespace corvane::backend {
class Server;
// Loads the content_dir bank when the catalogue is still empty (the real server calls this once
// after start; in-process test servers leave the catalogue to the test).
void loadBankOnFirstStart(Server& server);
// "corvane-server import <folder> [flags]": checks the bank, reports every problem with its
// place in the file, and loads it only when there is none. Returns the process exit code.
int runImportCommand(const std::vector<std::string>& args);
}  // namespace corvane::backend
