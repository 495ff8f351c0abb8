#pragma once
// Service sessions: one AES-256 key per auth session (the access token's session_id). Opening a
// new one replaces the key of that auth session. Keys are kept in the database so that several
// server processes share them, wrapped under a key derived from the server's secret.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

// The key that wraps session keys at rest, derived from the server's token-signing secret.
std::string wrappingKey(const std::string& serverSecret);

// Creates (or replaces) the service session of authSessionId; returns the raw 32-byte key.
std::string openServiceSession(Db& db, const std::string& wrapKey, const QString& userId,
                               const QString& authSessionId, std::int64_t nowMs, int ttlS);

// The key of the caller's live service session, or none (missing, expired, another user's).
std::optional<std::string> serviceSessionKey(Db& db, const std::string& wrapKey,
                                             const QString& userId, const QString& authSessionId,
                                             std::int64_t nowMs);

}  // namespace corvane::backend::qbank
