/*
 * Runs one timed mock paper: it starts or resumes the paper on the remote bank, then ticks once a
 * second, taking the time left as the service's end time minus the device's clock and submitting
 * by itself at time-up. Choices, flags and per-question seconds are kept per question id; each
 * choice also goes to the saver. Moving between questions first credits the elapsed time to the
 * question being left. Submission builds answers and times in paper order and, once marked, emits
 * the result page's inputs. Two process-wide sets record papers left and papers marked, so other
 * pages can read them after this controller is gone.
 */
#include "features/mock_exam/mock_exam_controller.h"

#include <qcoro/qcorotimer.h>

#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>

#include "data/app_state.h"
#include "data/bank.h"
#include "data/bank_exception.h"
#include "features/common/toast.h"
#include "features/mock_exam/mock_rules.h"
#include "features/question_view/question_rules.h"

Q_LOGGING_CATEGORY(lcMock, "corvane.mock")

namespace {

// Function-local statics shared by every controller in the process and kept for the whole run of
// the app.
QSet<QString>& leftSet() {
  static QSet<QString> left;
  return left;
}

QSet<QString>& markedSet() {
  static QSet<QString> marked;
  return marked;
}

// A paper nobody will sit any more is given up on the service, so that it is neither offered
// for resuming nor marked later. Runs on after the page has gone; a few tries, then it is left
// to the service (the paper then simply runs out).
QCoro::Task<void> abandonInBackground(QPointer<RemoteBank> bank, QString mockId) {
  // At most three tries, stopping early once the bank object is gone. The waits before the second
  // and third tries are 2 s and 4 s.
  for (int attempt = 0; attempt < 3 && bank; ++attempt) {
    if (attempt > 0) co_await QCoro::sleepFor(std::chrono::seconds(2 * attempt));
    if (!bank) co_return;
    try {
      co_await bank->abandonMock(mockId);
      co_return;
    } catch (const BankException& e) {
      qCWarning(lcMock) << "giving up the paper failed:" << e.code();
      // These two codes end the tries at once. Any other BankException, or any other exception, is
      // retried.
      if (e.code() == QLatin1String("bad_request") || e.code() == QLatin1String("closed"))
        co_return;
    } catch (const std::exception& e) {
      qCWarning(lcMock) << "giving up the paper failed:" << e.what();
    }
  }
}

// Accepts a MockFormat itself, a QJSValue passed from QML, or a plain map. A map that fails to
// parse is logged and yields a default-constructed MockFormat.
MockFormat formatFrom(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<MockFormat>()) return v.value<MockFormat>();
  const QVariantMap map = v.metaType() == QMetaType::fromType<QJSValue>()
                              ? v.value<QJSValue>().toVariant().toMap()
                              : v.toMap();
  try {
    return MockFormat::fromJson(QJsonObject::fromVariantMap(map));
  } catch (const std::exception& e) {
    qCWarning(lcMock) << "a mock format was malformed:" << e.what();
    return {};
  }
}

}  // namespace

MockExamController::MockExamController(QObject* parent) : QObject(parent) {
  // One-second ticks drive tick(), which recomputes the time left from the end time rather than
  // counting down.
  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, &MockExamController::tick);
}

// Stops the ticker and marks the controller closed.
MockExamController::~MockExamController() { close(); }

const QSet<QString>& MockExamController::leftPapers() { return leftSet(); }

const QSet<QString>& MockExamController::markedPapers() { return markedSet(); }

void MockExamController::giveUp(RemoteBank* bank, const QString& mockId) {
  // Recorded before the request goes out, so the paper is excluded from resuming even while giving
  // it up is still in flight or has failed.
  leftSet().insert(mockId);
  abandonInBackground(QPointer<RemoteBank>(bank), mockId);
}

AppState* MockExamController::appState() const {
  // An injected state wins; otherwise the shared instance is used.
  return state_ ? state_.data() : AppState::instance();
}

RemoteBank* MockExamController::bank() const { return appState()->bank(); }

qint64 MockExamController::now() const {
  // An injected clock replaces the device clock, in milliseconds since the epoch.
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

void MockExamController::setFormat(const QVariant& v) { setFormat(formatFrom(v)); }

void MockExamController::setFormat(const MockFormat& f) {
  format_ = f;
  emit inputsChanged();
}

void MockExamController::setResumeId(const QString& id) {
  // Setting the same id again emits nothing. setFormat, by contrast, always emits.
  if (id == resumeId_) return;
  resumeId_ = id;
  emit inputsChanged();
}

// ---- What the page shows

QString MockExamController::status() const {
  // An error wins over everything; without a paper yet, the page is loading.
  if (error_) return QStringLiteral("error");
  if (!paper_) return QStringLiteral("loading");
  return QStringLiteral("running");
}

const Question* MockExamController::current() const {
  // Bounds-checked, so this gives null before the paper has loaded or for an out-of-range index.
  if (!paper_ || index_ < 0 || index_ >= paper_->questions.size()) return nullptr;
  return &paper_->questions.at(index_);
}

QVariant MockExamController::currentQuestion() const {
  const Question* q = current();
  return q ? QVariant::fromValue(*q) : QVariant();
}

QString MockExamController::currentId() const {
  const Question* q = current();
  return q ? q->id : QString();
}

int MockExamController::currentChosen() const {
  const Question* q = current();
  // -1 means no option chosen.
  return q ? answers_.value(q->id, -1) : -1;
}

bool MockExamController::currentFlagged() const {
  const Question* q = current();
  return q && flags_.contains(q->id);
}

int MockExamController::answeredCount() const {
  if (!paper_) return 0;
  int n = 0;
  // Counts only ids of this paper's questions.
  for (const Question& q : paper_->questions) n += answers_.contains(q.id) ? 1 : 0;
  return n;
}

QString MockExamController::clockText() const { return mock_rules::clockText(leftMs_); }

bool MockExamController::clockUrgent() const { return mock_rules::clockUrgent(leftMs_); }

QString MockExamController::mainText() const {
  if (!onLast()) return QStringLiteral("Next");
  return submitting_ ? QStringLiteral("Marking\u2026") : QStringLiteral("Submit paper");
}

bool MockExamController::mainEnabled() const {
  if (!paper_) return false;
  // "Next" stays enabled while a submission is on its way; only the submit button is disabled
  // then, and after marking.
  return !onLast() || (!submitting_ && !submitted_);
}

QString MockExamController::submitTitle() const { return mock_rules::kSubmitTitle; }
QString MockExamController::leaveTitle() const { return mock_rules::kLeaveTitle; }
QString MockExamController::leaveText() const { return mock_rules::kLeaveText; }

QVariantMap MockExamController::navigatorSnapshot() const {
  QVariantList cells;
  if (paper_) {
    for (int i = 0; i < paper_->questions.size(); ++i) {
      const QString& id = paper_->questions.at(i).id;
      const bool answered = answers_.contains(id), flagged = flags_.contains(id);
      // Cells are numbered from 1 for display, while "index" stays 0-based. For example, the third
      // question, unanswered and flagged, is named "Question 3, not answered, flagged".
      const auto look = mock_rules::cellLook(i + 1, answered, flagged, i == index_);
      cells << QVariantMap{
          {"index", i},
          {"label", look.label},
          {"fill", look.fill},
          {"border", look.border},
          {"borderWidth", look.borderWidth},
          {"accessibleName",
           QStringLiteral("Question %1, %2%3")
               .arg(i + 1)
               .arg(answered ? QStringLiteral("answered") : QStringLiteral("not answered"))
               .arg(flagged ? QStringLiteral(", flagged") : QString())},
      };
    }
  }
  // The heading is computed from the same counts as the cells.
  return {{"heading", mock_rules::navigatorHeading(answeredCount(), count(), flaggedCount())},
          {"cells", cells}};
}

// ---- Starting and the clock

void MockExamController::start() {
  // Only the first call does anything; a closed controller never starts.
  if (started_ || closed_) return;
  started_ = true;
  shownAt_ = now();
  startPaper();
}

std::function<void()> MockExamController::refresher() const {
  if (refresher_) return refresher_;
  // Captures a guarded pointer to the AppState, not this, so the function can still be called
  // after the controller is destroyed.
  return [state = QPointer<AppState>(appState())] {
    if (state) state->requestRefresh();
  };
}

void MockExamController::refreshFigures() { refresher()(); }

QCoro::Task<void> MockExamController::startPaper() {
  // Everything needed after the await is copied first. The controller may be destroyed, or its
  // inputs changed, while the request is pending.
  QPointer<MockExamController> self(this);
  QPointer<RemoteBank> service(bank());
  const QString resume = resumeId_;
  std::optional<MockPaper> paper;
  QHash<QString, int> saved;
  std::optional<QString> failure;
  bool closedPaper = false;
  try {
    // An empty resume id starts a fresh paper of the format's code; otherwise the running paper
    // and its saved answers are fetched.
    if (resume.isEmpty()) {
      paper = co_await service->startMock(format_.code);
    } else {
      ResumedPaper resumed = co_await service->resumeMock(resume);
      paper = std::move(resumed.paper);
      saved = std::move(resumed.answers);
    }
  } catch (const BankException& e) {
    failure = e.message();
    // Only the "closed" code from the service marks the paper as over; other failures just show
    // their message.
    closedPaper = e.code() == QLatin1String("closed");
  } catch (const std::exception& e) {
    qCWarning(lcMock) << "the paper could not be started:" << e.what();
    failure = BankException::messageFor(QStringLiteral("network"));
  }
  // A fresh paper that arrived after leaving is given up. A resumed one is not, since it already
  // existed before this page.
  if (!self || closed_) {
    // Left while it was on its way: nobody has seen this paper, so none is left running, and
    // the tab does not offer it while giving it up is on its way.
    if (paper && resume.isEmpty()) giveUp(service, paper->id);
    co_return;
  }
  // A paper with no questions is abandoned and reported as the "empty" error. It goes through
  // abandonInBackground directly, so it is not added to the left set.
  if (paper && paper->questions.isEmpty()) {
    abandonInBackground(service, paper->id);
    paper.reset();
    failure = BankException::messageFor(QStringLiteral("empty"));
  }
  if (failure) {
    // Offered for resuming but over (submitted on another device, or marked by the service
    // once its time ran out): its result may be new to the figures.
    if (!resume.isEmpty() && closedPaper) refreshFigures();
    error_ = failure;
    notify();
    co_return;
  }
  // Saved answers are kept only if they fall within the question's options, capped at kMaxOptions.
  // For example, with 4 options a saved 4 is dropped.
  for (const Question& q : paper->questions) {
    const auto it = saved.constFind(q.id);
    if (it != saved.cend() && *it >= 0 &&
        *it < std::min<int>(int(q.options.size()), question_rules::kMaxOptions))
      answers_.insert(q.id, *it);
  }
  paper_ = std::move(paper);
  // Reset so that the loading time is not credited to the first question.
  shownAt_ = now();
  saver_.begin(service, paper_->id);
  notify();
  // The first tick shows the clock at once. If the end time has already passed, it starts a
  // submission straight away.
  tick();
  // The ticker is left off if that first tick already began a submission.
  if (!submitting_ && !submitted_) startTicker();
}

void MockExamController::startTicker() {
  // No-op after closing, so a failed submission on a closed page does not restart the clock.
  if (!closed_) ticker_.start();
}

void MockExamController::tick() {
  if (!paper_ || submitted_) return;
  const qint64 left = paper_->ends_at.toMSecsSinceEpoch() - now();
  // Exactly zero is not yet time-up; the next tick finds it negative.
  leftMs_ = std::max<qint64>(0, left);
  emit clockChanged();
  // send stops the ticker and sets its guard flags before any await, so later ticks cannot send
  // twice.
  if (left < 0) send(true);
}

void MockExamController::clockOut() {
  const Question* q = current();
  if (!q) return;
  const qint64 t = now();
  // Adds the time since the question was shown, then restarts the count. For example, shown at 10
  // 000 and now 25 000 adds 15 000 ms.
  times_[q->id] += t - shownAt_;
  shownAt_ = t;
}

// ---- Choosing, flagging, moving

void MockExamController::choose(int option) {
  const Question* q = current();
  if (!q || submitted_) return;
  // The valid range is 0 to min(option count, kMaxOptions) - 1; anything else is ignored.
  if (option < 0 || option >= std::min<int>(int(q->options.size()), question_rules::kMaxOptions))
    return;
  // Re-choosing the same option neither saves nor signals.
  if (answers_.value(q->id, -1) == option) return;
  answers_.insert(q->id, option);
  saver_.changed(q->id, option);
  notify();
}

void MockExamController::toggleFlag() {
  const Question* q = current();
  if (!q) return;
  // QSet::remove returns false when the id was absent, so the insert makes this a toggle.
  if (!flags_.remove(q->id)) flags_.insert(q->id);
  notify();
}

void MockExamController::go(int index) {
  if (!paper_ || index < 0 || index >= count()) return;
  // Credits the time to the question being left before the index changes.
  clockOut();
  index_ = index;
  notify();
}

void MockExamController::back() {
  if (canBack()) go(index_ - 1);
}

void MockExamController::next() {
  if (paper_ && !onLast()) go(index_ + 1);
}

void MockExamController::activateMain() {
  if (!mainEnabled()) return;
  if (onLast())
    submit();
  else
    next();
}

bool MockExamController::handleKey(int key, int modifiers) {
  if (status() != QLatin1String("running") || submitted_) return false;
  const auto mods = Qt::KeyboardModifiers(modifiers);
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  int option = -1;
  // A–E and 1–5 both map to options 0–4.
  if (key >= Qt::Key_A && key <= Qt::Key_E) option = key - Qt::Key_A;
  if (key >= Qt::Key_1 && key <= Qt::Key_5) option = key - Qt::Key_1;
  if (option >= 0) {
    // Shift with a letter strikes the option out: the question view's, not a choice.
    if (mods & Qt::ShiftModifier) return false;
    const Question* q = current();
    // A key beyond the question's options is reported as unused.
    if (!q || option >= std::min<int>(int(q->options.size()), question_rules::kMaxOptions))
      return false;
    choose(option);
    return true;
  }
  switch (key) {
    case Qt::Key_Left:
      if (!canBack()) return false;
      back();
      return true;
    case Qt::Key_Right:
      // Only where "Next" is on screen: never submits.
      if (onLast()) return false;
      next();
      return true;
    case Qt::Key_F:
      toggleFlag();
      return true;
    case Qt::Key_N:
      emit navigatorRequested();
      return true;
    default:
      return false;
  }
}

// ---- Submitting

void MockExamController::submit() {
  if (!paper_ || submitting_ || submitted_ || closed_) return;
  // The dialog lines are a snapshot, including the clock text at this moment; they are not
  // refreshed while the dialog is open.
  const int unanswered = count() - answeredCount();
  dialogLines_.clear();
  for (const auto& line : mock_rules::submitLines(count(), unanswered, flaggedCount(), clockText()))
    dialogLines_ << QVariantMap{
        {"text", line.text}, {"emphasis", line.emphasis}, {"gapBefore", line.gapBefore}};
  emit dialogChanged();
  emit submitConfirmationRequested();
}

void MockExamController::confirmSubmit() {
  // The time may have run out, and the paper been sent, while the dialog was open.
  if (submitting_ || submitted_) return;
  send(false);
}

QCoro::Task<void> MockExamController::send(bool timeUp) {
  if (!paper_ || submitting_ || submitted_ || closed_) co_return;
  // Credits the current question's time before the times are collected.
  clockOut();
  submitting_ = true;
  ticker_.stop();
  if (timeUp) emit timeUpSubmission();
  notify();

  QList<int> answers;
  QList<qint64> times;
  // Answers and times go in paper order, with -1 for unanswered questions and 0 ms for questions
  // never shown.
  for (const Question& q : paper_->questions) {
    answers << answers_.value(q.id, -1);
    times << mock_rules::sentMs(times_.value(q.id, 0));
  }
  const QString id = paper_->id;
  // Each send gets a fresh false flag, which leave() can set while this request is pending.
  const auto left = leftWhileSending_ = std::make_shared<bool>(false);
  // The bank, id and refresher are captured before the await, so they stay usable after the
  // controller is destroyed.
  const QPointer<RemoteBank> bankRef(bank());
  const std::function<void()> refresh = refresher();

  QPointer<MockExamController> self(this);
  std::optional<MockResult> result;
  std::optional<QString> message;
  try {
    result = co_await bank()->finishMock(id, answers, times);
  } catch (const BankException& e) {
    message = e.message();
  } catch (const std::exception& e) {
    // A reply that cannot be opened or read. The paper may or may not have been marked; the
    // service takes a repeated finish as the same one, so the user is told, the clock runs on
    // and sending again (or the next tick after time-up) is safe.
    qCWarning(lcMock) << "submitting the paper failed:" << e.what();
    message = BankException::messageFor(QStringLiteral("network"));
  }
  // A marked paper changes the figures even when its page has gone.
  if (result) {
    // Marking is recorded and figures refreshed before the self check, so this happens even if the
    // page is gone.
    markedSet().insert(id);
    refresh();
  }
  // A failed submission after leaving gives the paper up, as leaving would have.
  if (!result && *left) giveUp(bankRef, id);
  // No members may be touched past this point if the controller was destroyed during the request.
  if (!self) co_return;
  if (result) {
    submitted_ = true;
    saver_.stop();
    resultInputs_ = buildResultInputs(*result);
  } else if (message && !closed_) {
    Toast::show(*message);
    // The clock resumes, so a later tick past the end time sends again.
    startTicker();
  }
  // Cleared on every outcome so that the user can retry.
  submitting_ = false;
  notify();
  if (result && !closed_) emit marked(resultInputs_);
}

QVariantMap MockExamController::buildResultInputs(const MockResult& result) const {
  // The options the service marked (they differ from the page's after a late submission).
  QVariantMap answers;
  // The service's chosen options win, with negative entries dropped. The page's own answers are
  // used only when the service returned none.
  if (!result.chosen.isEmpty()) {
    for (auto it = result.chosen.cbegin(); it != result.chosen.cend(); ++it)
      if (it.value() >= 0) answers.insert(it.key(), it.value());
  } else {
    for (auto it = answers_.cbegin(); it != answers_.cend(); ++it)
      answers.insert(it.key(), it.value());
  }
  return {{"format", QVariant::fromValue(format_)},
          {"paper", QVariant::fromValue(*paper_)},
          {"answers", answers},
          {"result", QVariant::fromValue(result)},
          {"minutesUsed", mock_rules::minutesUsed(format_.minutes, leftMs_)}};
}

// ---- Leaving

void MockExamController::leave() {
  if (closed_) return;
  // Giving up applies only to a running, unmarked paper with no submission pending. A pending
  // submission is handled through the shared flag instead.
  const bool givingUp = paper_ && !submitted_ && !submitting_;
  if (submitting_ && leftWhileSending_) *leftWhileSending_ = true;
  closed_ = true;
  ticker_.stop();
  saver_.stop();
  if (givingUp) giveUp(bank(), paper_->id);
  notify();
}

void MockExamController::close() {
  // Unlike leave(), this neither gives the paper up nor stops the saver.
  closed_ = true;
  ticker_.stop();
}
