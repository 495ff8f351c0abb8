// The auth API's shared pieces and its one route table.
#include "auth/auth_common.h"

#include "auth/passwords.h"
#include "core/client_address.h"
#include "core/clock.h"
#include "core/db.h"
#include "core/log.h"
#include "core/mailer.h"
#include "core/rate_limit.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace auth {

namespace {

// kMinPassword is counted in code points through utf8Length, while kMaxPasswordBytes is counted in
// raw bytes. passwordProblem checks the byte cap first, so utf8Length never has to walk an
// oversized input.
constexpr std::size_t kMinPassword = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Counts UTF-8 code points by skipping continuation bytes, the ones of the form 10xxxxxx. For
// example, a two-byte character such as "é" counts once. Malformed input is not rejected; it is
// counted by its non-continuation bytes.
std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Rounds up to whole minutes, so the e-mail never understates a code's life. For example, 600 s
// becomes "10 minutes", 61 s becomes "2 minutes" and 60 s becomes the singular "1 minute".
std::string minutesText(int seconds) {
  const int minutes = (seconds + 59) / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

// Each accessor goes through server on every call, so handlers always see the server's current
// database, clock and settings.
Db& Call::db() { return server.db(); }
std::int64_t Call::nowMs() const { return server.clock().nowMs(); }
const Settings& Call::settings() const { return server.settings(); }

// Any std::exception from the mailer is logged and turned into false. The caller then answers with
// mailFailed instead of falling into route's generic 500 handler.
bool Call::send(const Mail& mail) {
  try {
    server.mailer().send(mail);
    return true;
  } catch (const std::exception& e) {
    log::error(std::string("mail: ") + e.what());
    return false;
  }
}

// Records the hit and reaches the decision inside one write transaction. Hits are keyed by bucket
// and by the address clientAddress derives from the settings and request, over a window of
// limitWindowS seconds.
bool Call::attemptAllowed(const char* bucket, int limit) {
  return db().write([&] {
    return rateHit(db(), bucket, clientAddress(settings(), req), limit, settings().limitWindowS,
                   nowMs());
  });
}

// Route's path is "/auth/v1" plus path, so route("POST", "/signup", …) serves "/auth/v1/signup".
// For each request a Call is built with an empty object as its body. When hasBody is set, any body
// that is not a JSON object, such as an array or unparsable text, gets 400 bad_json before the
// handler runs.
Route route(const char* method, const char* path, bool hasBody, Handler handler) {
  return Route{method, std::string("/auth/v1") + path, true,
               [hasBody, handler](RouteCall& rc) -> Reply {
                 Call call{rc.server, rc.request, json::object()};
                 if (hasBody) {
                   call.body = parseBody(rc.request.body, false);
                   if (call.body.is_discarded() || !call.body.is_object()) return badJson();
                 }
                 // Exceptions that escape the handler become auth-shaped replies, and only the log
                 // sees their text. A DbError of kind Busy becomes 503 so the client can retry;
                 // every other DbError or std::exception becomes 500.
                 try {
                   return handler(call);
                 } catch (const DbError& e) {
                   log::error(std::string("auth: database: ") + e.what());
                   if (e.kind == DbError::Kind::Busy)
                     return authError(503, "unexpected_failure", "Service busy, try again");
                   return authError(500, "unexpected_failure", "Internal server error");
                 } catch (const std::exception& e) {
                   log::error(std::string("auth: ") + e.what());
                   return authError(500, "unexpected_failure", "Internal server error");
                 }
               },
               Route::Match::Exact};
}

// Every success reply carries the API version header that passwordProblem also sets by hand on its
// weak_password reply.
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
// seconds is the wait reported by emailHit; for example, 42 gives "...only request this after 42
// seconds."
Reply emailWait(int seconds) {
  return authError(429, "over_email_send_rate_limit",
                   "For security purposes, you can only request this after " +
                       std::to_string(seconds) + " seconds.");
}
Reply mailFailed(const std::string& what) {
  return authError(500, "unexpected_failure", "Error sending " + what + " email");
}

// A missing member and a JSON null both give present=false and wrongType=false with an empty
// value. {"email":5} gives wrongType, while {"email":""} is present with an empty value, so
// callers must still test for emptiness.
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

// Returns nullopt when the password is acceptable. Over 1024 bytes gives 422 validation_failed.
// Fewer than 6 code points, e.g. "abcde", gives 422 weak_password with reasons ["length"]. That
// reply sets its headers itself because it is not built through authError.
std::optional<Reply> passwordProblem(const std::string& password) {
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

// The text states the code's life from codeTtlS. Every kind other than Signup gets the
// password-reset wording.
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

// Checks run in this order: for Signup only, type must be exactly "signup", so an absent type
// (read as "") fails; then email must be present and non-empty; then email must be well formed.
// After that, an unknown address, or a confirmed one asking for a Signup code, ends with the same
// empty 200 as a sent code.
Reply sendCode(Call& call, CodeKind kind) {
  const json& body = call.body;
  Db& db = call.db();
  const Settings& settings = call.settings();
  const TextField emailField = textField(body, "email");
  if (emailField.wrongType) return badJson();
  if (kind == CodeKind::Signup) {
    const TextField typeField = textField(body, "type");
    if (typeField.wrongType) return badJson();
    if (typeField.value != "signup")
      return authError(400, "validation_failed",
                       "Missing one of these types: signup, email_change, sms, phone_change");
  }
  // The email is normalised even when absent, in which case it is empty; the check below rejects
  // both cases.
  const std::string email = normaliseEmail(emailField.value);
  if (!emailField.present || email.empty())
    return authError(400, "validation_failed", "Password recovery requires an email");
  if (!emailLooksValid(email))
    return authError(400, "validation_failed", "Unable to validate email address: invalid format");

  struct Result {
    int wait = 0;
    std::optional<IssuedCode> code;
  };
  Result r = db.write([&]() -> Result {
    // Counted for unknown addresses too, so the answer never tells whether one exists.
    if (const int wait =
            emailHit(db, email, settings.emailMinGapS, settings.emailPerHour, call.nowMs()))
      return {wait, {}};
    auto user = findUserByEmail(db, email);
    if (!user) return {};
    if (kind == CodeKind::Signup && user->emailConfirmedAt) return {};
    const std::string now = rfc3339(call.nowMs());
    // The sent-at column is chosen by kind and written in the same transaction that issues the
    // code.
    db.exec(kind == CodeKind::Signup ? "UPDATE users SET confirmation_sent_at = ? WHERE id = ?"
                                     : "UPDATE users SET recovery_sent_at = ? WHERE id = ?",
            {qv(now), qv(user->id)});
    return {0, issueCode(call.server, user->id, kind)};
  });
  // A non-zero wait from emailHit answers 429 before any code exists, so nothing is mailed.
  if (r.wait) return emailWait(r.wait);
  // The mail goes out only after the transaction returns. If delivery fails, withdrawCode removes
  // the issued code before the 500 reply.
  if (r.code && !call.send(codeMail(call.server, email, kind, r.code->code))) {
    withdrawCode(call.server, *r.code);
    return mailFailed(kind == CodeKind::Signup ? "confirmation" : "recovery");
  }
  return ok(json::object());
}

// None and Anonymous give 401 no_authorization; Invalid and Expired give 403 bad_jwt. Only Valid
// yields a caller, so callers must test error before touching caller.
SignedIn requireSession(Call& call) {
  const AuthState state = call.server.authenticate(call.req);
  switch (state.kind) {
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
  // Reached only for Valid, which is the case where state.caller is dereferenced.
  return {std::nullopt, *state.caller};
}

}  // namespace auth

// The catch-all route under "/auth/v1/" is registered after every family's exact routes, with an
// empty method.
void installAuth(Registry& registry) {
  installSignupRoutes(registry);
  installTokenRoutes(registry);
  installRecoveryRoutes(registry);
  installUserRoutes(registry);
  // Anything else under /auth/v1, in the auth API's shape.
  registry.addRoute({"", "/auth/v1/", true, [](RouteCall& call) -> Reply {
                       // A path that some exact route serves means the method was wrong, e.g. GET
                       // on a POST-only path, so the reply is 405. Any other path gets 404.
                       if (call.server.registry().hasExactPath(call.request.path))
                         return authError(405, "method_not_allowed", "Method not allowed");
                       return authError(404, "not_found", "Not found");
                     }});
}

}  // namespace corvane::backend
