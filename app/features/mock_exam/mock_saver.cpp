/*
 * Sends a running paper's chosen options to the bank one request at a time. changed() records the
 * latest option for each question in pending_ and flushes at once unless a retry is waiting.
 * flush() moves pending_ into inFlight_ and awaits saveMock; on a passing failure it merges the
 * failed entries back under any newer ones and schedules a retry after a doubling pause. begin()
 * must come first for changes to count, and stop() drops whatever is unsent.
 */
#include "features/mock_exam/mock_saver.h"

#include <QLoggingCategory>
#include <algorithm>

#include "data/bank.h"
#include "data/bank_exception.h"

Q_LOGGING_CATEGORY(lcMockSaver, "corvane.mock.save")

MockSaver::MockSaver(QObject* parent) : QObject(parent) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, [this] { flush(); });
}

int MockSaver::retryDelayMs(int failures) {
  if (failures <= 0) return 0;
  // Example: 1 failure gives 1000 ms and 3 give 4000 ms; from 6 failures on, the shift caps at 5,
  // giving 32000 ms, which is cut to 30000.
  return std::min(30'000, 1000 << std::min(failures - 1, 5));
}

void MockSaver::begin(RemoteBank* bank, const QString& mockId) {
  bank_ = bank;
  mockId_ = mockId;
  stopped_ = false;
}

void MockSaver::changed(const QString& questionId, int option) {
  if (!active()) return;
  pending_.insert(questionId, option);
  if (!retry_.isActive()) flush();
}

void MockSaver::stop() {
  stopped_ = true;
  retry_.stop();
  pending_.clear();
}

void MockSaver::schedule() { retry_.start(int(retryDelayMs(failures_) * delayScale_)); }

QCoro::Task<void> MockSaver::flush() {
  // sending_ stops a second request from starting while one is awaited; changes made meanwhile
  // wait in pending_ for the follow-up flush.
  if (sending_ || !active() || pending_.isEmpty()) co_return;
  sending_ = true;
  inFlight_ = std::exchange(pending_, {});
  QPointer<MockSaver> self(this);
  bool saved = false, giveUp = false;
  try {
    co_await bank_->saveMock(mockId_, inFlight_);
    saved = true;
  } catch (const BankException& e) {
    // The service refuses for good once the paper is over or the request is wrong; anything
    // else (a limit, a fault on its side) may pass.
    giveUp = e.code() == QLatin1String("closed") || e.code() == QLatin1String("bad_request");
    qCWarning(lcMockSaver) << "saving answers failed:" << e.code();
  } catch (const std::exception& e) {
    qCWarning(lcMockSaver) << "saving answers failed:" << e.what();
  }
  // The saver may have been destroyed during the await, so no member is touched after that.
  if (!self) co_return;
  sending_ = false;
  if (saved) {
    failures_ = 0;
  } else if (giveUp) {
    stop();
  } else {
    // Choices made meanwhile are newer than the ones that failed.
    for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it)
      if (!pending_.contains(it.key())) pending_.insert(it.key(), it.value());
    ++failures_;
  }
  inFlight_.clear();
  emit attempted(saved);
  if (!active() || pending_.isEmpty()) co_return;
  if (failures_ > 0)
    schedule();
  else
    flush();
}
