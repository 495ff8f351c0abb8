#include "core/http.h"

namespace corvane::backend {

Reply Reply::json(int status, const nlohmann::json& body) {
  Reply r;
  r.status = status;
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Reply Reply::empty(int status) {
  Reply r;
  r.status = status;
  r.contentType.clear();
  return r;
}

Reply& Reply::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Reply gatewayError(int status, const std::string& message) {
  return Reply::json(status, {{"message", message}});
}

Reply authError(int status, const std::string& code, const std::string& message) {
  Reply r = Reply::json(status, {{"code", code}, {"message", message}});
  r.header("X-Supabase-Api-Version", "2024-01-01");
  r.header("x-sb-error-code", code);
  return r;
}

Reply restError(int status, const std::string& code, const std::string& message,
                const nlohmann::json& details, const nlohmann::json& hint) {
  return Reply::json(status,
                     {{"code", code}, {"message", message}, {"details", details}, {"hint", hint}});
}

Reply functionError(int status, const std::string& code) {
  return Reply::json(status, {{"error", code}});
}

namespace {

// Whether the text opens more than `limit` arrays or objects inside one another (brackets inside
// strings do not count). One pass over the bytes, before anything is built.
bool nestedDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      if (ch == '\\')
        ++i;  // the escaped character is part of the string
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > limit) return true;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

nlohmann::json parseBody(const std::string& body, bool allowEmpty) {
  if (body.find_first_not_of(" \t\r\n") == std::string::npos)
    return allowEmpty ? nlohmann::json::object()
                      : nlohmann::json(nlohmann::json::value_t::discarded);
  if (nestedDeeperThan(body, kMaxBodyDepth))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(body, nullptr, false);
}

}  // namespace corvane::backend
