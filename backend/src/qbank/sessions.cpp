/*
 * Keeps one random session key per auth session in the database, sealed under a wrapping key.
 * wrappingKey derives that key as an HMAC-SHA256 of a fixed label under the server secret, and the
 * same wrapping key must be passed to both calls. openServiceSession stores base64(nonce +
 * ciphertext) with an upsert. serviceSessionKey reads it back, checks owner and expiry, and opens
 * it.
 */
#include "qbank/sessions.h"

#include "core/crypto.h"
#include "core/db.h"
#include "qbank/seal.h"

namespace corvane::backend::qbank {

std::string wrappingKey(const std::string& serverSecret) {
  return crypto::hmacSha256(serverSecret, "corvane qbank session key wrapping v1");
}

std::string openServiceSession(Db& db, const std::string& wrapKey, const QString& userId,
                               const QString& authSessionId, std::int64_t nowMs, int ttlS) {
  const std::string key = crypto::randomBytes(kKeyBytes);
  const Sealed w = seal(wrapKey, key);
  // The upsert and the clearing of this user's expired rows run in one write.
  db.write([&] {
    db.exec(
        "INSERT INTO qb_service_sessions (auth_session_id, user_id, key_wrapped, created_at, "
        "expires_at)"
        " VALUES (?, ?, ?, ?, ?) ON CONFLICT (auth_session_id) DO UPDATE SET user_id = "
        "excluded.user_id,"
        " key_wrapped = excluded.key_wrapped, created_at = excluded.created_at,"
        " expires_at = excluded.expires_at",
        {authSessionId, userId, QString::fromStdString(crypto::base64(w.nonce + w.ct)),
         qlonglong(nowMs), qlonglong(nowMs + std::int64_t(ttlS) * 1000)});
    // Expired sessions of this user are of no use to anyone.
    db.exec("DELETE FROM qb_service_sessions WHERE user_id = ? AND expires_at <= ?",
            {userId, qlonglong(nowMs)});
  });
  // Only the caller gets the raw key; the row holds it sealed.
  return key;
}

std::optional<std::string> serviceSessionKey(Db& db, const std::string& wrapKey,
                                             const QString& userId, const QString& authSessionId,
                                             std::int64_t nowMs) {
  auto r = db.query(
      "SELECT user_id, key_wrapped, expires_at FROM qb_service_sessions WHERE auth_session_id = ?",
      {authSessionId});
  // Gives none for a missing row, a row of another user, or expires_at at or before nowMs.
  if (!r.next() || r.value(0).toString() != userId || r.value(2).toLongLong() <= nowMs)
    return std::nullopt;
  const auto raw = crypto::fromBase64(r.value(1).toString().toStdString());
  // Anything shorter than a nonce plus a tag cannot be sealed data.
  if (!raw || raw->size() < kNonceBytes + kTagBytes) return std::nullopt;
  // A key wrapped under another secret (the secret was rotated) simply does not open.
  auto key = open(wrapKey, raw->substr(0, kNonceBytes), raw->substr(kNonceBytes));
  // A value that opens but has the wrong length is refused as well.
  if (!key || key->size() != kKeyBytes) return std::nullopt;
  return key;
}

}  // namespace corvane::backend::qbank
