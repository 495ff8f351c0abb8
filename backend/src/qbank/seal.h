#pragma once
// AES-256-GCM sealing of qbank replies. A reply is sealed under the caller's service-session key
// with a fresh random 12-byte nonce; "ct" carries the ciphertext followed by the 16-byte tag and
// no associated data is authenticated, which is the format the app's SealedBox opens.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane::backend::qbank {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

struct Sealed {
  std::string nonce;
  std::string ct;  // ciphertext followed by the tag
};

// Encrypts under a fresh random nonce. Throws std::invalid_argument on a key of the wrong length.
Sealed seal(const std::string& key, const std::string& plaintext);
Sealed seal(const std::string& key, const std::string& nonce, const std::string& plaintext);

// Decrypts and verifies; none on a wrong key, a bad tag or a malformed input.
std::optional<std::string> open(const std::string& key, const std::string& nonce,
                                const std::string& ct);

// The wire envelope {"iv": base64, "ct": base64} around the compact JSON of reply.
nlohmann::json sealReply(const std::string& key, const nlohmann::json& reply);
// The reverse, for tests and tools: none when anything does not open or is not a JSON object.
std::optional<nlohmann::json> openReply(const std::string& key, const nlohmann::json& envelope);

}  // namespace corvane::backend::qbank
