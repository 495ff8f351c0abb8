#pragma once
// Conversions between Unix times and the RFC 3339 texts used on the wire.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::backend {

// "2026-12-15T10:00:00.123Z" (UTC, always with milliseconds).
std::string rfc3339(std::int64_t unixMs);
// Parses an RFC 3339 / ISO 8601 date-time with an offset or "Z" (a time without one is UTC).
std::optional<std::int64_t> parseRfc3339(const std::string& text);
// True for a real calendar date written "YYYY-MM-DD".
bool isCalendarDate(const std::string& text);

}  // namespace corvane::backend
