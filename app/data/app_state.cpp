#include "data/app_state.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcState, "corvane.state")

namespace {

AppState* g_instance = nullptr;

// Awaits a task that was started together with others, keeping the first failure for later so
// that every task of the group has finished before the group's failure is raised.
template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T>& task, std::exception_ptr& failure) {
  try {
    co_return co_await task;
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  co_return std::nullopt;
}

QCoro::Task<void> settleVoid(QCoro::Task<void>& task, std::exception_ptr& failure) {
  try {
    co_await task;
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
}

QStringList sorted(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

// The message for a failure of opening the session.
QString openFailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const BankException& e) {
    return e.message();
  } catch (const backend::ConnectionError&) {
    return BankException::messageFor(QStringLiteral("network"));
  } catch (const std::exception& e) {
    qCWarning(lcState) << "opening the session failed:" << e.what();
  } catch (...) {
  }
  return BankException::messageFor(QStringLiteral("server_error"));
}

}  // namespace

AppState* AppState::initialize(BackendPort& port) {
  Q_ASSERT_X(!g_instance, "AppState::initialize", "called twice");
  g_instance = new AppState(port);
  return g_instance;
}

AppState* AppState::instance() {
  Q_ASSERT_X(g_instance, "AppState::instance", "AppState::initialize has not run");
  return g_instance;
}

AppState* AppState::create(QQmlEngine*, QJSEngine*) {
  AppState* s = instance();
  QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
  return s;
}

AppState::AppState(BackendPort& port, QObject* parent)
    : QObject(parent), port_(port), bank_(new RemoteBank(port, this)) {
  connect(&port_, &BackendPort::authEvent, this, &AppState::onAuthEvent);
}

AppState::~AppState() {
  if (g_instance == this) g_instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading

QVariantList AppState::categoriesList() const {
  QVariantList out;
  for (const Category& c : categories_) out << QVariant::fromValue(c);
  return out;
}

QVariantList AppState::subcategoriesList() const {
  QVariantList out;
  for (const Subcategory& s : subcategories_) out << QVariant::fromValue(s);
  return out;
}

QVariant AppState::analyticsVariant() const {
  return analytics_ ? QVariant::fromValue(*analytics_) : QVariant();
}

QStringList AppState::bookmarkList() const { return sorted(bookmarks_); }
QStringList AppState::flaggedList() const { return sorted(flagged_); }

QVariantList AppState::trainingGradeList() const {
  QVariantList out;
  for (const TrainingGrade& g : trainingGrades())
    out << QVariantMap{{QStringLiteral("key"), g.key}, {QStringLiteral("label"), g.label}};
  return out;
}

QVariantList AppState::filterChoiceList() const {
  QVariantList out;
  for (const FilterChoice& c : filterChoices())
    out << QVariantMap{{QStringLiteral("key"), c.key}, {QStringLiteral("label"), c.label}};
  return out;
}

std::optional<Category> AppState::category(const QString& id) const {
  for (const Category& c : categories_)
    if (c.id == id) return c;
  return std::nullopt;
}

std::optional<Subcategory> AppState::subcategory(const QString& id) const {
  for (const Subcategory& s : subcategories_)
    if (s.id == id) return s;
  return std::nullopt;
}

QList<Subcategory> AppState::subsOf(const QString& categoryId) const {
  QList<Subcategory> out;
  for (const Subcategory& s : subcategories_)
    if (s.category_id == categoryId) out << s;
  return out;
}

QVariant AppState::categoryById(const QString& id) const {
  const auto c = category(id);
  return c ? QVariant::fromValue(*c) : QVariant();
}

QVariant AppState::subcategoryById(const QString& id) const {
  const auto s = subcategory(id);
  return s ? QVariant::fromValue(*s) : QVariant();
}

QVariantList AppState::subcategoriesOf(const QString& categoryId) const {
  QVariantList out;
  for (const Subcategory& s : subsOf(categoryId)) out << QVariant::fromValue(s);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Operations

QCoro::Task<void> AppState::openSession() {
  // Signed out before the attempt began (it waits for a frame): there is no session to open,
  // and a failure published now would greet the next user who signs in.
  if (!signedIn()) co_return;
  QPointer<AppState> self(this);
  // Results of a sign-in that has since ended are dropped: they belong to someone else.
  const quint64 signIn = signInGeneration_;
  const auto stale = [&self, signIn] { return !self || self->signInGeneration_ != signIn; };
  error_.reset();  // published only with the outcome
  std::exception_ptr failure;
  try {
    // None of the reads needs the service session: they all go out at once, so the home shell
    // waits for one round trip instead of three in a row. Every one is awaited before a failure
    // is reported, the session's first (its message is the one the user sees).
    auto sessionTask = bank_->startSession();
    auto catsTask = bank_->categories();
    auto subsTask = bank_->subcategories();
    auto profileTask = bank_->profile();
    auto refreshTask = _refresh(false);
    std::exception_ptr sessionFailure, loadFailure;
    co_await settleVoid(sessionTask, sessionFailure);
    auto cats = co_await settle(catsTask, loadFailure);
    auto subs = co_await settle(subsTask, loadFailure);
    auto prof = co_await settle(profileTask, loadFailure);
    co_await refreshTask;
    if (stale()) co_return;
    if (sessionFailure) std::rethrow_exception(sessionFailure);
    if (loadFailure) std::rethrow_exception(loadFailure);
    categories_ = std::move(*cats);
    subcategories_ = std::move(*subs);
    profile_ = std::move(*prof);
    opened_ = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (stale()) co_return;
  if (failure) error_ = openFailureMessage(failure);
  notify();
}

QCoro::Task<void> AppState::refresh() { return _refresh(true); }

QCoro::Task<void> AppState::_refresh(bool publish) {
  QPointer<AppState> self(this);
  const quint64 signIn = signInGeneration_;
  const quint64 since = changes_;
  const quint64 number = ++refreshesBegun_;
  auto analyticsTask = bank_->analytics();
  auto bookmarksTask = bank_->bookmarks();
  auto flaggedTask = bank_->flagged();
  std::exception_ptr failure;
  auto a = co_await settle(analyticsTask, failure);
  auto b = co_await settle(bookmarksTask, failure);
  auto f = co_await settle(flaggedTask, failure);
  if (!self || signInGeneration_ != signIn) co_return;
  if (!failure && number < refreshStored_) {
    qCDebug(lcState) << "a later refresh has been stored: dropping this one's older figures";
  } else if (!failure) {
    refreshStored_ = number;
    analytics_ = std::move(*a);
    // A toggle whose write had not ended when the sets were read may not be in what the service
    // sent: it stands. Those that had ended are in it.
    const auto keepLater = [since](QSet<QString>& fresh, const QSet<QString>& local,
                                   QHash<QString, Change>& changes) {
      for (auto it = changes.begin(); it != changes.end();) {
        if (it->ended != 0 && it->ended <= since) {
          it = changes.erase(it);
          continue;
        }
        if (local.contains(it.key()))
          fresh.insert(it.key());
        else
          fresh.remove(it.key());
        ++it;
      }
    };
    keepLater(*b, bookmarks_, bookmarkChanges_);
    keepLater(*f, flagged_, flagChanges_);
    bookmarks_ = std::move(*b);
    flagged_ = std::move(*f);
  } else {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      qCDebug(lcState) << "refresh failed, keeping the old figures:" << e.what();
    } catch (...) {
    }
  }
  if (publish) notify();
}

QCoro::Task<void> AppState::signOut() {
  bank_->endSession();
  co_await port_.signOut();
}

QCoro::Task<bool> AppState::toggleBookmark(QString questionId) {
  return _toggle(&AppState::bookmarks_, std::move(questionId), [bank = bank_](QString id, bool on) {
    return bank->setBookmark(std::move(id), on);
  });
}

QCoro::Task<bool> AppState::toggleFlag(QString questionId) {
  return _toggle(&AppState::flagged_, std::move(questionId),
                 [bank = bank_](QString id, bool on) { return bank->setFlag(std::move(id), on); });
}

QCoro::Task<bool> AppState::_toggle(QSet<QString> AppState::*set, QString questionId,
                                    std::function<QCoro::Task<void>(QString, bool)> operation) {
  QPointer<AppState> self(this);
  const bool on = !(this->*set).contains(questionId);
  if (on) {
    (this->*set).insert(questionId);
  } else {
    (this->*set).remove(questionId);
  }
  const quint64 change = ++changes_;
  {
    Change& c = changesOf(set)[questionId];
    if (c.pending == 0) c = Change{change, change, 0, 0, !on, 0};  // nothing else on its way
    c.made = change;
    c.ended = 0;
    ++c.pending;
  }
  notify();  // the button changes before the service answers

  bool failed = false;
  try {
    co_await operation(questionId, on);
  } catch (...) {
    failed = true;  // the undo and the answer are the trace; the caller says so
  }
  if (!self) co_return !failed;
  auto& changes = changesOf(set);
  const auto it = changes.find(questionId);
  // Signed out meanwhile: this toggle belongs to no one's set any more.
  if (it == changes.end() || it->first > change) co_return !failed;
  Change& c = *it;
  --c.pending;
  if (!failed && change > c.heldBy) {
    c.held = on;
    c.heldBy = change;
  }
  const bool latest = c.made == change;
  if (c.pending == 0) {
    c.ended = ++changes_;
    // The latest did not land: the set shows again what the service kept.
    if (c.heldBy != c.made && (this->*set).contains(questionId) != c.held) {
      if (c.held) {
        (this->*set).insert(questionId);
      } else {
        (this->*set).remove(questionId);
      }
      notify();
    }
  }
  // Only the latest toggle speaks for the question: an earlier one's outcome is the latest's.
  co_return latest ? !failed : true;
}

QCoro::Task<void> AppState::reloadProfile() {
  QPointer<AppState> self(this);
  const quint64 signIn = signInGeneration_;
  Profile p = co_await bank_->profile();
  if (!self || signInGeneration_ != signIn) co_return;
  profile_ = std::move(p);
  notify();
}

QCoro::Task<void> AppState::finishOnboarding(qint64 dailyGoal, std::optional<QDate> examDate,
                                             std::optional<QString> trainingGrade,
                                             std::optional<QString> displayName) {
  QPointer<AppState> self(this);
  const quint64 signIn = signInGeneration_;
  const auto stale = [&self, signIn] { return !self || self->signInGeneration_ != signIn; };
  co_await bank_->saveProfile(displayName, trainingGrade, true);
  if (stale()) co_return;
  co_await bank_->saveGoals(dailyGoal, examDate, false);
  if (stale()) co_return;
  Profile p = co_await bank_->profile();
  if (stale()) co_return;
  profile_ = std::move(p);
  co_await refresh();
}

void AppState::startRecovery() {
  recovering_ = true;
  notify();
}

void AppState::endRecovery() {
  recovering_ = false;
  notify();
}

void AppState::_reset() {
  error_.reset();
  opened_ = false;
  categories_.clear();
  subcategories_.clear();
  analytics_.reset();
  profile_ = Profile{};
  bookmarks_ = {};
  flagged_ = {};
  bookmarkChanges_.clear();
  flagChanges_.clear();
  ++signInGeneration_;
}

void AppState::onAuthEvent(backend::AuthEvent event) {
  switch (event) {
    case backend::AuthEvent::SignedOut:
      bank_->endSession();
      _reset();
      break;
    case backend::AuthEvent::PasswordRecovery:
      recovering_ = true;
      break;
    default:
      break;  // the notification alone lets the gate notice a new session
  }
  notify();
}

// ---------------------------------------------------------------------------------------------
// QML entry points

void AppState::requestOpenSession() { openSession(); }
void AppState::requestRefresh() { refresh(); }
void AppState::requestToggleBookmark(const QString& questionId) { toggleBookmark(questionId); }
void AppState::requestToggleFlag(const QString& questionId) { toggleFlag(questionId); }

void AppState::requestSignOut() { _signOutLogged(); }

QCoro::Task<void> AppState::_signOutLogged() {
  try {
    co_await signOut();
  } catch (const std::exception& e) {
    qCWarning(lcState) << "sign-out failed:" << e.what();
  }
}
