#pragma once
// A refusal of a qbank action: an HTTP status and the short code the app shows a message for.
#include <stdexcept>
#include <string>

namespace corvane::backend::qbank {

struct QbankError : std::runtime_error {
  QbankError(int status, std::string code)
      : std::runtime_error(code), status(status), code(std::move(code)) {}
  int status;
  std::string code;
};

inline QbankError badRequest() { return {400, "bad_request"}; }
inline QbankError notAuthenticated() { return {401, "not_authenticated"}; }
inline QbankError sessionRequired() { return {412, "session_required"}; }
inline QbankError rateLimited() { return {429, "rate_limited"}; }
inline QbankError emptyPaper() { return {422, "empty"}; }
// A mock paper that no longer takes answers: marked, left, or past its end.
inline QbankError paperClosed() { return {409, "closed"}; }

}  // namespace corvane::backend::qbank
