#pragma once

#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The one page stack's requests. Pages ask for a page to be pushed (and are told its result when
// it closes) or for the page on top to close with a result; the window's StackView carries them
// out and reports back through `closed`.
class Nav : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Pages pushed and not yet closed.
  Q_PROPERTY(int openPages READ openPages NOTIFY openPagesChanged)

 public:
  using ResultHandler = std::function<void(const QVariant&)>;

  static Nav* instance();
  static Nav* create(QQmlEngine*, QJSEngine*);

  // Opens `page` (a QML file's URL or a Component) with the given initial properties on top of
  // the stack; `onResult` runs once with the page's result when it closes (undefined when it was
  // closed without one). Returns the request's id.
  Q_INVOKABLE int push(const QVariant& page, const QVariantMap& properties = {},
                       const QJSValue& onResult = {});
  // The same from C++.
  int push(const QVariant& page, const QVariantMap& properties, ResultHandler onResult);
  // Closes the page on top with `result`.
  Q_INVOKABLE void pop(const QVariant& result = {});

  // The user's "back" (the bar's arrow, the Back key): closes the page on top unless it defines
  // `confirmBack()` and that returns false (the page then decides itself, for example after a
  // question, and calls pop).
  Q_INVOKABLE void back();

  // Reported by the stack's owner when the page of request `id` has left the stack.
  Q_INVOKABLE void closed(int id, const QVariant& result);

  int openPages() const { return static_cast<int>(_handlers.size()); }

 signals:
  void pushRequested(const QVariant& page, const QVariantMap& properties, int id);
  void popRequested(const QVariant& result);
  void backRequested();
  void openPagesChanged();

 private:
  Nav() = default;

  QPointer<QJSEngine> _engine;  // the engine whose callbacks we hold
  int _next = 1;
  QHash<int, ResultHandler> _handlers;
};
