/*
 * Runs one practice page: the filter and an optional preset question list are the inputs, and
 * loadSet fills the questions either from the preset or from the bank, then drops any reply that
 * arrives after a newer load, after close or after the controller is gone. Choices, verdicts and
 * first-shown times are kept per question id, and the main button's action is worked out from
 * whether the current question has a verdict and whether it is the last one. checkAnswer sends one
 * choice at a time, with busy_ blocking a second send, and close marks the page closed and, if any
 * answer was checked, asks for fresh figures once. Practice and the free openPractice push this
 * page through the Router.
 */
#include "features/practice_session/practice_controller.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QUrl>

#include "data/app_state.h"
#include "data/bank.h"
#include "data/bank_exception.h"
#include "features/common/toast.h"
#include "features/practice_session/practice_rules.h"
#include "features/question_view/question_rules.h"
#include "shell/router.h"

Q_LOGGING_CATEGORY(lcPractice, "corvane.practice")

namespace {

// The timer starts on the first call, so the values only make sense as differences between two
// calls, such as shown-at against now.
qint64 monotonicMicros() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.nsecsElapsed() / 1000;
}

// Takes a PracticeFilter as it is, a QML object through its variant map, or anything else through
// toMap.
PracticeFilter filterFrom(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<PracticeFilter>()) return v.value<PracticeFilter>();
  if (v.metaType() == QMetaType::fromType<QJSValue>())
    return PracticeFilter::fromVariantMap(v.value<QJSValue>().toVariant().toMap());
  return PracticeFilter::fromVariantMap(v.toMap());
}

// A question handed over from QML: a Question value, or a map in the service's JSON shape.
std::optional<Question> questionFrom(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<Question>()) return v.value<Question>();
  const QVariantMap map = v.metaType() == QMetaType::fromType<QJSValue>()
                              ? v.value<QJSValue>().toVariant().toMap()
                              : v.toMap();
  // A null or non-map item gives an empty map here, so it is skipped instead of parsed.
  if (map.isEmpty()) return std::nullopt;
  try {
    return Question::fromJson(QJsonObject::fromVariantMap(map));
  } catch (const std::exception& e) {
    // A malformed entry is logged and left out of the list; the other questions still load.
    qCWarning(lcPractice) << "a preset question was malformed:" << e.what();
    return std::nullopt;
  }
}

}  // namespace

PracticeController::PracticeController(QObject* parent) : QObject(parent) {}

// Destroying the page without close() still marks it closed and still refreshes the figures if
// something was checked.
PracticeController::~PracticeController() { close(); }

AppState* PracticeController::appState() const {
  return state_ ? state_.data() : AppState::instance();
}

RemoteBank* PracticeController::bank() const { return appState()->bank(); }

// Uses the injected clock (tests) if one was set, otherwise the process-wide monotonic timer.
qint64 PracticeController::now() const { return clock_ ? clock_() : monotonicMicros(); }

void PracticeController::notify() { emit changed(); }

void PracticeController::setFilter(const QVariant& v) {
  filter_ = filterFrom(v);
  emit filterChanged();
}

QVariant PracticeController::presetVariant() const {
  if (!preset_) return {};
  QVariantList out;
  for (const Question& q : *preset_) out << QVariant::fromValue(q);
  return out;
}

void PracticeController::setPresetQuestions(const QVariant& v) {
  QVariant value = v;
  if (value.metaType() == QMetaType::fromType<QJSValue>()) {
    const QJSValue js = value.value<QJSValue>();
    // QML null or undefined clears the preset, so the set is then asked for from the service.
    value = js.isNull() || js.isUndefined() ? QVariant() : js.toVariant();
  }
  if (!value.isValid() || value.isNull()) {
    setPresetQuestions(std::optional<QList<Question>>());
    return;
  }
  QList<Question> list;
  // Entries that cannot be read are dropped. A list that ends up empty is still a preset and gives
  // the "empty" status after loading.
  for (const QVariant& item : value.toList())
    if (auto q = questionFrom(item)) list << *q;
  setPresetQuestions(std::optional<QList<Question>>(list));
}

void PracticeController::setPresetQuestions(std::optional<QList<Question>> questions) {
  // Only stores the list and notifies. Questions are taken from it when load() next runs.
  preset_ = std::move(questions);
  emit filterChanged();
}

// ---- What the page shows

QString PracticeController::status() const {
  // An error wins over everything else, and a questions_ with no value means a load is still
  // pending.
  if (error_) return QStringLiteral("error");
  if (!questions_) return QStringLiteral("loading");
  if (questions_->isEmpty()) return QStringLiteral("empty");
  return QStringLiteral("ready");
}

QString PracticeController::emptyText() const { return practice::emptyText(filter_.filter); }

double PracticeController::progress() const {
  // The zero check avoids dividing by zero; for example, 3 answered of 12 gives 0.25.
  if (count() == 0) return 0;
  return static_cast<double>(answeredCount()) / count();
}

const Question* PracticeController::current() const {
  // There is no current question during loading, after an error, or while index_ is outside the
  // list.
  if (error_ || !questions_ || index_ < 0 || index_ >= questions_->size()) return nullptr;
  return &questions_->at(index_);
}

QVariant PracticeController::currentQuestion() const {
  const Question* q = current();
  return q ? QVariant::fromValue(*q) : QVariant();
}

QString PracticeController::currentId() const {
  const Question* q = current();
  return q ? q->id : QString();
}

int PracticeController::currentChosen() const {
  const Question* q = current();
  return q ? chosen_.value(q->id, -1) : -1;
}

QVariant PracticeController::currentPack() const {
  const Question* q = current();
  if (!q) return {};
  const auto it = results_.constFind(q->id);
  // A pack exists only after the service has given its verdict on this question.
  return it == results_.cend() ? QVariant() : QVariant::fromValue(it->pack);
}

bool PracticeController::currentAnswered() const {
  const Question* q = current();
  return q && results_.contains(q->id);
}

bool PracticeController::canChoose() const { return current() && !currentAnswered(); }

bool PracticeController::canBack() const { return current() && index_ > 0; }

QString PracticeController::mainAction() const {
  if (!current()) return {};
  if (currentAnswered())
    return index_ == count() - 1 ? QStringLiteral("finish") : QStringLiteral("next");
  return QStringLiteral("check");
}

QString PracticeController::mainText() const {
  const QString action = mainAction();
  if (action == QLatin1String("finish")) return QStringLiteral("Finish");
  if (action == QLatin1String("next")) return QStringLiteral("Next question");
  if (action == QLatin1String("check")) return QStringLiteral("Check answer");
  return {};
}

bool PracticeController::mainEnabled() const {
  const QString action = mainAction();
  // Checking needs a choice and no check already in flight. "next" and "finish" are enabled
  // whenever they are shown.
  if (action == QLatin1String("check")) return currentChosen() >= 0 && !busy_;
  return !action.isEmpty();
}

QString PracticeController::summaryTitle() const { return practice::kSummaryTitle; }

QString PracticeController::summaryText() const {
  int right = 0;
  for (const AnswerResult& r : results_)
    if (r.correct) ++right;
  return practice::summaryText(answeredCount(), count(), right);
}

std::optional<qint64> PracticeController::shownAt(const QString& questionId) const {
  const auto it = shownAt_.constFind(questionId);
  if (it == shownAt_.cend()) return std::nullopt;
  return *it;
}

void PracticeController::markShown() {
  // A question's time runs from its first appearance; coming back does not restart it.
  if (const Question* q = current(); q && !shownAt_.contains(q->id)) shownAt_.insert(q->id, now());
}

// ---- Actions

void PracticeController::load() { loadSet(); }

QCoro::Task<void> PracticeController::loadSet() {
  // A closed page starts no new loads.
  if (closed_) co_return;
  // Each load takes a new number; a reply whose number is no longer the latest is dropped when it
  // comes back.
  const quint64 generation = ++loadGeneration_;
  error_.reset();
  if (preset_) {
    questions_ = *preset_;
    // Preset questions come with no practice session, so answers are sent without one.
    sessionId_.reset();
    markShown();
    notify();
    co_return;
  }
  // Clearing the questions puts the status back to "loading" while the request runs.
  questions_.reset();
  notify();

  // Watches for the controller being destroyed while the coroutine is suspended in the await.
  QPointer<PracticeController> self(this);
  std::optional<PracticeSet> set;
  std::optional<QString> failure;
  try {
    set = co_await bank()->practice(filter_);
  } catch (const BankException& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    qCWarning(lcPractice) << "practice set failed:" << e.what();
    // Any failure other than the bank's own is reported with the bank's message for "network".
    failure = BankException::messageFor(QStringLiteral("network"));
  }
  if (!self || closed_ || generation != loadGeneration_) co_return;
  if (failure) {
    error_ = failure;
  } else {
    questions_ = set->questions;
    sessionId_ = set->session;
    index_ = 0;
    markShown();
  }
  notify();
}

void PracticeController::choose(int option) {
  const Question* q = current();
  if (!q || results_.contains(q->id)) return;
  const int options =
      std::min<int>(static_cast<int>(q->options.size()), question_rules::kMaxOptions);
  if (option < 0 || option >= options) return;
  if (chosen_.value(q->id, -1) == option) return;
  chosen_.insert(q->id, option);
  notify();
}

void PracticeController::check() { checkAnswer(); }

QCoro::Task<void> PracticeController::checkAnswer() {
  const Question* q = current();
  // busy_ blocks a second send, and questions that already have a verdict or have no choice are
  // skipped.
  if (!q || busy_ || closed_ || results_.contains(q->id) || !chosen_.contains(q->id)) co_return;
  // The id and choice are copied because q points into questions_, which a load may replace while
  // the request runs.
  const QString id = q->id;
  const int chosen = chosen_.value(id);
  const auto shown = shownAt_.constFind(id);
  const qint64 nowUs = now();
  // With no recorded first showing, both ends of the measurement are the same instant.
  const qint64 ms = practice::measuredMs(shown == shownAt_.cend() ? nowUs : *shown, nowUs);
  const bool review = practice::isReview(filter_.filter);
  const std::optional<QString> session = sessionId_;

  busy_ = true;
  notify();

  // Taken before the await, because the controller and its members may be gone when the reply
  // arrives; the copy holds its AppState only through a QPointer.
  const std::function<void()> refresh = refresher();
  QPointer<PracticeController> self(this);
  std::optional<AnswerResult> result;
  std::optional<QString> message;
  try {
    result = co_await bank()->answer(id, chosen, ms, review, session);
  } catch (const BankException& e) {
    message = e.message();
  } catch (const std::exception& e) {
    // Not the service's own refusal (a reply that could not be read): the user still hears
    // that the check did not happen.
    qCWarning(lcPractice) << "answer check failed:" << e.what();
    message = BankException::messageFor(QStringLiteral("server_error"));
  } catch (...) {
    qCWarning(lcPractice) << "answer check failed";
    message = BankException::messageFor(QStringLiteral("server_error"));
  }
  if (!self || closed_) {
    // The page has gone: the reply is dropped, but an answer the service took changes the
    // figures, and a refresh made as the page closed may have been read before it.
    if (result) refresh();
    co_return;
  }
  if (result) {
    results_.insert(id, *result);
    // The options stay tappable during the check; the verdict is for the option that was sent.
    chosen_.insert(id, chosen);
  }
  if (message) Toast::show(*message);
  busy_ = false;
  notify();
  // Only announced if the user is still on the checked question; moving back during the check
  // suppresses it.
  if (result && currentId() == id) emit answerShown();
}

void PracticeController::back() {
  if (!canBack()) return;
  --index_;
  // Going back does not restart the question's time, because markShown keeps its first time.
  markShown();
  notify();
}

void PracticeController::next() {
  // Moves only where "Next question" is offered, which means answered and not the last question.
  if (mainAction() != QLatin1String("next")) return;
  ++index_;
  markShown();
  notify();
}

void PracticeController::activateMain() {
  if (!mainEnabled()) return;
  const QString action = mainAction();
  if (action == QLatin1String("check"))
    check();
  else if (action == QLatin1String("next"))
    next();
  else if (action == QLatin1String("finish"))
    emit finishRequested();
}

// Returns false for unused keys so the page can pass them on.
bool PracticeController::handleKey(int key, int modifiers) {
  if (status() != QLatin1String("ready")) return false;
  // Ctrl+A, Ctrl+C and the like are the system's shortcuts, not answers.
  if (Qt::KeyboardModifiers(modifiers) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  int option = -1;
  // Both A–E and 1–5 map to options 0–4, so A and 1 both choose the first option.
  if (key >= Qt::Key_A && key <= Qt::Key_E) option = key - Qt::Key_A;
  if (key >= Qt::Key_1 && key <= Qt::Key_5) option = key - Qt::Key_1;
  if (option >= 0) {
    const Question* q = current();
    // canChoose is checked first, which also guarantees q is not null before its options are read;
    // a key past the question's options is refused.
    if (!canChoose() ||
        option >= std::min<int>(static_cast<int>(q->options.size()), question_rules::kMaxOptions))
      return false;
    choose(option);
    return true;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!mainEnabled()) return false;
      activateMain();
      return true;
    case Qt::Key_Left:
      if (!canBack()) return false;
      back();
      return true;
    case Qt::Key_Right:
      // Only where "Next question" is on screen: never checks or finishes.
      if (mainAction() != QLatin1String("next")) return false;
      next();
      return true;
    default:
      return false;
  }
}

void PracticeController::close() {
  if (closed_) return;
  closed_ = true;
  // Nothing was checked, so the figures have not changed and no refresh is needed.
  if (results_.isEmpty()) return;
  refresher()();
}

std::function<void()> PracticeController::refresher() const {
  // A test override if one is set. Otherwise the lambda does nothing once the AppState is gone, so
  // it can run after this controller is destroyed.
  if (refresher_) return refresher_;
  return [state = QPointer<AppState>(appState())] {
    if (state) state->requestRefresh();
  };
}

// ---- openPractice

Practice* Practice::instance() {
  // Created on first use and never deleted. create() gives this same object to QML with C++
  // ownership, so the engine does not delete it.
  static Practice* p = new Practice;
  return p;
}

Practice* Practice::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Practice::openPractice(const QVariant& filter, const QString& title,
                            const QJSValue& onClosed) {
  // The filter goes through filterFrom first, so the page always receives a PracticeFilter,
  // whatever form QML passed in.
  Router::instance()->push(Router::Practice,
                           {{"filter", QVariant::fromValue(filterFrom(filter))}, {"title", title}},
                           onClosed);
}

void Practice::openPreset(const QVariantList& questions, const QString& title,
                          const QJSValue& onClosed) {
  // The raw question list goes to the page as it is; PracticeController::setPresetQuestions
  // converts it and drops entries it cannot read.
  PracticeFilter all;  // "all", 20, nothing else set
  Router::instance()->push(
      Router::Practice,
      {{"filter", QVariant::fromValue(all)}, {"title", title}, {"presetQuestions", questions}},
      onClosed);
}

void openPractice(const PracticeFilter& filter, const QString& title,
                  std::function<void()> onClosed) {
  // Wraps the C++ callback in a ResultHandler that ignores the page's result and skips an empty
  // callback.
  Router::instance()->push(Router::Practice,
                           {{"filter", QVariant::fromValue(filter)}, {"title", title}},
                           Router::ResultHandler([done = std::move(onClosed)](const QVariant&) {
                             if (done) done();
                           }));
}
