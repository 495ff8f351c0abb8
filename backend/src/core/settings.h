#pragma once
// Server settings. Sources, later ones winning: the settings file (--config, or CORVANE_CONFIG),
// environment variables (CORVANE_<KEY>), command-line flags (--<key with dashes> VALUE).
// Every key is flat snake_case; in the file a nested object flattens with "_" ({"smtp": {"url"}}
// is smtp_url).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::backend {

class Clock;

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SettingKey {
  std::string name;     // snake_case
  std::string help;     // one line for --help
  bool secret = false;  // never printed
};

// All keys every area knows; areas add theirs in modules.cpp.
const std::vector<SettingKey>& coreSettingKeys();

struct Settings {
  std::string host = "127.0.0.1";
  int port = 54321;
  std::filesystem::path dataDir;  // default <repository>/var/data
  std::string databaseUrl;        // PostgreSQL when set; else SQLite in dataDir
  std::string publicUrl;          // default http://<host>:<port>
  std::string publishableKey;     // generated into the data folder when unset
  std::string jwtSecret;          // generated into the data folder when unset
  bool confirmEmail = true;
  int codeTtlS = 600;
  int tokenTtlS = 3600;
  int refreshReuseIntervalS = 10;
  // E-mail: SMTP when smtpUrl is set (smtp://host:port or smtps://…), else the outbox folder.
  std::string smtpUrl;
  std::string smtpUser;
  std::string smtpPassword;
  std::string smtpFrom = "CORVANE <no-reply@corvane.local>";
  // Limits.
  int emailMinGapS = 60;
  int emailPerHour = 5;
  int signInLimit = 30;  // sign-in attempts per client address and window
  int verifyLimit = 30;  // code checks per client address and window
  int limitWindowS = 300;
  std::size_t maxBodyBytes = 1 << 20;
  int threads = 8;
  // A keep-alive connection holds its worker thread while idle: a short wait keeps a few idle
  // clients from holding up everyone else.
  int keepAliveS = 5;
  std::string timeZone = "Europe/London";
  // Argon2id cost (OWASP's minimum by default).
  std::uint32_t argon2MemoryKib = 19456;
  std::uint32_t argon2Iterations = 2;
  std::string logLevel = "info";

  // Every value as given, by key, for settings that other areas read themselves.
  std::map<std::string, std::string> raw;
  // Where time comes from (the system clock unless a test injects one).
  std::shared_ptr<Clock> clock;

  std::string get(const std::string& key, const std::string& fallback = {}) const;
  std::int64_t getInt(const std::string& key, std::int64_t fallback) const;  // throws SettingsError
  bool getBool(const std::string& key, bool fallback) const;                 // throws SettingsError

  // Defaults only (data folder = the repository's var/data).
  static Settings defaults();
  // Reads the file named by --config / CORVANE_CONFIG, then the environment, then the flags.
  // Keys are checked against `known`. Throws SettingsError with a readable message.
  static Settings load(const std::vector<std::string>& args, const std::vector<SettingKey>& known,
                       const std::function<const char*(const char*)>& getenv);
  // Fills the typed fields from `raw` (used by load, and by tests after editing raw).
  void applyRaw();
};

std::string usageText(const std::vector<SettingKey>& known);

}  // namespace corvane::backend
