#pragma once
// Access tokens: JWTs signed with HS256.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::backend {

struct TokenClaims {
  std::string sub;        // user id
  std::string sessionId;  // auth session id
  std::string email;
  std::string role = "authenticated";
  std::string aud = "authenticated";
  std::int64_t iat = 0;
  std::int64_t exp = 0;
};

class TokenSigner {
 public:
  TokenSigner(std::string secret, std::string issuer);

  std::string sign(const TokenClaims& claims) const;

  enum class Result { Ok, Invalid, Expired };
  // Checks the header (HS256 only), the signature, "exp" against nowS and "aud".
  Result verify(const std::string& token, std::int64_t nowS, TokenClaims& out) const;

 private:
  std::string _secret;
  std::string _issuer;
};

}  // namespace corvane::backend
