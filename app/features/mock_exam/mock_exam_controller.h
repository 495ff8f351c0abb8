#pragma once

// MockExamController: one timed mock paper. It starts the paper (or takes up a running one
// again), runs the clock as the service's end time minus the device's present time, keeps the
// chosen options (saved to the service as they change), the paper's own flags and the time spent
// on each question, and submits the paper — when the user confirms, or by itself when the time
// is over. The page owns it; the page decides nothing.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "data/models.h"
#include "features/mock_exam/mock_saver.h"

class AppState;
class RemoteBank;

class MockExamController : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

  // Inputs: the MockFormat (or a map of its fields), and the id of a running paper to take up
  // again ("" starts a new paper of the format).
  Q_PROPERTY(QVariant format READ formatVariant WRITE setFormat NOTIFY inputsChanged)
  Q_PROPERTY(QString resumeId READ resumeId WRITE setResumeId NOTIFY inputsChanged)

  // "loading", "error" or "running" (running also while submitting and once marked).
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(QVariant currentQuestion READ currentQuestion NOTIFY changed)
  Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
  Q_PROPERTY(int currentChosen READ currentChosen NOTIFY changed)
  Q_PROPERTY(bool currentFlagged READ currentFlagged NOTIFY changed)
  Q_PROPERTY(int answeredCount READ answeredCount NOTIFY changed)
  Q_PROPERTY(int flaggedCount READ flaggedCount NOTIFY changed)

  Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
  Q_PROPERTY(bool clockUrgent READ clockUrgent NOTIFY clockChanged)

  // The bottom bar.
  Q_PROPERTY(bool canBack READ canBack NOTIFY changed)
  Q_PROPERTY(bool onLast READ onLast NOTIFY changed)
  Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
  Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)

  // The submit dialog's lines as they stood when it was asked for: [{text, emphasis, gapBefore}].
  Q_PROPERTY(QVariantList dialogLines READ dialogLines NOTIFY dialogChanged)
  Q_PROPERTY(QString submitTitle READ submitTitle CONSTANT)
  Q_PROPERTY(QString leaveTitle READ leaveTitle CONSTANT)
  Q_PROPERTY(QString leaveText READ leaveText CONSTANT)
  // Leaving asks first: a paper is running and not yet marked.
  Q_PROPERTY(bool leaveNeedsConfirmation READ leaveNeedsConfirmation NOTIFY changed)

 public:
  // Milliseconds since the epoch, on the device's clock.
  using Clock = std::function<qint64()>;

  explicit MockExamController(QObject* parent = nullptr);
  ~MockExamController() override;

  // Collaborators; AppState's unless set (tests).
  void setAppState(AppState* state) { state_ = state; }
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // What a marked paper starts; AppState refresh unless set (tests).
  void setRefresher(std::function<void()> refresh) { refresher_ = std::move(refresh); }
  MockSaver& saver() { return saver_; }

  void classBegin() override {}
  // The paper starts as soon as the inputs are set.
  void componentComplete() override { start(); }

  QVariant formatVariant() const { return QVariant::fromValue(format_); }
  void setFormat(const QVariant& v);
  void setFormat(const MockFormat& f);
  const MockFormat& format() const { return format_; }
  QString resumeId() const { return resumeId_; }
  void setResumeId(const QString& id);

  QString status() const;
  QString errorText() const { return error_.value_or(QString()); }
  QString title() const { return format_.name; }
  int index() const { return index_; }
  int count() const { return paper_ ? int(paper_->questions.size()) : 0; }
  QVariant currentQuestion() const;
  QString currentId() const;
  int currentChosen() const;
  bool currentFlagged() const;
  int answeredCount() const;
  int flaggedCount() const { return int(flags_.size()); }
  QString clockText() const;
  bool clockUrgent() const;
  bool canBack() const { return paper_ && index_ > 0; }
  bool onLast() const { return paper_ && index_ == count() - 1; }
  QString mainText() const;
  bool mainEnabled() const;
  bool submitting() const { return submitting_; }
  bool submitted() const { return submitted_; }
  QVariantList dialogLines() const { return dialogLines_; }
  QString submitTitle() const;
  QString leaveTitle() const;
  QString leaveText() const;
  bool leaveNeedsConfirmation() const { return paper_ && !submitted_ && !closed_; }

  // For tests and C++ callers.
  const std::optional<MockPaper>& paper() const { return paper_; }
  const QHash<QString, int>& answers() const { return answers_; }
  const QSet<QString>& flags() const { return flags_; }
  const QHash<QString, qint64>& times() const { return times_; }
  qint64 leftMs() const { return leftMs_; }
  bool tickerRunning() const { return ticker_.isActive(); }
  bool isClosed() const { return closed_; }
  // The inputs of the results page after the last marking.
  const QVariantMap& resultInputs() const { return resultInputs_; }

  // Starts (or takes up again) the paper, once.
  Q_INVOKABLE void start();
  QCoro::Task<void> startPaper();
  // Refreshes the time left; submits at time-up. The ticker calls it every second.
  Q_INVOKABLE void tick();
  Q_INVOKABLE void choose(int option);
  Q_INVOKABLE void toggleFlag();
  Q_INVOKABLE void go(int index);
  Q_INVOKABLE void back();
  Q_INVOKABLE void next();
  // The main button: "Next", or "Submit paper" on the last question.
  Q_INVOKABLE void activateMain();
  // The user asks to submit: the page is asked to confirm (submitConfirmationRequested).
  Q_INVOKABLE void submit();
  // The confirmation's "Submit".
  Q_INVOKABLE void confirmSubmit();
  QCoro::Task<void> send(bool timeUp);
  // The navigator sheet as it stands now: {heading, cells: [{index, label, fill, border,
  // borderWidth, accessibleName}]}. The sheet does not change while it is open.
  Q_INVOKABLE QVariantMap navigatorSnapshot() const;
  // Keyboard: A–E and 1–5 choose, Left/Right are Back/Next, F flags, N opens the navigator.
  // Only what the visible controls would do; true when the key was used.
  Q_INVOKABLE bool handleKey(int key, int modifiers = 0);
  // The user confirmed leaving: the paper is given up on the service, in the background.
  Q_INVOKABLE void leave();
  // The page is going away.
  Q_INVOKABLE void close();

  // Papers left on purpose in this run of the app: the tab offers none of them again, even
  // before the service has heard.
  static const QSet<QString>& leftPapers();
  // Papers marked in this run: a tab whose look-up failed since still knows they are over.
  static const QSet<QString>& markedPapers();
  // Leaves the paper on the service in the background (a few tries) and adds it to leftPapers.
  // Called again when the service still offers a paper that was left (the tries had failed).
  static void giveUp(RemoteBank* bank, const QString& mockId);

 signals:
  void inputsChanged();
  void changed();
  void clockChanged();
  void dialogChanged();
  void submitConfirmationRequested();
  // Time ran out: a submission is on its way without asking (the page closes its dialog).
  void timeUpSubmission();
  void navigatorRequested();
  // The paper is marked: the page replaces itself with the results (`inputs` for MockResults).
  void marked(const QVariantMap& inputs);

 private:
  AppState* appState() const;
  // What asks for fresh figures; safe to call after this controller has gone.
  std::function<void()> refresher() const;
  void refreshFigures();
  RemoteBank* bank() const;
  qint64 now() const;
  const Question* current() const;
  void clockOut();
  void notify() { emit changed(); }
  void startTicker();
  QVariantMap buildResultInputs(const MockResult& result) const;

  MockFormat format_;
  QString resumeId_;

  std::optional<MockPaper> paper_;
  std::optional<QString> error_;
  int index_ = 0;
  QHash<QString, int> answers_;
  QSet<QString> flags_;
  QHash<QString, qint64> times_;
  qint64 shownAt_ = 0;
  qint64 leftMs_ = 0;
  bool started_ = false;
  bool submitting_ = false;
  bool submitted_ = false;
  bool closed_ = false;
  // Set by leave() while a submission is on its way: should it fail, the paper is given up (the
  // user was told it would be lost). Shared with the submission, which may outlive the page.
  std::shared_ptr<bool> leftWhileSending_;
  QVariantList dialogLines_;
  QVariantMap resultInputs_;
  QTimer ticker_;
  MockSaver saver_;

  QPointer<AppState> state_;
  Clock clock_;
  std::function<void()> refresher_;
};
