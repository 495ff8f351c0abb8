// Sign-up and codes: POST /signup, /verify, /resend.
#include "auth/auth_common.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/mailer.h"
#include "core/rate_limit.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace {

using namespace auth;

Reply signup(Call& call) {
  Db& db = call.db();
  const Settings& settings = call.settings();
  const TextField emailField = textField(call.body, "email");
  const TextField passwordField = textField(call.body, "password");
  if (emailField.wrongType || passwordField.wrongType) return badJson();
  if (!emailField.present || normaliseEmail(emailField.value).empty())
    return authError(400, "validation_failed", "To signup, please provide your email");
  const std::string email = normaliseEmail(emailField.value);
  if (!emailLooksValid(email))
    return authError(400, "validation_failed", "Unable to validate email address: invalid format");
  if (!passwordField.present)
    return authError(422, "validation_failed", "Signup requires a valid password");
  if (auto problem = passwordProblem(passwordField.value)) return *problem;
  if (!call.attemptAllowed("sign_up", settings.signInLimit)) return tooManyRequests();

  // Hash before taking the write lock: it is the slow part.
  const std::string hash =
      hashPassword(passwordField.value, settings.argon2MemoryKib, settings.argon2Iterations);

  enum class Outcome { Session, User, Hidden, Exists, RateLimited };
  struct Result {
    Outcome outcome;
    json body;
    std::string code;
    int wait = 0;
  };
  const bool confirm = settings.confirmEmail;
  Result result = db.write([&]() -> Result {
    std::optional<UserRecord> user = findUserByEmail(db, email);
    if (user && user->emailConfirmedAt) {
      if (!confirm) return {Outcome::Exists, {}, {}, 0};
      // Looks like a fresh sign-up, so that nobody learns which addresses exist.
      UserRecord fake;
      fake.id = crypto::uuid4();
      fake.email = email;
      fake.createdAt = fake.updatedAt = rfc3339(call.nowMs());
      fake.confirmationSentAt = fake.createdAt;
      json j = userJson(fake);
      j["identities"] = json::array();
      return {Outcome::Hidden, j, {}, 0};
    }
    if (!confirm) {
      if (user) {
        const std::string now = rfc3339(call.nowMs());
        db.exec(
            "UPDATE users SET password_hash = ?, email_confirmed_at = ?, updated_at = ? WHERE id "
            "= ?",
            {qv(hash), qv(now), qv(now), qv(user->id)});
        user = findUserById(db, user->id);
      } else {
        user = createUser(call.server, email, hash, true);
      }
      return {Outcome::Session, startSession(call.server, *user), {}, 0};
    }
    if (const int wait =
            emailHit(db, email, settings.emailMinGapS, settings.emailPerHour, call.nowMs()))
      return {Outcome::RateLimited, {}, {}, wait};
    const std::string now = rfc3339(call.nowMs());
    if (user) {
      // Registering again before confirming: the latest password counts.
      db.exec(
          "UPDATE users SET password_hash = ?, confirmation_sent_at = ?, updated_at = ? WHERE id "
          "= ?",
          {qv(hash), qv(now), qv(now), qv(user->id)});
    } else {
      user = createUser(call.server, email, hash, false);
      db.exec("UPDATE users SET confirmation_sent_at = ? WHERE id = ?", {qv(now), qv(user->id)});
    }
    const std::string code = issueCode(call.server, user->id, CodeKind::Signup);
    user = findUserById(db, user->id);
    return {Outcome::User, userJson(*user), code, 0};
  });

  switch (result.outcome) {
    case Outcome::Exists:
      return authError(422, "user_already_exists", "User already registered");
    case Outcome::RateLimited:
      return emailWait(result.wait);
    case Outcome::Hidden:
    case Outcome::Session:
      return ok(result.body);
    case Outcome::User:
      if (!call.send(codeMail(call.server, email, CodeKind::Signup, result.code)))
        return mailFailed("confirmation");
      return ok(result.body);
  }
  return ok(result.body);
}

Reply verify(Call& call) {
  Db& db = call.db();
  const TextField typeField = textField(call.body, "type");
  const TextField emailField = textField(call.body, "email");
  const TextField tokenField = textField(call.body, "token");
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
  if (!call.attemptAllowed("verify", call.settings().verifyLimit)) return tooManyRequests();
  const std::string email = normaliseEmail(emailField.value);
  std::string code = tokenField.value;
  while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.pop_back();
  while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.erase(code.begin());

  std::optional<json> session = db.write([&]() -> std::optional<json> {
    auto user = findUserByEmail(db, email);
    if (!user || code.size() != 6 || !consumeCode(call.server, user->id, kind, code))
      return std::nullopt;
    if (!user->emailConfirmedAt) {
      // A code that reached the inbox proves the address, for recovery too.
      const std::string now = rfc3339(call.nowMs());
      db.exec("UPDATE users SET email_confirmed_at = ?, updated_at = ? WHERE id = ?",
              {qv(now), qv(now), qv(user->id)});
      user->emailConfirmedAt = now;
      user->updatedAt = now;
    }
    return startSession(call.server, *user);
  });
  if (!session) return otpExpired();
  return ok(*session);
}

Reply resend(Call& call) { return sendCode(call, CodeKind::Signup); }

}  // namespace

void installSignupRoutes(Registry& registry) {
  registry.addRoute(auth::route("POST", "/signup", true, signup));
  registry.addRoute(auth::route("POST", "/verify", true, verify));
  registry.addRoute(auth::route("POST", "/resend", true, resend));
}

}  // namespace corvane::backend
