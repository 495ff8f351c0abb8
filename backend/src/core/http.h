#pragma once
// Replies and the error shapes of the three APIs (gateway, auth, tables, functions).
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace corvane::backend {

using json = nlohmann::json;

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply json(int status, const nlohmann::json& body);
  static Reply empty(int status);  // no body (204, or 201/200 with return=minimal)
  Reply& header(std::string name, std::string value);
};

// {"message": …} as the gateway answers (missing key, unknown route, size limit).
Reply gatewayError(int status, const std::string& message);
// The auth service's shape: {"code","message"} plus X-Supabase-Api-Version and x-sb-error-code.
Reply authError(int status, const std::string& code, const std::string& message);
// The table interface's shape: {"code","message","details","hint"}.
Reply restError(int status, const std::string& code, const std::string& message,
                const nlohmann::json& details = nullptr, const nlohmann::json& hint = nullptr);
// A function's error: {"error": code}.
Reply functionError(int status, const std::string& code);

// Arrays and objects nested deeper than this are refused: writing such a value out again (an
// error message that quotes it, a column stored as text) recurses once per level and would run
// a worker thread out of stack. No request of this protocol comes near it.
inline constexpr int kMaxBodyDepth = 64;

// Parses a request body. Empty text is an empty object only when allowEmpty.
// Returns a discarded value (json::value_t::discarded) when the text is not JSON or is nested
// deeper than kMaxBodyDepth.
nlohmann::json parseBody(const std::string& body, bool allowEmpty);

}  // namespace corvane::backend
