/*
 * Reads the system wall clock in epoch milliseconds for SystemClock, and seeds ManualClock's
 * atomic counter with its starting value.
 */
#include "core/clock.h"

#include <chrono>

namespace corvane::backend {

std::int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(std::int64_t startMs) : _ms(startMs) {}

}  // namespace corvane::backend
