#include "functions/function_routes.h"

#include "core/client_address.h"
#include "core/db.h"
#include "core/log.h"
#include "core/server.h"

namespace corvane::backend {

namespace {

Reply handleFunction(Server& server, const httplib::Request& req, const std::string& name) {
  const FunctionHandler* handler = server.registry().function(name);
  if (!handler) return functionError(404, "not_found");
  if (req.method != "POST") return functionError(405, "method_not_allowed");
  try {
    FunctionCall call{server, req, server.authenticateUser(req), parseBody(req.body, true),
                      clientAddress(server.settings(), req)};
    return (*handler)(call);
  } catch (const DbError& e) {
    log::error("function " + name + ": database: " + e.what());
    return functionError(e.kind == DbError::Kind::Busy ? 503 : 500, "server_error");
  } catch (const std::exception& e) {
    log::error("function " + name + ": " + e.what());
    return functionError(500, "server_error");
  }
}

}  // namespace

void installFunctions(Registry& registry) {
  registry.addRoute({"", "/functions/v1/", true, [](RouteCall& call) {
                       return handleFunction(call.server, call.request, call.rest);
                     }});
  installDeleteAccount(registry);
}

}  // namespace corvane::backend
