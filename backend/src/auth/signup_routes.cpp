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

// Stored instead of a hash when no password may open the account until one is set anew.
constexpr const char* kNoPassword = "!";

bool passwordUsable(const std::string& encoded) { return encoded.rfind("$argon2id$", 0) == 0; }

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

  // Hash and compare before taking the write lock: they are the slow part. Both always run, so
  // the time taken does not tell whether an unconfirmed account exists.
  const std::string hash =
      hashPassword(passwordField.value, settings.argon2MemoryKib, settings.argon2Iterations);
  enum class Outcome { Session, User, Hidden, Exists, RateLimited, Raced };
  struct Result {
    Outcome outcome;
    json body;
    std::optional<IssuedCode> code;
    int wait = 0;
  };
  const bool confirm = settings.confirmEmail;
  std::optional<UserRecord> before;
  bool samePassword = false;
  auto compareWithStored = [&] {
    before = db.read([&] { return findUserByEmail(db, email); });
    samePassword = before && !before->emailConfirmedAt && passwordUsable(before->passwordHash) &&
                   verifyPassword(passwordField.value, before->passwordHash);
    if (!samePassword) burnPasswordCheck(settings.argon2MemoryKib, settings.argon2Iterations);
  };
  compareWithStored();
  bool secondLook = false;
  auto attempt = [&]() -> Result {
    std::optional<UserRecord> user = findUserByEmail(db, email);
    // An account made by a sign-up that ran alongside this one (two devices, a resent request):
    // compare the password with it before deciding anything, outside the write lock.
    if (confirm && user && !before && !secondLook) return {Outcome::Raced, {}, {}, 0};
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
    const std::string now = rfc3339(call.nowMs());
    if (user && !(samePassword && user->passwordHash == before->passwordHash)) {
      // Someone else may be signing up with this address (before or after its owner): whoever
      // chose a password, neither can be trusted with the account. The code still proves the
      // mailbox and signs its reader in; a password is then set through recovery. Recorded even
      // when no e-mail may go out now.
      db.exec("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
              {qv(kNoPassword), qv(now), qv(user->id)});
    }
    if (const int wait =
            emailHit(db, email, settings.emailMinGapS, settings.emailPerHour, call.nowMs()))
      return {Outcome::RateLimited, {}, {}, wait};
    if (user) {
      // The same password again only sends a new code.
      db.exec("UPDATE users SET confirmation_sent_at = ? WHERE id = ?", {qv(now), qv(user->id)});
    } else {
      user = createUser(call.server, email, hash, false);
      db.exec("UPDATE users SET confirmation_sent_at = ? WHERE id = ?", {qv(now), qv(user->id)});
    }
    IssuedCode code = issueCode(call.server, user->id, CodeKind::Signup);
    user = findUserById(db, user->id);
    return {Outcome::User, userJson(*user), code, 0};
  };
  Result result = db.write(attempt);
  if (result.outcome == Outcome::Raced) {
    secondLook = true;
    compareWithStored();
    result = db.write(attempt);
  }

  switch (result.outcome) {
    case Outcome::Exists:
      return authError(422, "user_already_exists", "User already registered");
    case Outcome::RateLimited:
      return emailWait(result.wait);
    case Outcome::Hidden:
    case Outcome::Session:
    case Outcome::Raced:
      return ok(result.body);
    case Outcome::User:
      if (!call.send(codeMail(call.server, email, CodeKind::Signup, result.code->code))) {
        withdrawCode(call.server, *result.code);
        return mailFailed("confirmation");
      }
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
  // No code was ever sent to an address that sign-up would refuse (and it is not kept as a
  // rate-limit key).
  if (!emailLooksValid(email)) return otpExpired();
  // Per account too, so that neither a shared address nor many addresses change how often one
  // account's codes can be tried.
  const int perAccount = int(call.settings().getInt("verify_account_limit", 10));
  if (!db.write([&] {
        return rateHit(db, "verify_account", email, perAccount, call.settings().limitWindowS,
                       call.nowMs());
      }))
    return tooManyRequests();
  std::string code = tokenField.value;
  while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.pop_back();
  while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.erase(code.begin());

  std::optional<json> session = db.write([&]() -> std::optional<json> {
    auto user = findUserByEmail(db, email);
    if (!user || code.size() != 6 || !consumeCode(call.server, user->id, kind, code))
      return std::nullopt;
    if (!user->emailConfirmedAt) {
      // A code that reached the inbox proves the address, for recovery too. The password of
      // an account nobody confirmed was chosen by whoever signed up, who may not be the
      // mailbox's reader: after a recovery none opens it until the reader sets one.
      const std::string now = rfc3339(call.nowMs());
      db.exec("UPDATE users SET email_confirmed_at = ?, updated_at = ? WHERE id = ?",
              {qv(now), qv(now), qv(user->id)});
      if (kind == CodeKind::Recovery)
        db.exec("UPDATE users SET password_hash = ? WHERE id = ?", {qv(kNoPassword), qv(user->id)});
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
