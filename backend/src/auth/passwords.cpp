/*
 * Hashes passwords into Argon2id encoded strings, checks a password against such a string, and
 * spends comparable hashing time when there is no stored hash to check. Parallelism is fixed at 1
 * and the raw hash at 32 bytes.
 */
#include "auth/passwords.h"

#include <argon2.h>

#include <stdexcept>
#include <vector>

#include "core/crypto.h"

namespace corvane::backend {

namespace {
constexpr std::uint32_t kParallelism = 1;
constexpr std::size_t kSaltLen = 16;
constexpr std::size_t kHashLen = 32;
}  // namespace

std::string hashPassword(const std::string& password, std::uint32_t memoryKib,
                         std::uint32_t iterations) {
  // A fresh salt on each call means the same password never hashes to the same text; salt and
  // parameters are written into the encoded result, so verification needs no settings.
  const std::string salt = crypto::randomBytes(kSaltLen);
  const std::size_t len =
      argon2_encodedlen(iterations, memoryKib, kParallelism, kSaltLen, kHashLen, Argon2_id);
  std::vector<char> encoded(len);
  const int rc =
      argon2id_hash_encoded(iterations, memoryKib, kParallelism, password.data(), password.size(),
                            salt.data(), salt.size(), kHashLen, encoded.data(), encoded.size());
  // Failures, such as out-of-range parameters, throw rather than return an empty hash.
  if (rc != ARGON2_OK) throw std::runtime_error(std::string("argon2: ") + argon2_error_message(rc));
  // The library writes NUL-terminated text into the buffer, so the copy stops at the end of the
  // encoded string.
  return std::string(encoded.data());
}

bool verifyPassword(const std::string& password, const std::string& encoded) {
  // A stored value not in Argon2id form, such as a no-password marker, fails here without calling
  // the library.
  if (encoded.rfind("$argon2id$", 0) != 0) return false;
  return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}

void burnPasswordCheck(std::uint32_t memoryKib, std::uint32_t iterations) {
  // Made once per process and used as both password and salt; the output is discarded.
  static const std::string dummy = crypto::randomBytes(16);
  char out[kHashLen];
  argon2id_hash_raw(iterations, memoryKib, kParallelism, dummy.data(), dummy.size(), dummy.data(),
                    dummy.size(), out, sizeof out);
}

}  // namespace corvane::backend
