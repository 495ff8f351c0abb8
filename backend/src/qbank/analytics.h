#pragma once
// The analytics object of one user, computed from their own answers and papers.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "qbank/config.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

constexpr int kDailyDays = 30;
constexpr int kWeeklyWeeks = 12;
constexpr int kMocksListed = 100;

nlohmann::json computeAnalytics(Db& db, const QbankConfig& cfg, const QString& userId,
                                std::int64_t nowMs);

}  // namespace corvane::backend::qbank
