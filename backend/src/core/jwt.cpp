#include "core/jwt.h"

#include <nlohmann/json.hpp>

#include "core/crypto.h"

namespace corvane::backend {

TokenSigner::TokenSigner(std::string secret, std::string issuer)
    : _secret(std::move(secret)), _issuer(std::move(issuer)) {}

std::string TokenSigner::sign(const TokenClaims& c) const {
  const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const nlohmann::json payload = {
      {"iss", _issuer},
      {"sub", c.sub},
      {"aud", c.aud},
      {"exp", c.exp},
      {"iat", c.iat},
      {"email", c.email},
      {"phone", ""},
      {"role", c.role},
      {"aal", "aal1"},
      {"session_id", c.sessionId},
      {"is_anonymous", false},
      {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
      {"user_metadata", nlohmann::json::object()},
      {"amr", {{{"method", "password"}, {"timestamp", c.iat}}}},
  };
  const std::string signingInput =
      crypto::base64Url(header.dump()) + "." + crypto::base64Url(payload.dump());
  return signingInput + "." + crypto::base64Url(crypto::hmacSha256(_secret, signingInput));
}

TokenSigner::Result TokenSigner::verify(const std::string& token, std::int64_t nowS,
                                        TokenClaims& out) const {
  if (token.size() > 8192) return Result::Invalid;
  const auto dot1 = token.find('.');
  if (dot1 == std::string::npos) return Result::Invalid;
  const auto dot2 = token.find('.', dot1 + 1);
  if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos)
    return Result::Invalid;
  const std::string signingInput = token.substr(0, dot2);
  const auto signature = crypto::fromBase64Url(token.substr(dot2 + 1));
  if (!signature ||
      !crypto::equalConstantTime(*signature, crypto::hmacSha256(_secret, signingInput)))
    return Result::Invalid;
  const auto headerText = crypto::fromBase64Url(token.substr(0, dot1));
  const auto payloadText = crypto::fromBase64Url(token.substr(dot1 + 1, dot2 - dot1 - 1));
  if (!headerText || !payloadText) return Result::Invalid;
  const auto header = nlohmann::json::parse(*headerText, nullptr, false);
  const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
  if (!header.is_object() || !payload.is_object()) return Result::Invalid;
  // Only the algorithm we sign with: never "none", never a key-type confusion.
  if (header.value("alg", "") != "HS256") return Result::Invalid;
  auto text = [&](const char* k) -> std::optional<std::string> {
    auto it = payload.find(k);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number = [&](const char* k) -> std::optional<std::int64_t> {
    auto it = payload.find(k);
    if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
  };
  const auto sub = text("sub"), sid = text("session_id"), role = text("role"), aud = text("aud");
  const auto exp = number("exp"), iat = number("iat");
  if (!sub || !sid || !role || !aud || !exp || !iat || *aud != "authenticated" || sub->empty())
    return Result::Invalid;
  out.sub = *sub;
  out.sessionId = *sid;
  out.role = *role;
  out.aud = *aud;
  out.exp = *exp;
  out.iat = *iat;
  out.email = text("email").value_or("");
  if (*exp <= nowS) return Result::Expired;
  return Result::Ok;
}

}  // namespace corvane::backend
