#pragma once
// Small wrappers over OpenSSL: randomness, hashes, HMAC and Base64.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::backend::crypto {

// Cryptographically strong random bytes (throws std::runtime_error if the generator fails).
std::string randomBytes(std::size_t n);
// A random lowercase UUID (version 4).
std::string uuid4();
// n random decimal digits, uniformly distributed.
std::string randomDigits(int n);
// A random URL-safe token with the given number of random bytes.
std::string randomToken(std::size_t bytes = 32);

std::string sha256(std::string_view data);                            // raw 32 bytes
std::string sha256Hex(std::string_view data);                         // lowercase hex
std::string hmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes
std::string hex(std::string_view raw);

// Comparison whose time does not depend on where the inputs differ.
bool equalConstantTime(std::string_view a, std::string_view b);

std::string base64(std::string_view raw);                      // RFC 4648 with padding
std::optional<std::string> fromBase64(std::string_view text);  // strict
std::string base64Url(std::string_view raw);                   // no padding
std::optional<std::string> fromBase64Url(std::string_view text);

}  // namespace corvane::backend::crypto
