#pragma once
// `_guard`: the one wrapper every auth action of the account pages runs through. It keeps the
// page's busy flag up while the action runs and turns a failure into one transient message.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

namespace accounts {

using BusySetter = std::function<void(bool)>;
using AuthAction = std::function<QCoro::Task<void>()>;

// The message shown for a failed auth action: the auth service's own text for an auth error,
// the fixed connection message for anything else.
QString guardMessage(std::exception_ptr failure);

// Runs `action` with `setBusy(true)` before and `setBusy(false)` after. Returns whether the
// action completed. On failure the message goes to the toast queue. Once `page` is gone
// (closed while the action ran) neither the flag nor the queue is touched.
//
// Callers pass named std::function objects, never lambdas converted in the co_await expression
// itself: GCC 12 destroys such converted temporaries while the coroutine still owns a copy of
// them, which frees whatever the lambda captured (found by AddressSanitizer in the page flows).
QCoro::Task<bool> guard(QObject* page, BusySetter setBusy, AuthAction action);

}  // namespace accounts
