#pragma once

// The page stack's logic. Destinations are typed; each feature registers the page of each of
// its destinations from its own folder. Opening a page resolves with the page's result when it
// closes. The window's StackView only carries out what the router asks (`stackChange`), so the
// whole stack can be driven and checked without a window.

#include <qcoro/qcorotask.h>

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <coroutine>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QQmlEngine;
class QJSEngine;

class Router : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Pages open above the root (the gate's screen).
  Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

 public:
  enum Destination {
    SignIn,
    Register,
    Code,
    Recovery,
    NewPassword,
    Onboarding,
    Home,
    Practice,
    Profile,
    Settings,
    AccountDeletion,
    Help,
    Terms,
    Privacy,
    QuestionBank,
    Category,
    CustomPractice,
    Search,
    Revision,
    Incorrect,
    Bookmarks,
    MockPage,
    MockInstructions,
    MockSession,
    MockResults,
    MockReview,
    Performance,
    TopicPerformance,
  };
  Q_ENUM(Destination)

  // What the view is asked to do.
  enum Operation { Push, Replace, Pop, PopToRoot };
  Q_ENUM(Operation)

  using ResultHandler = std::function<void(const QVariant&)>;

  // A feature's pages: static const Router::Registration pages{{Router::Help, "features/..."}};
  // Paths are relative to the QML module's root.
  struct Registration {
    Registration(std::initializer_list<std::pair<Destination, const char*>> pages);
  };

  // Sets (or, with an empty URL, removes) the page of a destination; features use Registration.
  static void registerPage(Destination destination, const QUrl& page);

  static Router* instance();
  static Router* create(QQmlEngine*, QJSEngine*);

  // The page registered for a destination; empty when none is.
  Q_INVOKABLE QUrl pageUrl(Router::Destination destination) const;
  Q_INVOKABLE bool has(Router::Destination destination) const {
    return !pageUrl(destination).isEmpty();
  }

  // Opens the destination's page with `inputs` as its initial properties; resolves with its
  // result (an invalid QVariant when it was closed without one or could not be opened).
  QCoro::Task<QVariant> open(Destination destination, QVariantMap inputs = {});
  // The same with a callback; returns the entry's id (0 when nothing was opened).
  int push(Destination destination, const QVariantMap& inputs, ResultHandler onResult);
  Q_INVOKABLE int push(Router::Destination destination, const QVariantMap& inputs = {},
                       const QJSValue& onResult = {});
  // Replaces the page on top, or the page `from` when given (the pages it opened above itself
  // close first; 0 and nothing happens when it is no longer open); whoever awaited it now awaits
  // the new page. With nothing open, the same as push.
  Q_INVOKABLE int replace(Router::Destination destination, const QVariantMap& inputs = {},
                          QObject* from = nullptr);
  // Closes the page on top with `result`.
  Q_INVOKABLE void close(const QVariant& result = {});
  // The user's back: closes the page on top unless it defines confirmBack() and that returns
  // false (the page then asks the user and closes itself).
  Q_INVOKABLE void back();
  // Closes every open page; each awaiting caller gets an invalid result.
  Q_INVOKABLE void popToRoot();
  // A page that defines pageClosed() hears at once that it has been closed (by close, back,
  // popToRoot or the replace of a page below it), while its way off the screen may still be
  // animating: work that ends after that moment must not act for it any more.

  // Whether `page` is one of the open pages (false once it has been closed, even while its way
  // off the screen still animates).
  bool isOpen(const QObject* page) const;

  // --- The view's side
  // The page item of entry `id` exists (the view created it).
  Q_INVOKABLE void attach(int id, QObject* page);
  // The view could not create the page of entry `id`: it is dropped and resolves empty.
  Q_INVOKABLE void failed(int id);

  // --- For tests and tools
  int depth() const { return static_cast<int>(stack_.size()); }
  QList<Destination> destinations() const;
  QVariantMap inputsAt(int index) const { return stack_.at(index).inputs; }
  QObject* pageAt(int index) const { return stack_.at(index).page; }
  // Drops every entry without resolving anything (a test's fresh start).
  void resetForTest();

 signals:
  // One request for the view: Push/Replace carry the entry's id, page and inputs; Pop carries
  // how many pages to close from the top; PopToRoot closes them all.
  void stackChange(Router::Operation operation, int id, const QUrl& page, const QVariantMap& inputs,
                   int count);
  void depthChanged();

 private:
  Router() = default;

  struct Entry {
    int id = 0;
    Destination destination = Home;
    QVariantMap inputs;
    QPointer<QObject> page;
    ResultHandler onResult;
  };

  ResultHandler jsHandler(const QJSValue& onResult);
  void settle(QList<Entry> closed, const QVariant& topResult);

  QPointer<QJSEngine> engine_;
  QList<Entry> stack_;
  int next_ = 1;
};

// A result that arrives later, awaitable once from a coroutine. Copies share one state, so the
// awaiter may be copied by the coroutine machinery.
class PendingResult {
 public:
  void resolve(const QVariant& value);
  bool await_ready() const noexcept { return state_->value.has_value(); }
  void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
  QVariant await_resume() { return state_->value.value_or(QVariant()); }

 private:
  struct State {
    std::optional<QVariant> value;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
