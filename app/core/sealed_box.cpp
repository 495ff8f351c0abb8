#include "core/sealed_box.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <memory>

namespace {

constexpr int kTagSize = 16;
constexpr int kNonceSize = 12;
constexpr int kKeySize = 32;

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// The cipher description is looked up once and shared by every box.
const EVP_CIPHER* aes() {
  static const EVP_CIPHER* cipher = EVP_aes_256_gcm();
  return cipher;
}

QByteArray base64Member(const QJsonObject& reply, const char* name) {
  const QJsonValue v = reply.value(QLatin1String(name));
  if (!v.isString())
    throw SealedBoxError(std::string("sealed reply: \"") + name + "\" is not a text");
  auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw SealedBoxError(std::string("sealed reply: \"") + name + "\" is not base64");
  return *decoded;
}

}  // namespace

SealedBox::SealedBox(QByteArray key) : key_(std::move(key)) {
  if (key_.size() != kKeySize) {
    OPENSSL_cleanse(key_.data(), key_.size());
    throw SealedBoxError("session key must be 32 bytes");
  }
}

SealedBox::~SealedBox() { OPENSSL_cleanse(key_.data(), key_.size()); }

QByteArray SealedBox::decrypt(const QByteArray& nonce, const QByteArray& sealed) const {
  if (sealed.size() < kTagSize) throw SealedBoxError("sealed reply too short");
  if (nonce.size() != kNonceSize) throw SealedBoxError("sealed reply: nonce must be 12 bytes");
  const int n = int(sealed.size()) - kTagSize;
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw SealedBoxError("cipher unavailable");
  QByteArray plain(n, Qt::Uninitialized);
  int len = 0;
  int total = 0;
  QByteArray tag = sealed.right(kTagSize);
  bool ok = EVP_DecryptInit_ex(ctx.get(), aes(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                               reinterpret_cast<const unsigned char*>(key_.constData()),
                               reinterpret_cast<const unsigned char*>(nonce.constData())) == 1;
  if (ok && n > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                           reinterpret_cast<const unsigned char*>(sealed.constData()), n) == 1;
    total = len;
  }
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
  // A wrong tag (tampered data or another session's key) fails here.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total,
                                 &len) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    throw SealedBoxError("sealed reply failed authentication");
  }
  plain.truncate(total + len);
  return plain;
}

QJsonObject SealedBox::open(const QJsonObject& reply) const {
  const QByteArray nonce = base64Member(reply, "iv");
  const QByteArray sealed = base64Member(reply, "ct");
  if (sealed.size() < kTagSize) throw SealedBoxError("sealed reply too short");
  const QByteArray plain = decrypt(nonce, sealed);

  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(plain);
  if (decoder.hasError()) throw SealedBoxError("sealed reply is not UTF-8");

  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    throw SealedBoxError("sealed reply is not a JSON object");
  return doc.object();
}

QByteArray SealedBox::seal(const QByteArray& key, const QByteArray& nonce,
                           const QByteArray& plain) {
  if (key.size() != kKeySize || nonce.size() != kNonceSize)
    throw SealedBoxError("bad key or nonce");
  Ctx ctx(EVP_CIPHER_CTX_new());
  QByteArray out(plain.size() + kTagSize, Qt::Uninitialized);
  int len = 0;
  int total = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), aes(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                               reinterpret_cast<const unsigned char*>(key.constData()),
                               reinterpret_cast<const unsigned char*>(nonce.constData())) == 1;
  if (ok && !plain.isEmpty()) {
    ok = EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                           reinterpret_cast<const unsigned char*>(plain.constData()),
                           int(plain.size())) == 1;
    total = len;
  }
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total,
                                 &len) == 1;
  total += len;
  ok =
      ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + total) == 1;
  if (!ok) throw SealedBoxError("sealing failed");
  out.truncate(total + kTagSize);
  return out;
}
