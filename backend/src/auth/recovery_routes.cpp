// Recovery: POST /recover e-mails a code; POST /verify with type "recovery" signs in with it, and
// PUT /user then sets the new password.
#include "auth/auth_common.h"

namespace corvane::backend {

namespace {

Reply recover(auth::Call& call) { return auth::sendCode(call, CodeKind::Recovery); }

}  // namespace

void installRecoveryRoutes(Registry& registry) {
  registry.addRoute(auth::route("POST", "/recover", true, recover));
}

}  // namespace corvane::backend
