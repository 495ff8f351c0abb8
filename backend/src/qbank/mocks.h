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

// {"id", "ends_at", "questions"}; throws QbankError (bad_request, empty, rate_limited).
nlohmann::json startMock(Db& db, const QbankConfig& cfg, const QString& userId,
                         const nlohmann::json& body, std::int64_t nowMs);
// {"score", "total", "unanswered", "results"}; the paper is marked once, later calls repeat
// the first result. Throws QbankError bad_request for another user's or an unknown paper.
nlohmann::json finishMock(Db& db, const QbankConfig& cfg, const QString& userId,
                          const nlohmann::json& body, std::int64_t nowMs);

}  // namespace corvane::backend::qbank
