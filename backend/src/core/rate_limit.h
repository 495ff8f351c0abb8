#pragma once
// Attempt and e-mail limits, counted in the database so that several server processes share them.
// Call inside a write transaction.
#include <cstdint>
#include <string>

namespace corvane::backend {

class Db;

// Records one event for (bucket, key) unless `limit` events already happened within the last
// windowS seconds; returns whether the event was allowed.
bool rateHit(Db& db, const std::string& bucket, const std::string& key, int limit, int windowS,
             std::int64_t nowMs);

// E-mails to one address: at most one per minGapS and perHour per hour. Returns 0 and records the
// send when allowed, else the seconds to wait (at least 1).
int emailHit(Db& db, const std::string& address, int minGapS, int perHour, std::int64_t nowMs);

}  // namespace corvane::backend
