#pragma once

// PracticeController: the state of one practice page. It loads the set (or takes the questions
// it was given), remembers when each question first appeared, keeps the user's choices and the
// service's verdicts, checks answers one at a time and works out what the page shows. The page
// owns it; everything it holds goes with the page.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

#include "data/models.h"

class AppState;
class QQmlEngine;
class QJSEngine;
class RemoteBank;

class PracticeController : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

  // Inputs: a PracticeFilter (or a map such as {filter: "all", limit: 20}), and the questions
  // already fetched (a list), or nothing to ask the service for the set.
  Q_PROPERTY(QVariant filter READ filterVariant WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(
      QVariant presetQuestions READ presetVariant WRITE setPresetQuestions NOTIFY filterChanged)

  // "loading", "error", "empty" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY filterChanged)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int answeredCount READ answeredCount NOTIFY changed)
  // answered ÷ number of questions (0 without questions).
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(int index READ index NOTIFY changed)

  // The question on screen: a Question, the chosen option (-1 for none) and its AnswerPack once
  // checked (null before).
  Q_PROPERTY(QVariant currentQuestion READ currentQuestion NOTIFY changed)
  Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
  Q_PROPERTY(int currentChosen READ currentChosen NOTIFY changed)
  Q_PROPERTY(QVariant currentPack READ currentPack NOTIFY changed)
  Q_PROPERTY(bool currentAnswered READ currentAnswered NOTIFY changed)
  Q_PROPERTY(bool canChoose READ canChoose NOTIFY changed)

  // The bottom bar: "Back", and one main button ("check", "next" or "finish").
  Q_PROPERTY(bool canBack READ canBack NOTIFY changed)
  Q_PROPERTY(QString mainAction READ mainAction NOTIFY changed)
  Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
  Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

  Q_PROPERTY(QString summaryTitle READ summaryTitle CONSTANT)
  Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)

 public:
  // Microseconds on a clock that only moves forward.
  using Clock = std::function<qint64()>;

  explicit PracticeController(QObject* parent = nullptr);
  ~PracticeController() override;

  // Collaborators; AppState's unless set (tests).
  void setAppState(AppState* state) { state_ = state; }
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // What leaving after a check starts; AppState refresh unless set (tests).
  void setRefresher(std::function<void()> refresh) { refresher_ = std::move(refresh); }

  void classBegin() override {}
  // The page loads as soon as its inputs are set.
  void componentComplete() override { load(); }

  QVariant filterVariant() const { return QVariant::fromValue(filter_); }
  void setFilter(const QVariant& v);
  const PracticeFilter& filter() const { return filter_; }
  QVariant presetVariant() const;
  void setPresetQuestions(const QVariant& v);
  void setPresetQuestions(std::optional<QList<Question>> questions);

  QString status() const;
  QString errorText() const { return error_.value_or(QString()); }
  QString emptyText() const;
  int count() const { return questions_ ? static_cast<int>(questions_->size()) : 0; }
  int answeredCount() const { return static_cast<int>(results_.size()); }
  double progress() const;
  int index() const { return index_; }
  QVariant currentQuestion() const;
  QString currentId() const;
  int currentChosen() const;
  QVariant currentPack() const;
  bool currentAnswered() const;
  bool canChoose() const;
  bool canBack() const;
  QString mainAction() const;
  QString mainText() const;
  bool mainEnabled() const;
  bool busy() const { return busy_; }
  QString summaryTitle() const;
  QString summaryText() const;

  // For tests and callers in C++.
  const std::optional<QList<Question>>& questions() const { return questions_; }
  const std::optional<QString>& sessionId() const { return sessionId_; }
  const QHash<QString, AnswerResult>& results() const { return results_; }
  std::optional<qint64> shownAt(const QString& questionId) const;
  bool isClosed() const { return closed_; }

  // Loads the set: clears the error, then takes the preset questions or asks the service.
  Q_INVOKABLE void load();
  QCoro::Task<void> loadSet();
  // Picks an option for the question on screen while it is not answered.
  Q_INVOKABLE void choose(int option);
  // "Check answer": sends the choice with the time since the question first appeared.
  Q_INVOKABLE void check();
  QCoro::Task<void> checkAnswer();
  Q_INVOKABLE void back();
  Q_INVOKABLE void next();
  // The main button: check, next question, or finish (asks the page for the summary).
  Q_INVOKABLE void activateMain();
  // Keyboard: A–E and 1–5 choose, Enter is the main button, Left/Right are Back/Next. Does only
  // what the visible buttons would do; true when the key was used.
  Q_INVOKABLE bool handleKey(int key, int modifiers = 0);
  // The page is going away: later replies are dropped; after at least one check the app's
  // figures are reloaded (once).
  Q_INVOKABLE void close();

 signals:
  void filterChanged();
  void changed();
  // "Finish" was pressed: the page shows the summary.
  void finishRequested();
  // The question on screen has just been checked: its explanation is there to be read.
  void answerShown();

 private:
  AppState* appState() const;
  RemoteBank* bank() const;
  qint64 now() const;
  // What asks for fresh figures; safe to call after this controller has gone.
  std::function<void()> refresher() const;
  const Question* current() const;
  void markShown();
  void notify();

  PracticeFilter filter_;
  std::optional<QList<Question>> preset_;

  std::optional<QList<Question>> questions_;
  std::optional<QString> sessionId_;
  std::optional<QString> error_;
  int index_ = 0;
  QHash<QString, int> chosen_;
  QHash<QString, AnswerResult> results_;
  QHash<QString, qint64> shownAt_;
  bool busy_ = false;
  bool closed_ = false;
  quint64 loadGeneration_ = 0;

  QPointer<AppState> state_;
  Clock clock_;
  std::function<void()> refresher_;
};

// Practice: the one way to start a filtered practice set from any page.
class Practice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static Practice* instance();
  static Practice* create(QQmlEngine*, QJSEngine*);

  // Pushes a practice page for the filter (a PracticeFilter or a map) with the title;
  // `onClosed` runs when that page has closed.
  Q_INVOKABLE void openPractice(const QVariant& filter, const QString& title,
                                const QJSValue& onClosed = {});
  // A set of questions already fetched (search results): no set is requested and answers carry
  // no practice session.
  Q_INVOKABLE void openPreset(const QVariantList& questions, const QString& title,
                              const QJSValue& onClosed = {});

 private:
  Practice() = default;
};

// From C++: the same as Practice.openPractice.
void openPractice(const PracticeFilter& filter, const QString& title,
                  std::function<void()> onClosed = {});
