#pragma once
// Recording one answer: the answer itself (kept forever), the user's per-question and per-mode
// summaries, the day's counts and, for questions in the revision schedule, the next due date.
// Call inside a write transaction.
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string>

#include "qbank/schedule.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

constexpr std::int64_t kMaxAnswerMs = 3600000;
// A time sent by the client, clamped to 0 … kMaxAnswerMs while still a double: a huge value does
// not fit an integer.
inline std::int64_t clampAnswerMs(double ms) {
  if (!(ms > 0)) return 0;
  return ms >= double(kMaxAnswerMs) ? kMaxAnswerMs : std::int64_t(ms);
}

struct AnswerInput {
  QString userId;
  QString questionId;
  int chosen = 0;
  bool correct = false;
  std::optional<std::int64_t> ms;  // clamped to 0 … kMaxAnswerMs by the caller
  std::string mode;                // "practice", "review" or "mock"
  std::optional<QString> practiceSession;
  std::optional<QString> mockId;
};

// The same user, question, option, mode and practice session (or none) answered after `sinceMs`:
// a request sent again. Gives that answer's result (right or wrong), or none. Without a practice
// session the window is kSameAnswerMs; a practice set asks each of its questions once, so within
// one the window is the set's life (a request sent again after the app's own time-out, which is
// longer than any short window, is still the same answer).
constexpr std::int64_t kSameAnswerMs = 10000;
std::optional<bool> recentSameAnswer(Db& db, const AnswerInput& a, std::int64_t sinceMs);

void recordAnswer(Db& db, const AnswerInput& a, std::int64_t nowMs, const QTimeZone& zone,
                  const ScheduleRule& rule);

}  // namespace corvane::backend::qbank
