#include "shell/router.h"

#include <QCoreApplication>
#include <QHash>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQmlEngine>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcRouter, "corvane.router")

namespace {

// Filled by the features' static registrations before main runs; read-only afterwards.
QHash<int, QUrl>& registry() {
  static QHash<int, QUrl> pages;
  return pages;
}

}  // namespace

Router::Registration::Registration(
    std::initializer_list<std::pair<Destination, const char*>> pages) {
  for (const auto& [destination, path] : pages) {
    registry().insert(destination,
                      QUrl(QStringLiteral("qrc:/qt/qml/Corvane/") + QLatin1String(path)));
  }
}

Router* Router::instance() {
  static Router* router = new Router;
  return router;
}

Router* Router::create(QQmlEngine*, QJSEngine* engine) {
  instance()->engine_ = engine;
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

QUrl Router::pageUrl(Destination destination) const { return registry().value(destination); }

void Router::registerPage(Destination destination, const QUrl& page) {
  if (page.isEmpty()) {
    registry().remove(destination);
  } else {
    registry().insert(destination, page);
  }
}

void PendingResult::resolve(const QVariant& value) {
  if (state_->value) return;
  state_->value = value;
  if (state_->waiter) {
    // Resumed from the event loop, never from inside the router's own bookkeeping.
    std::coroutine_handle<> waiter = std::exchange(state_->waiter, {});
    QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
  }
}

QCoro::Task<QVariant> Router::open(Destination destination, QVariantMap inputs) {
  PendingResult pending;
  ResultHandler resolve = [pending](const QVariant& result) mutable { pending.resolve(result); };
  push(destination, inputs, std::move(resolve));
  co_return co_await pending;
}

int Router::push(Destination destination, const QVariantMap& inputs, ResultHandler onResult) {
  const QUrl page = pageUrl(destination);
  if (page.isEmpty()) {
    qCWarning(lcRouter) << "no page registered for" << destination;
    if (onResult) onResult(QVariant());
    return 0;
  }
  Entry entry;
  entry.id = next_++;
  entry.destination = destination;
  entry.inputs = inputs;
  entry.onResult = std::move(onResult);
  stack_.append(std::move(entry));
  emit depthChanged();
  emit stackChange(Push, stack_.last().id, page, inputs, 1);
  return stack_.last().id;
}

int Router::push(Destination destination, const QVariantMap& inputs, const QJSValue& onResult) {
  return push(destination, inputs, jsHandler(onResult));
}

Router::ResultHandler Router::jsHandler(const QJSValue& onResult) {
  if (!onResult.isCallable()) return {};
  return [onResult, engine = engine_](const QVariant& result) {
    QJSValue callback = onResult;
    const QJSValue arg = engine ? engine->toScriptValue(result) : QJSValue();
    const QJSValue outcome = callback.call({arg});
    if (outcome.isError()) qCWarning(lcRouter) << "result handler failed:" << outcome.toString();
  };
}

int Router::replace(Destination destination, const QVariantMap& inputs, QObject* from) {
  if (from) {
    // The caller may have opened pages of its own while it waited (the terms from the
    // registration page): they close, and the new page takes the caller's place.
    qsizetype at = stack_.size() - 1;
    while (at >= 0 && stack_[at].page != from) --at;
    if (at < 0) return 0;
    if (const qsizetype above = stack_.size() - 1 - at; above > 0) {
      QList<Entry> closed = stack_.mid(at + 1);
      stack_.resize(at + 1);
      emit depthChanged();
      emit stackChange(Pop, 0, QUrl(), QVariantMap(), static_cast<int>(above));
      settle(std::move(closed), QVariant());
      if (stack_.size() != at + 1 || stack_.last().page != from) return 0;  // a handler moved on
    }
  }
  if (stack_.isEmpty()) return push(destination, inputs, ResultHandler());
  const QUrl page = pageUrl(destination);
  if (page.isEmpty()) {
    qCWarning(lcRouter) << "no page registered for" << destination;
    return 0;
  }
  Entry& top = stack_.last();
  top.id = next_++;
  top.destination = destination;
  top.inputs = inputs;
  top.page = nullptr;  // the caller's handler stays with the entry
  emit stackChange(Replace, top.id, page, inputs, 1);
  return top.id;
}

void Router::close(const QVariant& result) {
  if (stack_.isEmpty()) return;
  QList<Entry> closed{stack_.takeLast()};
  emit depthChanged();
  emit stackChange(Pop, 0, QUrl(), QVariantMap(), 1);
  settle(std::move(closed), result);
}

void Router::back() {
  if (stack_.isEmpty()) return;
  QObject* page = stack_.last().page;
  if (page && page->metaObject()->indexOfMethod("confirmBack()") >= 0) {
    QVariant allowed;
    QMetaObject::invokeMethod(page, "confirmBack", Q_RETURN_ARG(QVariant, allowed));
    if (allowed.isValid() && !allowed.toBool()) return;
  }
  close();
}

void Router::popToRoot() {
  if (stack_.isEmpty()) return;
  QList<Entry> closed = std::exchange(stack_, {});
  emit depthChanged();
  emit stackChange(PopToRoot, 0, QUrl(), QVariantMap(), static_cast<int>(closed.size()));
  settle(std::move(closed), QVariant());
}

// Callers hear of their pages' ends, top first; a handler may open new pages meanwhile.
void Router::settle(QList<Entry> closed, const QVariant& topResult) {
  for (qsizetype i = closed.size() - 1; i >= 0; --i) {
    QObject* page = closed[i].page;
    if (page && page->metaObject()->indexOfMethod("pageClosed()") >= 0)
      QMetaObject::invokeMethod(page, "pageClosed");
  }
  for (qsizetype i = closed.size() - 1; i >= 0; --i) {
    ResultHandler handler = std::move(closed[i].onResult);
    if (handler) handler(i == closed.size() - 1 ? topResult : QVariant());
  }
}

void Router::attach(int id, QObject* page) {
  for (Entry& entry : stack_) {
    if (entry.id == id) {
      entry.page = page;
      return;
    }
  }
}

void Router::failed(int id) {
  for (qsizetype i = 0; i < stack_.size(); ++i) {
    if (stack_[i].id != id) continue;
    qCWarning(lcRouter) << "could not open the page of" << stack_[i].destination;
    QList<Entry> closed{stack_.takeAt(i)};
    emit depthChanged();
    settle(std::move(closed), QVariant());
    return;
  }
}

bool Router::isOpen(const QObject* page) const {
  return page && std::any_of(stack_.cbegin(), stack_.cend(),
                             [page](const Entry& e) { return e.page == page; });
}

QList<Router::Destination> Router::destinations() const {
  QList<Destination> out;
  for (const Entry& e : stack_) out << e.destination;
  return out;
}

void Router::resetForTest() {
  stack_.clear();
  emit depthChanged();
}
