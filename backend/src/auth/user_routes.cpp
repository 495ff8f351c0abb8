// The signed-in user: GET /user, PUT /user (new password), POST /logout.
#include "auth/auth_common.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/db.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace {

using namespace auth;

// Besides the signed-in check, the user row is read first and then the session row. A deleted user
// therefore gets user_not_found even if its session is gone too.
Reply getUser(Call& call) {
  Db& db = call.db();
  SignedIn s = requireSession(call);
  if (s.error) return *s.error;
  return db.read([&]() -> Reply {
    auto user = findUserById(db, s.caller.userId);
    if (!user) return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
    // A session deleted by logout, or by a password change elsewhere, is refused here even though
    // requireSession accepted the caller.
    if (!db.exec("SELECT 1 FROM auth_sessions WHERE id = ?", {qv(s.caller.sessionId)}).next())
      return authError(403, "session_not_found",
                       "Session from session_id claim in JWT does not exist");
    return ok(userJson(*user));
  });
}

// Only the password can change; an email field is tolerated solely when it normalises to the
// stored address.
Reply updateUser(Call& call) {
  Db& db = call.db();
  const Settings& settings = call.settings();
  SignedIn s = requireSession(call);
  if (s.error) return *s.error;
  const TextField passwordField = textField(call.body, "password");
  const TextField emailField = textField(call.body, "email");
  if (passwordField.wrongType || emailField.wrongType) return badJson();
  auto current = db.read([&] { return findUserById(db, s.caller.userId); });
  if (!current)
    return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
  if (emailField.present && normaliseEmail(emailField.value) != current->email)
    return authError(422, "validation_failed", "Changing the email address is not supported");
  std::optional<std::string> newHash;
  if (passwordField.present) {
    if (auto problem = passwordProblem(passwordField.value)) return *problem;
    // A stored value that is not an Argon2id hash never matches, so an account left without a
    // password may set any valid one.
    if (verifyPassword(passwordField.value, current->passwordHash))
      return authError(422, "same_password",
                       "New password should be different from the old password.");
    // The hash is computed before taking the write lock, because hashing is the slow part.
    newHash =
        hashPassword(passwordField.value, settings.argon2MemoryKib, settings.argon2Iterations);
  }
  return db.write([&]() -> Reply {
    // The session is checked again inside the write, so a logout that landed during hashing stops
    // the change.
    if (!db.exec("SELECT 1 FROM auth_sessions WHERE id = ?", {qv(s.caller.sessionId)}).next())
      return authError(403, "session_not_found",
                       "Session from session_id claim in JWT does not exist");
    if (newHash) {
      const std::string now = rfc3339(call.nowMs());
      db.exec("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
              {qv(*newHash), qv(now), qv(s.caller.userId)});
      // A new password ends every other sign-in (someone else may hold the old one).
      db.exec("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?",
              {qv(s.caller.userId), qv(s.caller.sessionId)});
    }
    // The user is read again so the reply carries the new updated_at. A user deleted meanwhile
    // gets 403.
    auto user = findUserById(db, s.caller.userId);
    if (!user) return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
    return ok(userJson(*user));
  });
}

Reply logout(Call& call) {
  Db& db = call.db();
  SignedIn s = requireSession(call);
  if (s.error) return *s.error;
  // When no scope is given, the logout is global.
  const std::string scope =
      call.req.has_param("scope") ? call.req.get_param_value("scope") : "global";
  if (scope != "local" && scope != "global" && scope != "others")
    return authError(400, "validation_failed", "Unsupported logout scope \"" + scope + "\"");
  db.write([&] {
    // Refresh tokens go with their sessions through ON DELETE CASCADE. "local" removes only the
    // caller's session, "global" removes every session of the user including the caller's, and
    // "others" keeps the caller's.
    if (scope == "local")
      db.exec("DELETE FROM auth_sessions WHERE id = ? AND user_id = ?",
              {qv(s.caller.sessionId), qv(s.caller.userId)});
    else if (scope == "global")
      db.exec("DELETE FROM auth_sessions WHERE user_id = ?", {qv(s.caller.userId)});
    else
      db.exec("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?",
              {qv(s.caller.userId), qv(s.caller.sessionId)});
  });
  // The reply is 204 even when no row was deleted, for example when the session had already ended.
  return Reply::empty(204);
}

}  // namespace

void installUserRoutes(Registry& registry) {
  registry.addRoute(auth::route("GET", "/user", false, getUser));
  registry.addRoute(auth::route("PUT", "/user", true, updateUser));
  registry.addRoute(auth::route("POST", "/logout", false, logout));
}

}  // namespace corvane::backend
