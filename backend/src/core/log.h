#pragma once
// Minimal thread-safe log to stderr. Never pass a password, code or token to it.
#include <functional>
#include <string>

namespace corvane::backend::log {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

void setLevel(Level level);
Level level();
// "debug", "info", "warn", "error", "off"; unknown names keep the current level and return false.
bool setLevel(const std::string& name);
// Whether setLevel takes the name.
bool isLevelName(const std::string& name);

void write(Level level, const std::string& text);
// Sends every line that passes the level to `sink` instead of stderr (tests read the log this
// way); an empty function restores stderr.
void setSink(std::function<void(Level, const std::string&)> sink);
inline void debug(const std::string& t) { write(Level::Debug, t); }
inline void info(const std::string& t) { write(Level::Info, t); }
inline void warn(const std::string& t) { write(Level::Warn, t); }
inline void error(const std::string& t) { write(Level::Error, t); }

}  // namespace corvane::backend::log
