#pragma once
// The question bank's settings, read from the server's settings (file < environment < flags).
#include <QTimeZone>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "qbank/schedule.h"

namespace corvane::backend {
class Server;
}

namespace corvane::backend::qbank {

struct QbankConfig {
  int sessionTtlS = 12 * 3600;       // a service session's key lives this long
  int hourlyLimit = 300;             // questions served per user per clock hour
  int dailyLimit = 1500;             // … and per calendar day
  int maxSet = 100;                  // the largest practice set, whatever "limit" asks for
  std::filesystem::path contentDir;  // the bank loaded on first start
  std::filesystem::path imagesDir;   // <data>/question-images: what the image route serves
  std::string publicUrl;             // where clients reach this server (image addresses)
  QTimeZone zone;                    // the calendar that days, streaks and due dates follow
  ScheduleRule rule;
  std::optional<nlohmann::json> mockFormats;  // overrides the bank's formats when set

  static QbankConfig from(const Settings& settings, const std::string& publicUrl);
  static QbankConfig from(const Server& server);
};

std::vector<SettingKey> qbankSettingKeys();

}  // namespace corvane::backend::qbank
