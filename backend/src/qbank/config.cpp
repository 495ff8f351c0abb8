/*
 * Builds the question bank's settings from the server's settings, starting from QbankConfig's own
 * defaults. Any value that is out of range or malformed throws SettingsError, so the server stops
 * instead of running with it. qbankSettingKeys supplies each key with its help text. The Server
 * overload is the one the function qbank and the image route call on every request.
 */
#include "qbank/config.h"

#include "core/server.h"
#include "qbank/bank.h"
#include "qbank/local_day.h"

namespace corvane::backend::qbank {

std::vector<SettingKey> qbankSettingKeys() {
  return {
      {"content_dir",
       "question bank loaded on first start (default <repo>/backend/content/sample)"},
      {"qbank_session_ttl_s", "lifetime of a question-bank session key in seconds (default 43200)"},
      {"qbank_hourly_limit", "questions served per user per hour (default 300)"},
      {"qbank_daily_limit", "questions served per user per day (default 1500)"},
      {"qbank_max_set", "largest practice set served at once (default 100)"},
      {"qbank_mock_formats", "mock paper formats as a JSON array, replacing the bank's own"},
      {"qbank_desired_retention",
       "predicted chance of recall at which a revised question falls due, 0.7 to 0.97 (default "
       "0.9)"},
  };
}

// Each integer setting falls back to the member's default in the struct when unset. For example,
// qbank_max_set=600 throws "qbank_max_set must be a whole number from 1 to 500".
QbankConfig QbankConfig::from(const Settings& s, const std::string& publicUrl) {
  QbankConfig c;
  // Out of range stops the start, naming the setting, rather than running with other figures
  // than the operator set.
  auto within = [&s](const char* key, int fallback, std::int64_t low, std::int64_t high) {
    const std::int64_t v = s.getInt(key, fallback);
    if (v < low || v > high)
      throw SettingsError(std::string(key) + " must be a whole number from " + std::to_string(low) +
                          " to " + std::to_string(high));
    return int(v);
  };
  constexpr std::int64_t kLarge = 1'000'000'000;
  c.sessionTtlS = within("qbank_session_ttl_s", c.sessionTtlS, 60, kLarge);
  // A limit of 0 is accepted; remainingAllowance then always returns 0, so practice sets and
  // searches are refused with rate_limited.
  c.hourlyLimit = within("qbank_hourly_limit", c.hourlyLimit, 0, kLarge);
  c.dailyLimit = within("qbank_daily_limit", c.dailyLimit, 0, kLarge);
  c.maxSet = within("qbank_max_set", c.maxSet, 1, 500);
  c.contentDir = s.get("content_dir", CORVANE_DEFAULT_CONTENT);
  c.imagesDir = s.dataDir / "question-images";
  c.publicUrl = publicUrl;
  while (!c.publicUrl.empty() && c.publicUrl.back() == '/') c.publicUrl.pop_back();
  // An unknown zone name falls back to UTC here rather than stopping the start.
  c.zone = zoneNamed(s.timeZone);
  const std::string retention = s.get("qbank_desired_retention");
  if (!retention.empty()) {
    std::size_t used = 0;
    double r = 0;
    try {
      // The whole text must be consumed: "0.9x" parses as 0.9 with used=3 of 4 and is refused. A
      // failed stod resets used to 0, so it fails the same check. The negated range test also
      // refuses NaN.
      r = std::stod(retention, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != retention.size() || !(r >= 0.7 && r <= 0.97))
      throw SettingsError("qbank_desired_retention must be a number from 0.7 to 0.97");
    c.rule.desiredRetention = r;
  }
  const std::string formats = s.get("qbank_mock_formats");
  if (!formats.empty()) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    auto j = nlohmann::json::parse(formats, nullptr, false);
    if (j.is_discarded() || !j.is_array())
      throw SettingsError("qbank_mock_formats must be a JSON array of formats");
    // Held to the bank's own rules: every session hands these to the app, which refuses a
    // format it cannot read, and papers are started from them.
    const QString problem = mockFormatsProblem(j);
    if (!problem.isEmpty()) throw SettingsError("qbank_mock_formats: " + problem.toStdString());
    c.mockFormats = j;
  }
  return c;
}

QbankConfig QbankConfig::from(const Server& server) {
  return from(server.settings(), server.publicUrl());
}

}  // namespace corvane::backend::qbank
