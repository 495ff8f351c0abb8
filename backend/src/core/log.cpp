#include "core/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/mask.h"

namespace corvane::backend::log {

namespace {
std::atomic<int> g_level{static_cast<int>(Level::Info)};
std::mutex g_mutex;
const char* names[] = {"debug", "info", "warn", "error", "off"};
std::function<void(Level, const std::string&)> g_sink;
}  // namespace

void setLevel(Level l) { g_level.store(static_cast<int>(l)); }
Level level() { return static_cast<Level>(g_level.load()); }

bool setLevel(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(Level::Off); ++i) {
    if (name == names[i]) {
      g_level.store(i);
      return true;
    }
  }
  return false;
}

bool isLevelName(const std::string& name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

void setSink(std::function<void(Level, const std::string&)> sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

void write(Level l, const std::string& text) {
  if (static_cast<int>(l) < g_level.load() || l == Level::Off) return;
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    g_sink(l, text);
    return;
  }
  std::fprintf(stderr, "%s.%03dZ %-5s %s\n", stamp, ms, names[static_cast<int>(l)], text.c_str());
  std::fflush(stderr);
}

std::string maskEmail(const std::string& address) {
  const auto at = address.rfind('@');
  if (at == std::string::npos)
    return address.empty() ? std::string() : address.substr(0, 1) + "***";
  const std::string local = address.substr(0, at);
  const std::string domain = address.substr(at + 1);
  const auto dot = domain.rfind('.');
  std::string out = (local.empty() ? std::string() : local.substr(0, 1)) + "***@";
  out += domain.empty() ? std::string() : domain.substr(0, 1) + "***";
  if (dot != std::string::npos && dot > 0) out += domain.substr(dot);
  return out;
}

}  // namespace corvane::backend::log
