#pragma once
// What the auth operations share: reading the body, the auth API's replies, the code e-mails,
// attempt limits and the signed-in caller. Each family of operations registers its own routes
// (installSignupRoutes, …); installAuth adds them all.
#include <httplib.h>

#include <optional>
#include <string>

#include "auth/accounts.h"
#include "core/registry.h"

namespace corvane::backend {

class Db;
struct Mail;

// Everything under /auth/v1: every family of operations below.
void installAuth(Registry& registry);
void installSignupRoutes(Registry& registry);    // /signup, /verify, /resend
void installTokenRoutes(Registry& registry);     // /token (password and refresh grants)
void installRecoveryRoutes(Registry& registry);  // /recover
void installUserRoutes(Registry& registry);      // /user, /logout

namespace auth {

// One auth request: the body is already parsed into an object (empty for routes without one).
struct Call {
  Server& server;
  const httplib::Request& req;
  json body;

  Db& db();
  std::int64_t nowMs() const;
  const Settings& settings() const;
  // Sends outside any transaction; false when delivery failed.
  bool send(const Mail& mail);
  // Counts one attempt of this kind from the client's address; false when over the limit.
  bool attemptAllowed(const char* bucket, int limit);
};
using Handler = Reply (*)(Call&);

// An exact route under /auth/v1 with the auth API's body parsing and error shapes.
Route route(const char* method, const char* path, bool hasBody, Handler handler);

Reply ok(const json& body);
Reply badJson();
Reply invalidCredentials();
Reply otpExpired();
Reply tooManyRequests();
Reply emailWait(int seconds);
Reply mailFailed(const std::string& what);

// A member of the body: absent (missing or null), a text, or of the wrong type.
struct TextField {
  bool present = false;
  bool wrongType = false;
  std::string value;
};
TextField textField(const json& body, const char* name);

// An error reply for an unacceptable new password.
std::optional<Reply> passwordProblem(const std::string& password);

Mail codeMail(const Server& server, const std::string& to, CodeKind kind, const std::string& code);

// POST /resend and POST /recover: e-mails a fresh code of that kind.
Reply sendCode(Call& call, CodeKind kind);

// The signed-in caller of /user and /logout, or the auth API's refusal.
struct SignedIn {
  std::optional<Reply> error;
  Caller caller;
};
SignedIn requireSession(Call& call);

}  // namespace auth
}  // namespace corvane::backend
