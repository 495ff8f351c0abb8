// The auth API: sign-up, sign-in, refresh, codes, recovery, the user, sign-out.
#include "auth/auth_routes.h"

#include <QString>

#include "auth/accounts.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/log.h"
#include "core/mailer.h"
#include "core/rate_limit.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace {

// At least 6 code points per utf8Length, at most 1024 bytes per std::string::size; passwordProblem
// tests the byte cap first.
constexpr std::size_t kMinPassword = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Every success reply carries the API version header; passwordProblem adds the same header by hand
// to its weak_password reply.
Reply ok(const json& body) {
  return Reply::json(200, body).header("X-Supabase-Api-Version", "2024-01-01");
}

Reply badJson() { return authError(400, "bad_json", "Could not parse request body as JSON"); }
Reply invalidCredentials() {
  return authError(400, "invalid_credentials", "Invalid login credentials");
}
Reply otpExpired() { return authError(403, "otp_expired", "Token has expired or is invalid"); }
Reply tooManyRequests() {
  return authError(429, "over_request_rate_limit", "Request rate limit reached");
}
Reply emailWait(int seconds) {
  return authError(429, "over_email_send_rate_limit",
                   "For security purposes, you can only request this after " +
                       std::to_string(seconds) + " seconds.");
}
Reply mailFailed(const std::string& what) {
  return authError(500, "unexpected_failure", "Error sending " + what + " email");
}

// A member of the body: absent (missing or null), a text, or of the wrong type.
struct TextField {
  bool present = false;
  bool wrongType = false;
  // Empty both when the member is absent and when wrongType is set. An explicit "" is present with
  // an empty value, so callers test emptiness themselves.
  std::string value;
};

// Missing or null leaves present=false; a non-string such as {"email":5} sets wrongType; any
// string, even "", sets present.
TextField textField(const json& body, const char* name) {
  TextField f;
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return f;
  if (!it->is_string()) {
    f.wrongType = true;
    return f;
  }
  f.present = true;
  f.value = it->get<std::string>();
  return f;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); a two-byte character such as
// "é" counts once. Malformed input is not rejected.
std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Returns an error reply for an unacceptable new password.
std::optional<Reply> passwordProblem(const std::string& password) {
  // Returns nullopt when acceptable. Over 1024 bytes gives 422 validation_failed. Fewer than 6
  // code points, e.g. "abcde", gives 422 weak_password with reasons ["length"] and both headers
  // set here.
  if (password.size() > kMaxPasswordBytes)
    return authError(422, "validation_failed", "Password is too long");
  if (utf8Length(password) < kMinPassword) {
    Reply r = Reply::json(422, {{"code", "weak_password"},
                                {"message", "Password should be at least 6 characters."},
                                {"weak_password", {{"reasons", {"length"}}}}});
    r.header("X-Supabase-Api-Version", "2024-01-01").header("x-sb-error-code", "weak_password");
    return r;
  }
  return std::nullopt;
}

// Rounds up so the mail never understates a code's life: 600 s gives "10 minutes", 61 s gives "2
// minutes", 60 s gives "1 minute".
std::string minutesText(int seconds) {
  const int minutes = (seconds + 59) / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// The lifetime comes from codeTtlS; any kind other than Signup gets the reset wording.
Mail codeMail(const Server& server, const std::string& to, CodeKind kind, const std::string& code) {
  const std::string life = minutesText(server.settings().codeTtlS);
  if (kind == CodeKind::Signup) {
    return {to, "Your CORVANE confirmation code",
            "Welcome to CORVANE.\n\nYour confirmation code is " + code +
                "\n\nEnter it in the app to confirm your email address. The code works for " +
                life +
                ".\n\nIf you did not create a CORVANE account, you can ignore this email.\n"};
  }
  return {to, "Your CORVANE password reset code",
          "Your password reset code is " + code +
              "\n\nEnter it in the app to choose a new password. The code works for " + life +
              ".\n\nIf you did not ask to reset your password, you can ignore this email.\n"};
}

// One instance per request, built by handleAuth with body already parsed into an object (empty for
// routes without a body). Each route method reads body and req and runs its database work through
// db().read or db().write.
struct Handler {
  Server& server;
  const httplib::Request& req;
  json body;

  // Each accessor goes through server on every call, so handlers see the current database, clock
  // and settings.
  Db& db() { return server.db(); }
  std::int64_t nowMs() const { return server.clock().nowMs(); }
  const Settings& settings() const { return server.settings(); }

  // Sends outside any transaction; false when delivery failed.
  bool send(const Mail& mail) {
    try {
      server.mailer().send(mail);
      return true;
    } catch (const std::exception& e) {
      log::error(std::string("mail: ") + e.what());
      return false;
    }
  }

  // Counts one hit in bucket for Server::clientIp(req) inside a write transaction, over
  // limitWindowS; false means over limit.
  bool attemptAllowed(const char* bucket, int limit) {
    return db().write([&] {
      return rateHit(db(), bucket, Server::clientIp(req), limit, settings().limitWindowS, nowMs());
    });
  }

  // ---- POST /signup --------------------------------------------------------------------
  Reply signup() {
    // Order of checks: wrong types give 400 bad_json; a missing or empty email gives 400; a badly
    // formed email gives 400; a missing password gives 422; then passwordProblem runs; only then
    // the rate limit.
    const TextField emailField = textField(body, "email");
    const TextField passwordField = textField(body, "password");
    if (emailField.wrongType || passwordField.wrongType) return badJson();
    if (!emailField.present || normaliseEmail(emailField.value).empty())
      return authError(400, "validation_failed", "To signup, please provide your email");
    const std::string email = normaliseEmail(emailField.value);
    if (!emailLooksValid(email))
      return authError(400, "validation_failed",
                       "Unable to validate email address: invalid format");
    if (!passwordField.present)
      return authError(422, "validation_failed", "Signup requires a valid password");
    if (auto problem = passwordProblem(passwordField.value)) return *problem;
    // Placed after validation, so malformed requests do not use up the sign_up bucket; it shares
    // signInLimit with sign-in.
    if (!attemptAllowed("sign_up", settings().signInLimit)) return tooManyRequests();

    // Hash before taking the write lock: it is the slow part.
    const std::string hash =
        hashPassword(passwordField.value, settings().argon2MemoryKib, settings().argon2Iterations);

    // Exists is a 422 refusal, RateLimited a 429, Hidden a fake user for an already confirmed
    // address, Session an immediate sign-in when confirmation is off, and User a new or
    // re-registered unconfirmed user who is mailed a code.
    enum class Outcome { Session, User, Hidden, Exists, RateLimited };
    struct Result {
      Outcome outcome;
      json body;
      std::string code;
      int wait = 0;
    };
    const bool confirm = settings().confirmEmail;
    // Every decision and write happens in one transaction, so the lookup and the insert or update
    // see the same state.
    Result result = db().write([&]() -> Result {
      std::optional<UserRecord> user = findUserByEmail(db(), email);
      // For a confirmed address: with confirmation off the reply is 422 user_already_exists; with
      // it on, a fake user is returned with a fresh id, timestamps of now and no identities.
      // Nothing is written and no mail is sent.
      if (user && user->emailConfirmedAt) {
        if (!confirm) return {Outcome::Exists, {}, {}, 0};
        // Looks like a fresh sign-up, so that nobody learns which addresses exist.
        UserRecord fake;
        fake.id = crypto::uuid4();
        fake.email = email;
        fake.createdAt = fake.updatedAt = rfc3339(nowMs());
        fake.confirmationSentAt = fake.createdAt;
        json j = userJson(fake);
        j["identities"] = json::array();
        return {Outcome::Hidden, j, {}, 0};
      }
      // With confirmation off, an existing unconfirmed user takes the new hash and is confirmed
      // now; otherwise a confirmed user is created. Either way a session starts at once.
      if (!confirm) {
        if (user) {
          const std::string now = rfc3339(nowMs());
          db().exec(
              "UPDATE users SET password_hash = ?, email_confirmed_at = ?, updated_at = ? WHERE id "
              "= ?",
              {qv(hash), qv(now), qv(now), qv(user->id)});
          user = findUserById(db(), user->id);
        } else {
          user = createUser(server, email, hash, true);
        }
        return {Outcome::Session, startSession(server, *user), {}, 0};
      }
      // emailHit runs only when a mail would follow, and before any write, so a rate-limited
      // sign-up changes no row.
      if (const int wait =
              emailHit(db(), email, settings().emailMinGapS, settings().emailPerHour, nowMs()))
        return {Outcome::RateLimited, {}, {}, wait};
      const std::string now = rfc3339(nowMs());
      if (user) {
        // Registering again before confirming: the latest password counts.
        db().exec(
            "UPDATE users SET password_hash = ?, confirmation_sent_at = ?, updated_at = ? WHERE id "
            "= ?",
            {qv(hash), qv(now), qv(now), qv(user->id)});
      } else {
        // The new user is created unconfirmed, then stamped with confirmation_sent_at, as the
        // re-registration branch does.
        user = createUser(server, email, hash, false);
        db().exec("UPDATE users SET confirmation_sent_at = ? WHERE id = ?",
                  {qv(now), qv(user->id)});
      }
      // The user is re-read after issuing the code, so userJson shows the timestamps written
      // above.
      const std::string code = issueCode(server, user->id, CodeKind::Signup);
      user = findUserById(db(), user->id);
      return {Outcome::User, userJson(*user), code, 0};
    });

    // Only User sends mail, and only after the transaction has committed; a delivery failure
    // answers 500 while the user row and code stay.
    switch (result.outcome) {
      case Outcome::Exists:
        return authError(422, "user_already_exists", "User already registered");
      case Outcome::RateLimited:
        return emailWait(result.wait);
      case Outcome::Hidden:
      case Outcome::Session:
        return ok(result.body);
      case Outcome::User:
        if (!send(codeMail(server, email, CodeKind::Signup, result.code)))
          return mailFailed("confirmation");
        return ok(result.body);
    }
    // Reached only if outcome holds a value outside the enum.
    return ok(result.body);
  }

  // ---- POST /token ---------------------------------------------------------------------
  Reply token() {
    // grant_type is read from the request parameters, not from the JSON body; any other value gets
    // 400.
    const std::string grant = req.get_param_value("grant_type");
    if (grant == "password") return passwordGrant();
    if (grant == "refresh_token") return refreshGrant();
    return authError(400, "validation_failed", "unsupported_grant_type");
  }

  // Missing credentials, an unknown address and a wrong password all answer the same 400
  // invalid_credentials. Only a right password on an unconfirmed address answers
  // email_not_confirmed.
  Reply passwordGrant() {
    const TextField emailField = textField(body, "email");
    const TextField passwordField = textField(body, "password");
    if (emailField.wrongType || passwordField.wrongType) return badJson();
    if (!emailField.present || normaliseEmail(emailField.value).empty())
      return authError(400, "validation_failed", "missing email or phone");
    // Counted for every attempt that names an email, before the account is looked up.
    if (!attemptAllowed("sign_in", settings().signInLimit)) return tooManyRequests();
    const std::string email = normaliseEmail(emailField.value);
    // The lookup uses a read transaction, so the slow password check below runs with no
    // transaction open.
    std::optional<UserRecord> user = db().read([&] { return findUserByEmail(db(), email); });
    if (!user || !passwordField.present) {
      // Spends a password check at the configured cost when there is nothing to verify, so these
      // failures take about as long as a real mismatch.
      burnPasswordCheck(settings().argon2MemoryKib, settings().argon2Iterations);
      return invalidCredentials();
    }
    // The password first: only its owner learns that the address is unconfirmed.
    if (!verifyPassword(passwordField.value, user->passwordHash)) return invalidCredentials();
    if (!user->emailConfirmedAt)
      return authError(400, "email_not_confirmed", "Email not confirmed");
    // The session starts only if the user row still exists inside the write transaction.
    std::optional<json> session = db().write([&]() -> std::optional<json> {
      // The account may have gone while the password was checked.
      auto fresh = findUserById(db(), user->id);
      if (!fresh) return std::nullopt;
      return startSession(server, *fresh);
    });
    if (!session) return invalidCredentials();
    return ok(*session);
  }

  // Only refreshTokenHash of the presented token is looked up. A missing token or an empty string
  // gives 400 before any database work.
  Reply refreshGrant() {
    const TextField tokenField = textField(body, "refresh_token");
    if (tokenField.wrongType) return badJson();
    if (!tokenField.present || tokenField.value.empty())
      return authError(400, "validation_failed", "Refresh token is required");
    const std::string hash = refreshTokenHash(tokenField.value);
    const std::int64_t now = nowMs();
    // The reuse window in milliseconds; for example, refreshReuseIntervalS 10 gives 10000.
    const std::int64_t reuseMs = settings().refreshReuseIntervalS * 1000LL;

    struct Result {
      std::optional<Reply> error;
      json session;
    };
    Result r = db().write([&]() -> Result {
      QSqlQuery q = db().exec(
          "SELECT t.session_id, t.revoked, t.revoked_at, s.user_id FROM refresh_tokens t"
          " JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?",
          {qv(hash)});
      // An unknown hash gives 400 refresh_token_not_found; a token whose session's user is gone
      // gives session_not_found.
      if (!q.next())
        return {authError(400, "refresh_token_not_found",
                          "Invalid Refresh Token: Refresh Token Not Found"),
                {}};
      const std::string sessionId = str(q.value(0));
      const bool revoked = q.value(1).toInt() != 0;
      // A null revoked_at is read as 0.
      const std::int64_t revokedAt = q.value(2).isNull() ? 0 : q.value(2).toLongLong();
      const std::string userId = str(q.value(3));
      // Ends the query before the next statements run in this transaction.
      q.finish();
      auto user = findUserById(db(), userId);
      if (!user)
        return {authError(400, "session_not_found", "Invalid Refresh Token: Session Not Found"),
                {}};

      // parent is the token to revoke and the one recorded as parent of the new token. It is the
      // presented token unless that one is already revoked.
      std::string parent = hash;
      if (revoked) {
        // Finds the session's newest unrevoked token and its parent, if the session has one.
        QSqlQuery a = db().exec(
            "SELECT token_hash, parent_hash FROM refresh_tokens"
            " WHERE session_id = ? AND revoked = 0 ORDER BY created_at DESC",
            {qv(sessionId)});
        std::optional<std::string> active, activeParent;
        if (a.next()) {
          active = str(a.value(0));
          activeParent = a.value(1).isNull() ? std::nullopt : std::optional(str(a.value(1)));
        }
        a.finish();
        // A revoked token is still accepted if the active token was issued from it, or if it was
        // revoked within the reuse window. For example, with reuseMs 10000 and revokedAt 1000, a
        // retry at now 8000 is recent; at 12000 it ends the session unless the token is parent of
        // the active one.
        const bool parentOfActive = active && activeParent && *activeParent == hash;
        const bool recent = now - revokedAt < reuseMs;
        // Having no active token also ends the session, whatever the timing.
        if (!active || (!parentOfActive && !recent)) {
          // A stolen token is being replayed: end the whole session.
          db().exec("DELETE FROM auth_sessions WHERE id = ?", {qv(sessionId)});
          log::warn("auth: refresh token reused; session ended");
          return {
              authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"),
              {}};
        }
        // Only hashes are stored, so the active token itself cannot be handed back:
        // rotate it, which leaves its holder a working successor too.
        parent = *active;
      }
      // The "revoked = 0" condition leaves an already revoked token's revoked_at unchanged. In the
      // normal case this revokes the presented token.
      db().exec(
          "UPDATE refresh_tokens SET revoked = 1, revoked_at = ? WHERE token_hash = ? AND revoked "
          "= 0",
          {qlonglong(now), qv(parent)});
      // The new token is chained to parent, and the session's updated_at is bumped in the same
      // transaction.
      const std::string next = issueRefreshToken(server, sessionId, parent);
      db().exec("UPDATE auth_sessions SET updated_at = ? WHERE id = ?",
                {qv(rfc3339(now)), qv(sessionId)});
      return {std::nullopt, sessionJson(server, *user, sessionId, next)};
    });
    if (r.error) return *r.error;
    return ok(r.session);
  }

  // ---- POST /verify --------------------------------------------------------------------
  Reply verify() {
    // type "signup" or "email" selects Signup and "recovery" selects Recovery. Anything else,
    // including an absent type (read as ""), gives 400.
    const TextField typeField = textField(body, "type");
    const TextField emailField = textField(body, "email");
    const TextField tokenField = textField(body, "token");
    if (typeField.wrongType || emailField.wrongType || tokenField.wrongType) return badJson();
    CodeKind kind;
    if (typeField.value == "signup" || typeField.value == "email")
      kind = CodeKind::Signup;
    else if (typeField.value == "recovery")
      kind = CodeKind::Recovery;
    else
      return authError(400, "validation_failed", "Verify requires a verification type");
    if (!emailField.present || !tokenField.present)
      return authError(400, "validation_failed", "Verify requires an email and a token");
    // Placed after field checks, in its own "verify" bucket with verifyLimit.
    if (!attemptAllowed("verify", settings().verifyLimit)) return tooManyRequests();
    const std::string email = normaliseEmail(emailField.value);
    // Only spaces and tabs are trimmed, at both ends; for example, " 123456\t" becomes "123456".
    std::string code = tokenField.value;
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.pop_back();
    while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.erase(code.begin());

    std::optional<json> session = db().write([&]() -> std::optional<json> {
      auto user = findUserByEmail(db(), email);
      // An unknown user, a code that is not exactly 6 bytes, or a failed consumeCode all give
      // nullopt and so the same 403 otp_expired. consumeCode is called only for 6-byte codes.
      if (!user || code.size() != 6 || !consumeCode(server, user->id, kind, code))
        return std::nullopt;
      // The record in memory is updated too, so startSession sees the user as confirmed.
      if (!user->emailConfirmedAt) {
        // A code that reached the inbox proves the address, for recovery too.
        const std::string now = rfc3339(nowMs());
        db().exec("UPDATE users SET email_confirmed_at = ?, updated_at = ? WHERE id = ?",
                  {qv(now), qv(now), qv(user->id)});
        user->emailConfirmedAt = now;
        user->updatedAt = now;
      }
      return startSession(server, *user);
    });
    if (!session) return otpExpired();
    return ok(*session);
  }

  // ---- POST /resend, POST /recover -----------------------------------------------------
  Reply sendCode(CodeKind kind) {
    // Same checks as signup, plus a type check for Signup: type must equal "signup", so an absent
    // type fails. The reply is an empty 200 whether or not a code was issued.
    const TextField emailField = textField(body, "email");
    if (emailField.wrongType) return badJson();
    if (kind == CodeKind::Signup) {
      const TextField typeField = textField(body, "type");
      if (typeField.wrongType) return badJson();
      if (typeField.value != "signup")
        return authError(400, "validation_failed",
                         "Missing one of these types: signup, email_change, sms, phone_change");
    }
    const std::string email = normaliseEmail(emailField.value);
    if (!emailField.present || email.empty())
      return authError(400, "validation_failed", "Password recovery requires an email");
    if (!emailLooksValid(email))
      return authError(400, "validation_failed",
                       "Unable to validate email address: invalid format");

    // An empty code stands for nothing issued: an unknown address, or Signup for a confirmed one.
    struct Result {
      int wait = 0;
      std::string code;
    };
    // Counted for unknown addresses too, so the answer never tells whether one exists. Only then
    // is the user looked up and the code issued in the same transaction.
    Result r = db().write([&]() -> Result {
      // Counted for unknown addresses too, so the answer never tells whether one exists.
      if (const int wait =
              emailHit(db(), email, settings().emailMinGapS, settings().emailPerHour, nowMs()))
        return {wait, {}};
      auto user = findUserByEmail(db(), email);
      if (!user) return {};
      if (kind == CodeKind::Signup && user->emailConfirmedAt) return {};
      const std::string now = rfc3339(nowMs());
      db().exec(kind == CodeKind::Signup ? "UPDATE users SET confirmation_sent_at = ? WHERE id = ?"
                                         : "UPDATE users SET recovery_sent_at = ? WHERE id = ?",
                {qv(now), qv(user->id)});
      return {0, issueCode(server, user->id, kind)};
    });
    if (r.wait) return emailWait(r.wait);
    // The mail is sent after commit, and only when a code was issued; delivery failure gives 500
    // mailFailed.
    if (!r.code.empty() && !send(codeMail(server, email, kind, r.code)))
      return mailFailed(kind == CodeKind::Signup ? "confirmation" : "recovery");
    return ok(json::object());
  }

  // ---- /user, /logout ------------------------------------------------------------------
  struct SignedIn {
    // When error is set, caller is default-constructed and must not be used.
    std::optional<Reply> error;
    Caller caller;
  };

  // None and Anonymous give 401 no_authorization; Invalid and Expired give 403 bad_jwt. Only Valid
  // reaches the dereference of auth.caller.
  SignedIn requireSession() {
    const AuthState auth = server.authenticate(req);
    switch (auth.kind) {
      case AuthState::Kind::None:
      case AuthState::Kind::Anonymous:
        return {authError(401, "no_authorization", "This endpoint requires a valid Bearer token"),
                {}};
      case AuthState::Kind::Invalid:
      case AuthState::Kind::Expired:
        return {authError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature"), {}};
      case AuthState::Kind::Valid:
        break;
    }
    return {std::nullopt, *auth.caller};
  }

  // A token that authenticates may still name a deleted user or session, for example after logout,
  // so both rows are checked and each missing one answers its own 403.
  Reply getUser() {
    SignedIn s = requireSession();
    if (s.error) return *s.error;
    return db().read([&]() -> Reply {
      auto user = findUserById(db(), s.caller.userId);
      if (!user)
        return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
      if (!db().exec("SELECT 1 FROM auth_sessions WHERE id = ?", {qv(s.caller.sessionId)}).next())
        return authError(403, "session_not_found",
                         "Session from session_id claim in JWT does not exist");
      return ok(userJson(*user));
    });
  }

  // email may be sent only unchanged after normalisation; otherwise the reply is 422. A new
  // password is validated, rejected if it matches the old one, and hashed before the write
  // transaction because hashing is slow.
  Reply updateUser() {
    SignedIn s = requireSession();
    if (s.error) return *s.error;
    const TextField passwordField = textField(body, "password");
    const TextField emailField = textField(body, "email");
    if (passwordField.wrongType || emailField.wrongType) return badJson();
    auto current = db().read([&] { return findUserById(db(), s.caller.userId); });
    if (!current)
      return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
    if (emailField.present && normaliseEmail(emailField.value) != current->email)
      return authError(422, "validation_failed", "Changing the email address is not supported");
    std::optional<std::string> newHash;
    if (passwordField.present) {
      if (auto problem = passwordProblem(passwordField.value)) return *problem;
      if (verifyPassword(passwordField.value, current->passwordHash))
        return authError(422, "same_password",
                         "New password should be different from the old password.");
      newHash = hashPassword(passwordField.value, settings().argon2MemoryKib,
                             settings().argon2Iterations);
    }
    // The session row is checked again inside the transaction. The password update and the
    // deletion of every other session of the user commit together.
    return db().write([&]() -> Reply {
      if (!db().exec("SELECT 1 FROM auth_sessions WHERE id = ?", {qv(s.caller.sessionId)}).next())
        return authError(403, "session_not_found",
                         "Session from session_id claim in JWT does not exist");
      if (newHash) {
        const std::string now = rfc3339(nowMs());
        db().exec("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
                  {qv(*newHash), qv(now), qv(s.caller.userId)});
        // A new password ends every other sign-in (someone else may hold the old one).
        db().exec("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?",
                  {qv(s.caller.userId), qv(s.caller.sessionId)});
      }
      // Re-read so the reply carries the new updated_at.
      auto user = findUserById(db(), s.caller.userId);
      if (!user)
        return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
      return ok(userJson(*user));
    });
  }

  // A missing scope defaults to "global"; any value other than local, global or others gives 400.
  // The reply is 204 with no body.
  Reply logout() {
    SignedIn s = requireSession();
    if (s.error) return *s.error;
    const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    if (scope != "local" && scope != "global" && scope != "others")
      return authError(400, "validation_failed", "Unsupported logout scope \"" + scope + "\"");
    // "local" deletes only the caller's session, "global" every session of the user, and "others"
    // all but the caller's.
    db().write([&] {
      if (scope == "local")
        db().exec("DELETE FROM auth_sessions WHERE id = ? AND user_id = ?",
                  {qv(s.caller.sessionId), qv(s.caller.userId)});
      else if (scope == "global")
        db().exec("DELETE FROM auth_sessions WHERE user_id = ?", {qv(s.caller.userId)});
      else
        db().exec("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?",
                  {qv(s.caller.userId), qv(s.caller.sessionId)});
    });
    return Reply::empty(204);
  }
};

}  // namespace

// path is relative to the auth API, e.g. "/signup". A path found in the table with a different
// method, such as GET "/signup", gives 405; a path not in the table gives 404.
Reply handleAuth(Server& server, const httplib::Request& req, const std::string& path) {
  struct Route {
    const char* method;
    const char* path;
    bool hasBody;
  };
  static const Route routes[] = {
      {"POST", "/signup", true}, {"POST", "/token", true},   {"POST", "/verify", true},
      {"POST", "/resend", true}, {"POST", "/recover", true}, {"GET", "/user", false},
      {"PUT", "/user", true},    {"POST", "/logout", false},
  };
  const Route* match = nullptr;
  bool pathKnown = false;
  for (const auto& r : routes) {
    if (path != r.path) continue;
    pathKnown = true;
    if (req.method == r.method) match = &r;
  }
  if (!pathKnown) return authError(404, "not_found", "Not found");
  if (!match) return authError(405, "method_not_allowed", "Method not allowed");

  // Routes with hasBody need a JSON object body, otherwise 400 bad_json; the others keep an empty
  // object.
  Handler h{server, req, json::object()};
  if (match->hasBody) {
    h.body = parseBody(req.body, false);
    if (h.body.is_discarded() || !h.body.is_object()) return badJson();
  }
  try {
    const std::string p = path;
    if (p == "/signup") return h.signup();
    if (p == "/token") return h.token();
    if (p == "/verify") return h.verify();
    if (p == "/resend") return h.sendCode(CodeKind::Signup);
    if (p == "/recover") return h.sendCode(CodeKind::Recovery);
    // The table allows only GET and PUT on "/user", so every non-GET request here is the update.
    if (p == "/user") return req.method == "GET" ? h.getUser() : h.updateUser();
    if (p == "/logout") return h.logout();
  } catch (const DbError& e) {
    log::error(std::string("auth: database: ") + e.what());
    if (e.kind == DbError::Kind::Busy)
      return authError(503, "unexpected_failure", "Service busy, try again");
    return authError(500, "unexpected_failure", "Internal server error");
  } catch (const std::exception& e) {
    log::error(std::string("auth: ") + e.what());
    return authError(500, "unexpected_failure", "Internal server error");
  }
  // Each path in the table has a branch above, so this line is reached only if the two lists
  // disagree.
  return authError(404, "not_found", "Not found");
}

}  // namespace corvane::backend
