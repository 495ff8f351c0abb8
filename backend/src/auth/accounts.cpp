/*
 * Keeps user accounts, auth sessions and one-time codes in the SQL store through Db. User rows are
 * read with one shared column list that readUser maps by position. A sign-in creates an
 * auth_sessions row and a first refresh token, which is stored only as its SHA-256 hash, and
 * replies with a signed access token. Each user has at most one code per kind, stored as an HMAC:
 * issueCode replaces it, withdrawCode can restore the replaced one, and consumeCode checks and
 * spends it. Only withdrawCode and deleteUser open their own write; the other functions run in the
 * caller's transaction.
 */
#include "auth/accounts.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/jwt.h"
#include "core/server.h"
#include "core/time_util.h"

namespace corvane::backend {

namespace {
// Wrong tries a code survives: the try that brings the count to five deletes it.
constexpr int kMaxCodeAttempts = 5;

// A NULL column becomes nullopt, so optional timestamps stay absent instead of turning into empty
// strings.
std::optional<std::string> optText(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toString().toStdString();
}

// Reads only the next row and maps columns by position, so kUserColumns must keep this order. No
// row gives nullopt.
std::optional<UserRecord> readUser(QSqlQuery& q) {
  if (!q.next()) return std::nullopt;
  UserRecord u;
  u.id = str(q.value(0));
  u.email = str(q.value(1));
  u.passwordHash = str(q.value(2));
  u.emailConfirmedAt = optText(q.value(3));
  u.confirmationSentAt = optText(q.value(4));
  u.recoverySentAt = optText(q.value(5));
  u.lastSignInAt = optText(q.value(6));
  u.createdAt = str(q.value(7));
  u.updatedAt = str(q.value(8));
  return u;
}

// Column order is what readUser indexes by: id is 0 and updated_at is 8.
const char* kUserColumns =
    "id, email, password_hash, email_confirmed_at, confirmation_sent_at, recovery_sent_at,"
    " last_sign_in_at, created_at, updated_at";

json nullable(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// HMAC-SHA256 keyed with the server's JWT secret over "userId:kind:code", for example
// "u1:signup:123456". Because the user and kind are part of the input, a hash never matches the
// same digits for another user or kind. Only the hash is stored.
std::string codeHash(Server& server, const std::string& userId, CodeKind kind,
                     const std::string& code) {
  const std::string material =
      userId + ":" + (kind == CodeKind::Signup ? "signup" : "recovery") + ":" + code;
  return crypto::hex(crypto::hmacSha256(server.settings().jwtSecret, material));
}

const char* kindName(CodeKind kind) { return kind == CodeKind::Signup ? "signup" : "recovery"; }
}  // namespace

std::string normaliseEmail(const std::string& email) {
  const auto first = email.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = email.find_last_not_of(" \t\r\n");
  std::string out = email.substr(first, last - first + 1);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool emailLooksValid(const std::string& e) {
  static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
  if (e.empty() || e.size() > 254) return false;
  for (unsigned char c : e)
    if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"')
      return false;
  return pattern.match(QString::fromStdString(e)).hasMatch();
}

// Exact comparison, so the caller must pass the normalised address.
std::optional<UserRecord> findUserByEmail(Db& db, const std::string& email) {
  QSqlQuery q = db.exec(
      QStringLiteral("SELECT %1 FROM users WHERE email = ?").arg(QLatin1String(kUserColumns)),
      {qv(email)});
  return readUser(q);
}

std::optional<UserRecord> findUserById(Db& db, const std::string& id) {
  QSqlQuery q =
      db.exec(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(QLatin1String(kUserColumns)),
              {qv(id)});
  return readUser(q);
}

// Both timestamps are the same RFC 3339 instant. A confirmed user gets that same instant as the
// confirmation time, and an unconfirmed one stores NULL.
UserRecord createUser(Server& server, const std::string& email, const std::string& passwordHash,
                      bool confirmed) {
  Db& db = server.db();
  UserRecord u;
  u.id = crypto::uuid4();
  u.email = email;
  u.passwordHash = passwordHash;
  u.createdAt = u.updatedAt = rfc3339(server.clock().nowMs());
  if (confirmed) u.emailConfirmedAt = u.createdAt;
  db.exec(
      "INSERT INTO users (id, email, password_hash, email_confirmed_at, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?)",
      {qv(u.id), qv(u.email), qv(u.passwordHash),
       u.emailConfirmedAt ? qv(*u.emailConfirmedAt) : qvNull(), qv(u.createdAt), qv(u.updatedAt)});
  // Every user has a profile row from the start.
  db.exec("INSERT INTO profiles (id, created_at, updated_at) VALUES (?, ?, ?)",
          {qv(u.id), qv(u.createdAt), qv(u.updatedAt)});
  return u;
}

// The identities array holds one email identity. The confirmation, recovery and sign-in times are
// added only when set, so they are missing rather than null; the identity's last_sign_in_at is the
// only one written as null.
json userJson(const UserRecord& u) {
  const bool confirmed = u.emailConfirmedAt.has_value();
  json identity = {
      {"identity_id", u.id},
      {"id", u.id},
      {"user_id", u.id},
      {"identity_data",
       {{"email", u.email},
        {"email_verified", confirmed},
        {"phone_verified", false},
        {"sub", u.id}}},
      {"provider", "email"},
      {"last_sign_in_at", nullable(u.lastSignInAt)},
      {"created_at", u.createdAt},
      {"updated_at", u.updatedAt},
      {"email", u.email},
  };
  json user = {
      {"id", u.id},
      {"aud", "authenticated"},
      {"role", "authenticated"},
      {"email", u.email},
      {"phone", ""},
      {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
      {"user_metadata", json::object()},
      {"identities", json::array({identity})},
      {"created_at", u.createdAt},
      {"updated_at", u.updatedAt},
      {"is_anonymous", false},
  };
  if (u.emailConfirmedAt) {
    user["email_confirmed_at"] = *u.emailConfirmedAt;
    user["confirmed_at"] = *u.emailConfirmedAt;
  }
  if (u.confirmationSentAt) user["confirmation_sent_at"] = *u.confirmationSentAt;
  if (u.recoverySentAt) user["recovery_sent_at"] = *u.recoverySentAt;
  if (u.lastSignInAt) user["last_sign_in_at"] = *u.lastSignInAt;
  return user;
}

// Only this digest reaches the store, and the plain token is only returned to the caller, so a
// lookup must hash the presented token first.
std::string refreshTokenHash(const std::string& token) { return crypto::sha256Hex(token); }

// Each token gets a new row that is not revoked, with its creation time in milliseconds. Missing
// parents are stored as NULL.
std::string issueRefreshToken(Server& server, const std::string& sessionId,
                              const std::optional<std::string>& parentHash,
                              const std::optional<std::string>& reuseParentHash) {
  const std::string token = crypto::randomToken(32);
  server.db().exec(
      "INSERT INTO refresh_tokens (token_hash, session_id, parent_hash, reuse_parent_hash,"
      " revoked, created_at) VALUES (?, ?, ?, ?, 0, ?)",
      {qv(refreshTokenHash(token)), qv(sessionId), parentHash ? qv(*parentHash) : qvNull(),
       reuseParentHash ? qv(*reuseParentHash) : qvNull(), qlonglong(server.clock().nowMs())});
  return token;
}

// The claims are stamped in seconds: with now 1000 and tokenTtlS 3600, exp and expires_at are 4600
// and expires_in is 3600.
json sessionJson(Server& server, const UserRecord& user, const std::string& sessionId,
                 const std::string& refreshToken) {
  const std::int64_t now = server.clock().nowS();
  const int ttl = server.settings().tokenTtlS;
  TokenClaims claims;
  claims.sub = user.id;
  claims.sessionId = sessionId;
  claims.email = user.email;
  claims.iat = now;
  claims.exp = now + ttl;
  return {
      {"access_token", server.tokens().sign(claims)},
      {"token_type", "bearer"},
      {"expires_in", ttl},
      {"expires_at", claims.exp},
      {"refresh_token", refreshToken},
      {"user", userJson(user)},
  };
}

// One timestamp serves as the session's creation time and the user's last sign-in. It is also
// written into the passed user, so the returned user object shows the new sign-in. The first token
// has no parent.
json startSession(Server& server, UserRecord& user) {
  Db& db = server.db();
  const std::string now = rfc3339(server.clock().nowMs());
  const std::string sessionId = crypto::uuid4();
  db.exec("INSERT INTO auth_sessions (id, user_id, created_at, updated_at) VALUES (?, ?, ?, ?)",
          {qv(sessionId), qv(user.id), qv(now), qv(now)});
  db.exec("UPDATE users SET last_sign_in_at = ? WHERE id = ?", {qv(now), qv(user.id)});
  user.lastSignInAt = now;
  const std::string token = issueRefreshToken(server, sessionId, std::nullopt);
  return sessionJson(server, user, sessionId, token);
}

// The old row is read before it is deleted, so its hash, expiry, tries and creation time can be
// restored by withdrawCode. The new code expires codeTtlS seconds later in milliseconds, for
// example now + 600000 when the TTL is 600.
IssuedCode issueCode(Server& server, const std::string& userId, CodeKind kind) {
  Db& db = server.db();
  IssuedCode issued{userId, kind, crypto::randomDigits(6), {}, std::nullopt};
  issued.hash = codeHash(server, userId, kind, issued.code);
  const std::int64_t now = server.clock().nowMs();
  QSqlQuery old = db.exec(
      "SELECT code_hash, expires_at, attempts, created_at FROM one_time_codes"
      " WHERE user_id = ? AND kind = ?",
      {qv(userId), kindName(kind)});
  if (old.next())
    issued.replaced = IssuedCode::Replaced{str(old.value(0)), old.value(1).toLongLong(),
                                           old.value(2).toInt(), old.value(3).toLongLong()};
  // Closes the read before the same rows are deleted.
  old.finish();
  db.exec("DELETE FROM one_time_codes WHERE user_id = ? AND kind = ?",
          {qv(userId), kindName(kind)});
  db.exec(
      "INSERT INTO one_time_codes (user_id, kind, code_hash, expires_at, attempts, created_at)"
      " VALUES (?, ?, ?, ?, 0, ?)",
      {qv(userId), kindName(kind), qv(issued.hash),
       qlonglong(now + server.settings().codeTtlS * 1000LL), qlonglong(now)});
  return issued;
}

// Deletes only a row that still holds the issued hash. If no row matches, because the code was
// used or replaced, or if nothing was replaced, nothing is restored. The restored code keeps its
// old tries and expiry, so it may already be expired, and consumeCode then refuses it.
void withdrawCode(Server& server, const IssuedCode& issued) {
  Db& db = server.db();
  db.write([&] {
    QSqlQuery gone =
        db.exec("DELETE FROM one_time_codes WHERE user_id = ? AND kind = ? AND code_hash = ?",
                {qv(issued.userId), kindName(issued.kind), qv(issued.hash)});
    if (gone.numRowsAffected() != 1 || !issued.replaced) return;
    gone.finish();
    const IssuedCode::Replaced& r = *issued.replaced;
    db.exec(
        "INSERT INTO one_time_codes (user_id, kind, code_hash, expires_at, attempts, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {qv(issued.userId), kindName(issued.kind), qv(r.hash), qlonglong(r.expiresAt), r.attempts,
         qlonglong(r.createdAt)});
  });
}

// No row for this user and kind means there is no code to check, so the result is false.
bool consumeCode(Server& server, const std::string& userId, CodeKind kind,
                 const std::string& code) {
  Db& db = server.db();
  QSqlQuery q = db.exec(
      "SELECT code_hash, expires_at, attempts FROM one_time_codes WHERE user_id = ? AND kind = ?",
      {qv(userId), kindName(kind)});
  if (!q.next()) return false;
  const std::string stored = str(q.value(0));
  const std::int64_t expiresAt = q.value(1).toLongLong();
  const int attempts = q.value(2).toInt();
  q.finish();
  // An exhausted or expired code is deleted as soon as it is seen, so a later try finds no row.
  if (attempts >= kMaxCodeAttempts || server.clock().nowMs() >= expiresAt) {
    db.exec("DELETE FROM one_time_codes WHERE user_id = ? AND kind = ?",
            {qv(userId), kindName(kind)});
    return false;
  }
  // Compares the stored and computed hex digests in constant time.
  if (!crypto::equalConstantTime(stored, codeHash(server, userId, kind, code))) {
    // With attempts at 4, this wrong try makes 5, so the code is deleted instead of counted.
    if (attempts + 1 >= kMaxCodeAttempts)
      db.exec("DELETE FROM one_time_codes WHERE user_id = ? AND kind = ?",
              {qv(userId), kindName(kind)});
    else
      db.exec("UPDATE one_time_codes SET attempts = attempts + 1 WHERE user_id = ? AND kind = ?",
              {qv(userId), kindName(kind)});
    return false;
  }
  // Deleting on success makes each code usable once.
  db.exec("DELETE FROM one_time_codes WHERE user_id = ? AND kind = ?",
          {qv(userId), kindName(kind)});
  return true;
}

// Runs inside its own write and returns false without changes when the user does not exist. The
// registered area hooks run before the user row goes.
bool deleteUser(Server& server, const std::string& userId) {
  Db& db = server.db();
  return db.write([&] {
    if (!db.exec("SELECT 1 FROM users WHERE id = ?", {qv(userId)}).next()) return false;
    for (const auto& hook : server.registry().userDeletedHooks()) hook(db, userId);
    // Problem reports stay, without the sender (also done by the foreign key; explicit so it
    // holds on a store without enforced foreign keys).
    db.exec("UPDATE question_reports SET user_id = NULL WHERE user_id = ?", {qv(userId)});
    db.exec("DELETE FROM users WHERE id = ?", {qv(userId)});
    return true;
  });
}

}  // namespace corvane::backend
