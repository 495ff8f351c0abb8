#pragma once
// Accounts: users, auth sessions with rotating refresh tokens, one-time codes, and deletion.
// Functions taking Db& expect to run inside a transaction the caller opened.
#include <optional>
#include <string>

#include "core/http.h"

namespace corvane::backend {

class Server;
class Db;

struct UserRecord {
  std::string id;
  std::string email;
  std::string passwordHash;
  std::optional<std::string> emailConfirmedAt;
  std::optional<std::string> confirmationSentAt;
  std::optional<std::string> recoverySentAt;
  std::optional<std::string> lastSignInAt;
  std::string createdAt;
  std::string updatedAt;
};

// Trimmed and lower-cased.
std::string normaliseEmail(const std::string& email);
bool emailLooksValid(const std::string& normalised);

std::optional<UserRecord> findUserByEmail(Db& db, const std::string& email);
std::optional<UserRecord> findUserById(Db& db, const std::string& id);
// Inserts the user and their profile row.
UserRecord createUser(Server& server, const std::string& email, const std::string& passwordHash,
                      bool confirmed);

// The user object of the auth API.
json userJson(const UserRecord& user);

// Opens a new auth session for the user (a first refresh token), records the sign-in and returns
// the session object of the auth API.
json startSession(Server& server, UserRecord& user);
// The session object for an existing auth session with a freshly issued refresh token.
json sessionJson(Server& server, const UserRecord& user, const std::string& sessionId,
                 const std::string& refreshToken);
// Issues a refresh token in the session (child of parentHash when given); returns the token.
// reuseParentHash: for a token handed out on a reuse, the token whose reuse may again be
// answered with this one's successor (the parent of the active token it stands for).
std::string issueRefreshToken(Server& server, const std::string& sessionId,
                              const std::optional<std::string>& parentHash,
                              const std::optional<std::string>& reuseParentHash = std::nullopt);
std::string refreshTokenHash(const std::string& token);

enum class CodeKind { Signup, Recovery };
// A code just issued, with the live code it replaced (if any) for withdrawCode.
struct IssuedCode {
  std::string userId;
  CodeKind kind = CodeKind::Signup;
  std::string code;
  std::string hash;
  struct Replaced {
    std::string hash;
    std::int64_t expiresAt = 0;
    int attempts = 0;
    std::int64_t createdAt = 0;
  };
  std::optional<Replaced> replaced;
};
// Replaces the user's live code of that kind by a new random 6-digit one and returns it.
IssuedCode issueCode(Server& server, const std::string& userId, CodeKind kind);
// The issued code never reached the inbox: it is withdrawn, and the code it replaced (the one
// the user may still hold) is live again. Nothing changes if the issued code has been used or
// replaced meanwhile. Runs its own write.
void withdrawCode(Server& server, const IssuedCode& issued);
// Checks a code: single use, expires, dies after five wrong tries. A wrong try is counted (so
// the caller must commit even when this returns false).
bool consumeCode(Server& server, const std::string& userId, CodeKind kind, const std::string& code);

// Deletes the user and everything they own in one transaction: the area hooks run first, then
// the user row, whose foreign keys cascade to every user table (reports keep their row without
// the sender). Returns false when there was no such user.
bool deleteUser(Server& server, const std::string& userId);

}  // namespace corvane::backend
