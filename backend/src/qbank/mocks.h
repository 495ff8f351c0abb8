#pragma once
// Mock papers: drawn across the topics in proportion to the bank, timed, marked once.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "qbank/config.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

// The formats offered: the setting's when given, else those of the loaded bank.
nlohmann::json mockFormats(Db& db, const QbankConfig& cfg);

// How many questions each category gives to a paper of n questions: in proportion to the
// category's share of the bank, rounded by largest remainder so the counts add up to n.
// counts: (category id, questions in it), in a stable order.
std::vector<std::pair<QString, int>> apportion(const std::vector<std::pair<QString, int>>& counts,
                                               int n);

// The user's unmarked papers as an answer sees them: whether the question is on one that still
// takes answers (neither marked nor left, and not past its end: its answer packs wait for the
// marking), and whether one has run out without being marked yet (its saved answers are older
// than any answer given now, so it is marked first).
struct PaperHold {
  bool onRunningPaper = false;
  bool expiredUnmarked = false;
};
PaperHold paperHold(Db& db, const QString& userId, const QString& questionId, std::int64_t nowMs);
// The questions of all such papers: practice and search leave them out (their answers would be
// refused, and the set could not be finished).
std::vector<QString> openMockQuestions(Db& db, const QString& userId, std::int64_t nowMs);

// {"id", "ends_at", "questions"}; throws QbankError (bad_request, empty, rate_limited).
nlohmann::json startMock(Db& db, const QbankConfig& cfg, const QString& userId,
                         const nlohmann::json& body, std::int64_t nowMs);
// {"score", "total", "unanswered", "results"}; the paper is marked once, later calls repeat
// the first result. A submission later than the end plus the grace is marked from the saved
// answers instead of its own. Throws QbankError bad_request for another user's or an unknown
// paper, closed for a paper that was left.
nlohmann::json finishMock(Db& db, const QbankConfig& cfg, const QString& userId,
                          const nlohmann::json& body, std::int64_t nowMs);

// {"mock", "answers": {question id: option}} → {"saved": n}: keeps the changed answers of a
// running paper. Throws bad_request for a question not in the paper or an option out of range,
// closed once the paper was marked, left or is over.
nlohmann::json saveMock(Db& db, const QString& userId, const nlohmann::json& body,
                        std::int64_t nowMs);
// {"paper": null | {"id", "format", "name", "minutes", "ends_at", "questions", "answered"}}: the
// user's newest paper whose time is not over. Marks the user's expired papers first.
nlohmann::json openMock(Db& db, const QbankConfig& cfg, const QString& userId, std::int64_t nowMs);
// {"mock"} → {"id", "ends_at", "questions", "answers": {question id: option}}: the running
// paper again, with the same end time. Throws closed when its time is over.
nlohmann::json resumeMock(Db& db, const QbankConfig& cfg, const QString& userId,
                          const nlohmann::json& body, std::int64_t nowMs);
// {"mock"} → {"abandoned": bool}: the paper was left on purpose; it is never resumed or marked.
// A marked paper stays marked ("abandoned": false).
nlohmann::json abandonMock(Db& db, const QString& userId, const nlohmann::json& body,
                           std::int64_t nowMs);
// Marks the user's papers whose end (plus the grace) has passed without a submission, from
// their saved answers. Returns how many were marked.
int markExpiredMocks(Db& db, const QbankConfig& cfg, const QString& userId, std::int64_t nowMs);

}  // namespace corvane::backend::qbank
