#pragma once
// What the log may show of personal data.
#include <string>

namespace corvane::backend::log {

// An e-mail address as the log may show it: "a***@e***.com" for "alice@example.com".
std::string maskEmail(const std::string& address);

}  // namespace corvane::backend::log
