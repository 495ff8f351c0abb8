#include "core/settings.h"

#include <QTimeZone>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/clock.h"
#include "core/log.h"

#ifndef CORVANE_DEFAULT_DATA
#define CORVANE_DEFAULT_DATA "var/data"
#endif

namespace corvane::backend {

const std::vector<SettingKey>& coreSettingKeys() {
  static const std::vector<SettingKey> keys = {
      {"config", "settings file (JSON)"},
      {"host", "address to listen on (default 127.0.0.1)"},
      {"port", "port to listen on (default 54321; 0 picks a free one)"},
      {"data", "data folder: database, outbox, generated secrets (default <repo>/var/data)"},
      {"database_url",
       "postgresql://user:password@host:port/db: PostgreSQL instead of SQLite in the data folder",
       true},
      {"public_url", "base URL the server is reached at (default http://<host>:<port>)"},
      {"publishable_key", "the publishable key clients send as apikey (generated when unset)"},
      {"jwt_secret", "secret that signs access tokens (generated when unset)", true},
      {"confirm_email", "true: sign-up needs an e-mailed code; false: sign-up signs in"},
      {"code_ttl", "seconds an e-mailed code stays valid (default 600)"},
      {"token_ttl", "seconds an access token stays valid (default 3600)"},
      {"refresh_reuse_interval",
       "seconds a rotated refresh token may still be reused (default 10)"},
      {"smtp_url", "smtp://host:port or smtps://host:port; unset writes e-mails to DATA/outbox"},
      {"smtp_user", "SMTP user name"},
      {"smtp_password", "SMTP password", true},
      {"smtp_from", "sender address of e-mails"},
      {"smtp_allow_plain",
       "true: send over smtp:// without TLS (a loopback test relay only; default false)"},
      {"email_min_gap", "seconds between two e-mails to one address (default 60)"},
      {"email_per_hour", "e-mails per address and hour (default 5)"},
      {"sign_in_limit", "sign-in attempts per client address and window (default 30)"},
      {"verify_limit", "code checks per client address and window (default 30)"},
      {"sign_in_account_limit", "sign-in attempts per account and window (default 10)"},
      {"verify_account_limit", "code checks per account and window (default 10)"},
      {"trusted_proxies",
       "comma-separated proxy addresses whose X-Forwarded-For names the client (default none)"},
      {"limit_window", "window of the attempt limits in seconds (default 300)"},
      {"max_body_bytes", "largest accepted request body (default 1048576)"},
      {"threads", "worker threads (default 8)"},
      {"keep_alive_s",
       "seconds an idle keep-alive connection is kept open; it holds a worker thread meanwhile"
       " (default 5)"},
      {"time_zone", "time zone in which days are counted (default Europe/London)"},
      {"argon2_memory_kib", "Argon2id memory cost in KiB (default 19456)"},
      {"argon2_iterations", "Argon2id time cost (default 2)"},
      {"log_level", "debug, info, warn, error or off (default info)"},
  };
  return keys;
}

std::string Settings::get(const std::string& key, const std::string& fallback) const {
  const auto it = raw.find(key);
  return it == raw.end() ? fallback : it->second;
}

std::int64_t Settings::getInt(const std::string& key, std::int64_t fallback) const {
  const auto it = raw.find(key);
  if (it == raw.end() || it->second.empty()) return fallback;
  std::size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(it->second, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != it->second.size())
    throw SettingsError("setting " + key + " must be a whole number, not \"" + it->second + "\"");
  return v;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
  const auto it = raw.find(key);
  if (it == raw.end() || it->second.empty()) return fallback;
  std::string v = it->second;
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
  if (v == "false" || v == "0" || v == "no" || v == "off") return false;
  throw SettingsError("setting " + key + " must be true or false, not \"" + it->second + "\"");
}

Settings Settings::defaults() {
  Settings s;
  s.dataDir = CORVANE_DEFAULT_DATA;
  s.clock = std::make_shared<SystemClock>();
  return s;
}

namespace {

void flatten(const nlohmann::json& j, const std::string& prefix,
             std::map<std::string, std::string>& out) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "_" + it.key();
    const auto& v = it.value();
    if (v.is_object())
      flatten(v, key, out);
    else if (v.is_string())
      out[key] = v.get<std::string>();
    else if (v.is_null())
      continue;
    else
      out[key] = v.dump();
  }
}

bool isKnown(const std::vector<SettingKey>& known, const std::string& key) {
  return std::any_of(known.begin(), known.end(),
                     [&](const SettingKey& k) { return k.name == key; });
}

std::string envName(const std::string& key) {
  std::string out = "CORVANE_";
  for (char c : key) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

Settings Settings::load(const std::vector<std::string>& args, const std::vector<SettingKey>& known,
                        const std::function<const char*(const char*)>& getenv) {
  // Flags first, so that --config can name the file; they are applied last.
  std::map<std::string, std::string> flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (a.rfind("--", 0) != 0) throw SettingsError("unexpected argument \"" + a + "\"");
    a = a.substr(2);
    std::string value;
    bool hasValue = false;
    if (const auto eq = a.find('='); eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    std::replace(a.begin(), a.end(), '-', '_');
    if (!isKnown(known, a)) {
      // A bare boolean switch such as --no-confirm-email.
      if (!hasValue && a.rfind("no_", 0) == 0 && isKnown(known, a.substr(3))) {
        flags[a.substr(3)] = "false";
        continue;
      }
      throw SettingsError("unknown option --" + args[i].substr(2));
    }
    if (!hasValue) {
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        value = args[++i];
      else
        value = "true";
    }
    flags[a] = value;
  }

  std::map<std::string, std::string> raw;
  std::string configFile;
  if (const char* e = getenv("CORVANE_CONFIG"); e && *e) configFile = e;
  if (flags.count("config")) configFile = flags["config"];
  if (!configFile.empty()) {
    std::ifstream in(configFile);
    if (!in) throw SettingsError("cannot read settings file " + configFile);
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
      // Only where: the parser's own message quotes the text it read, which may be a password.
      throw SettingsError("settings file " + configFile + " is not valid JSON (at byte " +
                          std::to_string(e.byte) + ")");
    } catch (const std::exception&) {
      throw SettingsError("settings file " + configFile + " is not valid JSON");
    }
    if (!j.is_object())
      throw SettingsError("settings file " + configFile + " must hold a JSON object");
    flatten(j, "", raw);
    for (const auto& [k, v] : raw)
      if (!isKnown(known, k)) throw SettingsError("unknown setting \"" + k + "\" in " + configFile);
  }
  for (const auto& k : known) {
    if (const char* e = getenv(envName(k.name).c_str()); e && *e) raw[k.name] = e;
  }
  for (const auto& [k, v] : flags) raw[k] = v;

  Settings s = defaults();
  s.raw = std::move(raw);
  s.applyRaw();
  return s;
}

void Settings::applyRaw() {
  auto str = [&](const char* key, std::string& field) {
    if (auto it = raw.find(key); it != raw.end()) field = it->second;
  };
  auto num = [&](const char* key, auto& field, std::int64_t min, std::int64_t max) {
    const std::int64_t v = getInt(key, static_cast<std::int64_t>(field));
    if (v < min || v > max)
      throw SettingsError(std::string("setting ") + key + " is out of range (" +
                          std::to_string(min) + "…" + std::to_string(max) + ")");
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
  };
  str("host", host);
  num("port", port, 0, 65535);
  if (auto it = raw.find("data"); it != raw.end() && !it->second.empty()) dataDir = it->second;
  str("database_url", databaseUrl);
  str("public_url", publicUrl);
  str("publishable_key", publishableKey);
  str("jwt_secret", jwtSecret);
  confirmEmail = getBool("confirm_email", confirmEmail);
  num("code_ttl", codeTtlS, 30, 86400);
  num("token_ttl", tokenTtlS, 30, 86400 * 7);
  num("refresh_reuse_interval", refreshReuseIntervalS, 0, 3600);
  str("smtp_url", smtpUrl);
  str("smtp_user", smtpUser);
  str("smtp_password", smtpPassword);
  str("smtp_from", smtpFrom);
  num("email_min_gap", emailMinGapS, 0, 86400);
  num("email_per_hour", emailPerHour, 1, 1000000);
  num("sign_in_limit", signInLimit, 1, 100000000);
  num("verify_limit", verifyLimit, 1, 100000000);
  num("limit_window", limitWindowS, 1, 86400);
  // Read where they are used; checked here so that a bad value stops the start.
  (void)getBool("smtp_allow_plain", false);
  for (const char* key : {"sign_in_account_limit", "verify_account_limit"})
    if (getInt(key, 10) < 1)
      throw SettingsError(std::string("setting ") + key + " must be at least 1");
  // The data tables' write quotas, read at every note and report.
  for (const char* key : {"note_max_chars", "notes_per_user", "reports_per_day"})
    (void)getInt(key, 0);
  num("max_body_bytes", maxBodyBytes, 1024, 64 << 20);
  num("threads", threads, 1, 256);
  num("keep_alive_s", keepAliveS, 1, 300);
  str("time_zone", timeZone);
  // A zone the system does not know would count every day in UTC without a word.
  if (raw.count("time_zone") && !QTimeZone(QByteArray::fromStdString(timeZone)).isValid())
    throw SettingsError("setting time_zone: unknown time zone \"" + timeZone +
                        "\" (an IANA name such as Europe/London)");
  num("argon2_memory_kib", argon2MemoryKib, 8, 4 << 20);
  num("argon2_iterations", argon2Iterations, 1, 100);
  str("log_level", logLevel);
  if (!log::isLevelName(logLevel))
    throw SettingsError("setting log_level must be debug, info, warn, error or off, not \"" +
                        logLevel + "\"");
  if (!jwtSecret.empty() && jwtSecret.size() < 32)
    throw SettingsError("setting jwt_secret must be at least 32 characters long");
}

std::string usageText(const std::vector<SettingKey>& known) {
  std::ostringstream out;
  out << "usage: corvane-server [--<setting> VALUE]...\n"
         "       corvane-server import <folder> [--<setting> VALUE]...\n\n"
         "Settings come from the file given by --config (or CORVANE_CONFIG), then the\n"
         "environment (CORVANE_<SETTING>), then these flags:\n";
  for (const auto& k : known) {
    std::string flag = k.name;
    std::replace(flag.begin(), flag.end(), '_', '-');
    out << "  --" << flag;
    for (std::size_t i = flag.size(); i < 24; ++i) out << ' ';
    out << k.help << "\n";
  }
  return out.str();
}

}  // namespace corvane::backend
