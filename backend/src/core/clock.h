#pragma once
// Time source of the server. Everything that expires (codes, tokens, limits, schedules) reads the
// clock through here so that tests can move time instead of sleeping.
#include <atomic>
#include <cstdint>

namespace corvane::backend {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch.
  virtual std::int64_t nowMs() const = 0;
  std::int64_t nowS() const { return nowMs() / 1000; }
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowMs() const override;
};

// A clock that only moves when told to. Thread-safe.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startMs);
  std::int64_t nowMs() const override { return _ms.load(); }
  void set(std::int64_t ms) { _ms.store(ms); }
  void advanceMs(std::int64_t ms) { _ms.fetch_add(ms); }
  void advanceS(std::int64_t s) { _ms.fetch_add(s * 1000); }

 private:
  std::atomic<std::int64_t> _ms;
};

}  // namespace corvane::backend
