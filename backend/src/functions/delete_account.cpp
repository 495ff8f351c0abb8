// "delete-account": deletes the signed-in user and all of their data.
#include "auth/accounts.h"
#include "core/log.h"
#include "core/server.h"
#include "functions/function_routes.h"

namespace corvane::backend {

void installDeleteAccount(Registry& registry) {
  registry.addFunction("delete-account", [](FunctionCall& call) -> Reply {
    if (call.auth.kind != AuthState::Kind::Valid) return functionError(401, "not_authenticated");
    const json& body = call.body;
    const bool confirmed = body.is_object() && body.contains("confirm") &&
                           body["confirm"].is_string() &&
                           body["confirm"].get<std::string>() == "DELETE";
    if (!confirmed) return functionError(400, "bad_request");
    if (!deleteUser(call.server, call.auth.caller->userId))
      return functionError(401, "not_authenticated");
    log::info("account deleted");
    return Reply::json(200, json::object());
  });
}

}  // namespace corvane::backend
