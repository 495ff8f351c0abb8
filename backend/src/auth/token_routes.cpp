// Tokens: POST /token with the password grant (sign-in) or the refresh grant (rotation).
#include "auth/auth_common.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/db.h"
#include "core/log.h"
#include "core/rate_limit.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace {

using namespace auth;

Reply passwordGrant(Call& call) {
  Db& db = call.db();
  const Settings& settings = call.settings();
  const TextField emailField = textField(call.body, "email");
  const TextField passwordField = textField(call.body, "password");
  if (emailField.wrongType || passwordField.wrongType) return badJson();
  if (!emailField.present || normaliseEmail(emailField.value).empty())
    return authError(400, "validation_failed", "missing email or phone");
  if (!call.attemptAllowed("sign_in", settings.signInLimit)) return tooManyRequests();
  const std::string email = normaliseEmail(emailField.value);
  // No account has an address that sign-up would refuse: answered before anything is counted
  // under it (a megabyte "address" per attempt would otherwise be kept as a rate-limit key).
  if (!emailLooksValid(email)) return invalidCredentials();
  // Per account too (counted for unknown addresses as well, so the answer tells nothing).
  const int perAccount = int(settings.getInt("sign_in_account_limit", 10));
  if (!db.write([&] {
        return rateHit(db, "sign_in_account", email, perAccount, settings.limitWindowS,
                       call.nowMs());
      }))
    return tooManyRequests();
  std::optional<UserRecord> user = db.read([&] { return findUserByEmail(db, email); });
  // An account left without a password (see sign-up) costs the same time as a wrong one.
  if (!user || !passwordField.present || user->passwordHash.rfind("$argon2id$", 0) != 0) {
    burnPasswordCheck(settings.argon2MemoryKib, settings.argon2Iterations);
    return invalidCredentials();
  }
  // The password first: only its owner learns that the address is unconfirmed.
  if (!verifyPassword(passwordField.value, user->passwordHash)) return invalidCredentials();
  if (!user->emailConfirmedAt) return authError(400, "email_not_confirmed", "Email not confirmed");
  std::optional<json> session = db.write([&]() -> std::optional<json> {
    // The account may have gone while the password was checked.
    auto fresh = findUserById(db, user->id);
    if (!fresh) return std::nullopt;
    return startSession(call.server, *fresh);
  });
  if (!session) return invalidCredentials();
  return ok(*session);
}

Reply refreshGrant(Call& call) {
  Db& db = call.db();
  const TextField tokenField = textField(call.body, "refresh_token");
  if (tokenField.wrongType) return badJson();
  if (!tokenField.present || tokenField.value.empty())
    return authError(400, "validation_failed", "Refresh token is required");
  const std::string hash = refreshTokenHash(tokenField.value);
  const std::int64_t now = call.nowMs();
  const std::int64_t reuseMs = call.settings().refreshReuseIntervalS * 1000LL;

  struct Result {
    std::optional<Reply> error;
    json session;
  };
  Result r = db.write([&]() -> Result {
    QSqlQuery q = db.exec(
        "SELECT t.session_id, t.revoked, t.revoked_at, s.user_id FROM refresh_tokens t"
        " JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?",
        {qv(hash)});
    if (!q.next())
      return {authError(400, "refresh_token_not_found",
                        "Invalid Refresh Token: Refresh Token Not Found"),
              {}};
    const std::string sessionId = str(q.value(0));
    const bool revoked = q.value(1).toInt() != 0;
    const std::int64_t revokedAt = q.value(2).isNull() ? 0 : q.value(2).toLongLong();
    const std::string userId = str(q.value(3));
    q.finish();
    auto user = findUserById(db, userId);
    if (!user)
      return {authError(400, "session_not_found", "Invalid Refresh Token: Session Not Found"), {}};

    std::string parent = hash;
    std::optional<std::string> reuseParent;
    if (revoked) {
      QSqlQuery a = db.exec(
          "SELECT token_hash, parent_hash, reuse_parent_hash FROM refresh_tokens"
          " WHERE session_id = ? AND revoked = 0 ORDER BY created_at DESC",
          {qv(sessionId)});
      std::optional<std::string> active, activeParent, activeReuseParent;
      if (a.next()) {
        active = str(a.value(0));
        activeParent = a.value(1).isNull() ? std::nullopt : std::optional(str(a.value(1)));
        activeReuseParent = a.value(2).isNull() ? std::nullopt : std::optional(str(a.value(2)));
      }
      a.finish();
      // The active token may itself have been handed out for a reuse: it then stands for the
      // token it replaced, whose parent may be reused as often as its reply is lost.
      const bool parentOfActive = active && ((activeParent && *activeParent == hash) ||
                                             (activeReuseParent && *activeReuseParent == hash));
      const bool recent = now - revokedAt < reuseMs;
      if (!active || (!parentOfActive && !recent)) {
        // A stolen token is being replayed: end the whole session.
        db.exec("DELETE FROM auth_sessions WHERE id = ?", {qv(sessionId)});
        log::warn("auth: refresh token reused; session ended");
        return {authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"),
                {}};
      }
      // Only hashes are stored, so the active token itself cannot be handed back:
      // rotate it, which leaves its holder a working successor too. The new token stands for
      // the active one, so the token that one came from stays the one whose reuse is answered.
      parent = *active;
      reuseParent = activeReuseParent ? activeReuseParent : activeParent;
    }
    db.exec(
        "UPDATE refresh_tokens SET revoked = 1, revoked_at = ? WHERE token_hash = ? AND revoked "
        "= 0",
        {qlonglong(now), qv(parent)});
    const std::string next = issueRefreshToken(call.server, sessionId, parent, reuseParent);
    db.exec("UPDATE auth_sessions SET updated_at = ? WHERE id = ?",
            {qv(rfc3339(now)), qv(sessionId)});
    return {std::nullopt, sessionJson(call.server, *user, sessionId, next)};
  });
  if (r.error) return *r.error;
  return ok(r.session);
}

Reply token(Call& call) {
  const std::string grant = call.req.get_param_value("grant_type");
  if (grant == "password") return passwordGrant(call);
  if (grant == "refresh_token") return refreshGrant(call);
  return authError(400, "validation_failed", "unsupported_grant_type");
}

}  // namespace

void installTokenRoutes(Registry& registry) {
  registry.addRoute(auth::route("POST", "/token", true, token));
}

}  // namespace corvane::backend
