/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL's EVP interface, and wraps JSON
 * replies in a base64 envelope. The one-argument seal draws a random nonce and hands off to the
 * explicit-nonce seal. sealReply serialises a reply, seals it and base64-encodes the nonce and
 * ciphertext-plus-tag; openReply reverses each step. seal throws on bad input or a cipher failure,
 * while open and openReply return none on any failure.
 */
#include "qbank/seal.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "core/crypto.h"

namespace corvane::backend::qbank {
namespace {

// The deleter frees the cipher context on every return and throw.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Views a string's bytes as unsigned char, as the EVP calls take them.
const unsigned char* u(const std::string& b) {
  return reinterpret_cast<const unsigned char*>(b.data());
}
unsigned char* u(std::string& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

Sealed seal(const std::string& key, const std::string& plaintext) {
  return seal(key, crypto::randomBytes(kNonceBytes), plaintext);
}

Sealed seal(const std::string& key, const std::string& nonce, const std::string& plaintext) {
  if (key.size() != kKeyBytes || nonce.size() != kNonceBytes)
    throw std::invalid_argument("seal: bad key or nonce length");
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::runtime_error("seal: no cipher context");
  // GCM output is as long as its input, so the buffer holds the ciphertext with room for the tag
  // right after it.
  std::string ct(plaintext.size() + kTagBytes, '\0');
  int len = 0;
  int total = 0;
  // The cipher is chosen first, then the IV length is set, and only then are the key and nonce
  // given.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) != 1)
    throw std::runtime_error("seal: cipher init failed");
  // Empty plaintext skips the update, and the result is the tag alone.
  if (!plaintext.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), u(ct), &len, u(plaintext), int(plaintext.size())) != 1)
      throw std::runtime_error("seal: encrypt failed");
    total = len;
  }
  if (EVP_EncryptFinal_ex(ctx.get(), u(ct) + total, &len) != 1)
    throw std::runtime_error("seal: encrypt final failed");
  total += len;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), u(ct) + total) != 1)
    throw std::runtime_error("seal: tag failed");
  // For example, 5 bytes of plaintext give 5 + 16 = 21 bytes.
  ct.resize(std::size_t(total) + kTagBytes);
  return {nonce, ct};
}

std::optional<std::string> open(const std::string& key, const std::string& nonce,
                                const std::string& ct) {
  // Input shorter than a tag cannot hold one.
  if (key.size() != kKeyBytes || nonce.size() != kNonceBytes || ct.size() < kTagBytes)
    return std::nullopt;
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  // The last 16 bytes are the tag; for example, 21 bytes split into 5 of ciphertext and the tag.
  const int n = int(ct.size() - kTagBytes);
  std::string plain(std::size_t(n), '\0');
  std::string tag = ct.substr(std::size_t(n));
  int len = 0;
  int total = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) != 1)
    return std::nullopt;
  if (n > 0) {
    if (EVP_DecryptUpdate(ctx.get(), u(plain), &len, u(ct), n) != 1) return std::nullopt;
    total = len;
  }
  // The expected tag must be set before the final step, which fails on a mismatch, so no plaintext
  // is returned unless it verifies.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), u(tag)) != 1)
    return std::nullopt;
  if (EVP_DecryptFinal_ex(ctx.get(), u(plain) + total, &len) != 1) return std::nullopt;
  plain.resize(std::size_t(total + len));
  return plain;
}

nlohmann::json sealReply(const std::string& key, const nlohmann::json& reply) {
  const Sealed s = seal(key, reply.dump());
  return nlohmann::json{{"iv", crypto::base64(s.nonce)}, {"ct", crypto::base64(s.ct)}};
}

std::optional<nlohmann::json> openReply(const std::string& key, const nlohmann::json& envelope) {
  if (!envelope.is_object() || !envelope.contains("iv") || !envelope.contains("ct") ||
      !envelope["iv"].is_string() || !envelope["ct"].is_string())
    return std::nullopt;
  const auto iv = crypto::fromBase64(envelope["iv"].get<std::string>());
  const auto ct = crypto::fromBase64(envelope["ct"].get<std::string>());
  if (!iv || !ct) return std::nullopt;
  const auto plain = open(key, *iv, *ct);
  if (!plain) return std::nullopt;
  // Parsing with exceptions off marks bad JSON as discarded; valid JSON that is not an object is
  // refused too.
  auto doc = nlohmann::json::parse(*plain, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

}  // namespace corvane::backend::qbank
