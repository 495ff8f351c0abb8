#pragma once

// Runs a task to completion in a nested event loop and returns its result or rethrows its
// failure. (QCoro's own waitFor never returns when the task throws.) For start-up, tools and
// tests only: the app's own flow never blocks.

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <exception>
#include <optional>

namespace sync_wait_detail {

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& failure,
                        bool& done, QEventLoop& loop) {
  try {
    result.emplace(co_await task);
  } catch (...) {
    failure = std::current_exception();
  }
  done = true;
  loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void>& task, std::exception_ptr& failure, bool& done,
                                   QEventLoop& loop) {
  try {
    co_await task;
  } catch (...) {
    failure = std::current_exception();
  }
  done = true;
  loop.quit();
}

}  // namespace sync_wait_detail

template <typename T>
T syncWait(QCoro::Task<T>&& task) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr failure;
  bool done = false;
  auto driver = sync_wait_detail::drive(task, result, failure, done, loop);
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

inline void syncWait(QCoro::Task<void>&& task) {
  QEventLoop loop;
  std::exception_ptr failure;
  bool done = false;
  auto driver = sync_wait_detail::driveVoid(task, failure, done, loop);
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
}
