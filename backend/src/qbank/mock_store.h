#pragma once
// A mock paper as stored: its questions as they were when it started (so a re-import while it
// runs changes nothing about it), the answers saved while it runs, and its one marking.
#include <QString>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "qbank/config.h"
#include "qbank/questions.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

// How long after its end a paper still takes saves and its own submission: the network's delay.
constexpr std::int64_t kMockGraceMs = 30000;

// The whole question, answer included, as kept with the paper.
nlohmann::json snapshotOf(const QuestionRow& q);
std::optional<QuestionRow> questionFromSnapshot(const nlohmann::json& j);

struct MockRow {
  QString id;
  QString userId;
  QString formatCode;
  QString name;
  std::vector<QString> ids;  // paper order
  std::int64_t startedAt = 0;
  std::int64_t endsAt = 0;
  bool finished = false;
  bool abandoned = false;
  nlohmann::json storedAnswers;  // the marking's answer list, once marked
  int score = 0, total = 0, unanswered = 0;

  // Still taking saves and a submission of its own at `nowMs`.
  bool takesAnswersAt(std::int64_t nowMs) const {
    return !finished && !abandoned && nowMs <= endsAt + kMockGraceMs;
  }
};

// The caller's own paper; none for an unknown id or another user's.
std::optional<MockRow> loadMock(Db& db, const QString& mockId, const QString& userId);
// A paper's question ids from its stored `questions` column (a JSON array of texts).
std::vector<QString> idsOf(const QVariant& text);
// The paper's questions in paper order: the snapshot taken at the start; for a paper started
// before snapshots were kept, the bank's current rows (a withdrawn question is then missing).
std::vector<std::optional<QuestionRow>> paperQuestions(Db& db, const QString& mockId,
                                                       const std::vector<QString>& ids);
// Saved answers: question id → chosen option.
std::map<QString, int> savedAnswers(Db& db, const QString& mockId);

// Marks a paper once: claims it, records the answers (mode "mock", at `atMs`) and stores the
// result. `chosen` and `ms` hold one entry per question in paper order (−1 blank; ms none when
// unknown). None when the paper was already marked or left. Call inside a write transaction.
std::optional<nlohmann::json> markMock(Db& db, const QbankConfig& cfg, const MockRow& paper,
                                       const std::vector<int>& chosen,
                                       const std::vector<std::optional<std::int64_t>>& ms,
                                       std::int64_t atMs);
// Marks the paper from its saved answers, as of its end time.
std::optional<nlohmann::json> markFromSaved(Db& db, const QbankConfig& cfg, const MockRow& paper);
// The reply of a marked paper: score, total, unanswered and every question's answer pack.
nlohmann::json resultOf(Db& db, const MockRow& paper, int score, int total, int unanswered,
                        const nlohmann::json& answers);

}  // namespace corvane::backend::qbank
