#pragma once

// RemoteBank: the only object that talks to the backend for data. Question-bank work goes
// through the `qbank` function (`_call`, the service session and `_sealed` replies); the user's
// own data goes through tables and database functions. Created once by AppState.
//
// Failures: question-bank actions throw BankException; table and database-function operations
// let the backend client's errors through unchanged (backend::DataError, backend::ConnectionError,
// ...); replies of the wrong shape throw ParseError (records) or SealedBoxError (sealed replies).

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

#include "core/sealed_box.h"
#include "data/backend_port.h"
#include "data/bank_exception.h"
#include "data/models.h"

class RemoteBank : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("RemoteBank is reached through AppState.bank")
  // The mock paper formats of the latest service session (empty until the first one opens).
  Q_PROPERTY(QVariantList formats READ formatsList NOTIFY formatsChanged)

 public:
  explicit RemoteBank(BackendPort& port, QObject* parent = nullptr);
  ~RemoteBank() override;

  BackendPort& port() const { return port_; }

  // --- Envelope and session
  // Invokes `qbank` with a copy of the request; restarts the service session once on
  // "session_required" (never for the "session" action itself).
  QCoro::Task<QJsonObject> _call(QJsonObject request, bool retry = true);
  QCoro::Task<void> startSession();
  void endSession();
  // Opens a session first when there is none, calls, and opens the reply with the box of the
  // session under which the request finally succeeded.
  QCoro::Task<QJsonObject> _sealed(QJsonObject request);
  std::shared_ptr<const SealedBox> box() const { return box_; }
  const QList<MockFormat>& formats() const { return formats_; }
  QVariantList formatsList() const;

  // --- Catalogue and profile
  QCoro::Task<QList<Category>> categories();
  QCoro::Task<QList<Subcategory>> subcategories();
  QCoro::Task<Profile> profile();
  QCoro::Task<void> saveProfile(std::optional<QString> displayName,
                                std::optional<QString> trainingGrade,
                                std::optional<bool> onboarded = std::nullopt);
  QCoro::Task<void> saveGoals(std::optional<qint64> dailyQuestions, std::optional<QDate> examDate,
                              bool clearExamDate = false);
  QCoro::Task<Analytics> analytics();

  // --- Bookmarks, flags, notes, reports
  QCoro::Task<QSet<QString>> bookmarks();
  QCoro::Task<QSet<QString>> flagged();
  QCoro::Task<void> setBookmark(QString questionId, bool on);
  QCoro::Task<void> setFlag(QString questionId, bool on);
  QCoro::Task<std::optional<QString>> note(QString questionId);
  QCoro::Task<void> saveNote(QString questionId, QString text);
  QCoro::Task<void> report(QString questionId, QString reason, QString detail);

  // --- Question-bank actions (sealed replies)
  QCoro::Task<PracticeSet> practice(PracticeFilter filter);
  QCoro::Task<AnswerResult> answer(QString questionId, int chosen, qint64 ms, bool review,
                                   std::optional<QString> practiceSession);
  QCoro::Task<QList<Question>> search(QString query);
  QCoro::Task<MockPaper> startMock(QString formatCode);
  QCoro::Task<MockResult> finishMock(QString mockId, QList<int> answers, QList<qint64> times);
  // A running paper survives a crash: its answers are saved as they change, it can be taken up
  // again with the same end time, and one left on purpose is given up.
  QCoro::Task<void> saveMock(QString mockId, QHash<QString, int> answers);
  QCoro::Task<std::optional<OpenPaper>> openMock();
  QCoro::Task<ResumedPaper> resumeMock(QString mockId);
  QCoro::Task<void> abandonMock(QString mockId);
  static QList<Question> _qs(const QJsonObject& reply);

  // The request maps the actions send (exposed so their shape is testable on its own).
  static QJsonObject practiceRequest(const PracticeFilter& filter);
  static QJsonObject answerRequest(const QString& questionId, int chosen, qint64 ms, bool review,
                                   const std::optional<QString>& practiceSession);

  // --- Account
  QCoro::Task<void> deleteAccount();

  // The signed-in user's id; throws std::logic_error when no one is signed in.
  QString _uid() const;

  // The clock used for "updated_at" and "onboarded_at" (UTC); replaceable in tests.
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

 signals:
  void formatsChanged();
  // A note write has ended (either way); reads of that note wait for it.
  void noteWriteEnded();
  // A bookmark or flag write has ended (either way); the next one of that question may go.
  void toggleWriteEnded();

 private:
  QString nowText() const;
  // Waits until every earlier bookmark or flag write of `key` has ended, so that the service
  // takes one question's presses in the order they were made (two that overtook each other
  // would leave it holding the opposite of what the app shows). The returned turn ends when
  // it goes.
  class ToggleTurn;
  QCoro::Task<std::shared_ptr<ToggleTurn>> toggleTurn(QString key);

  // Note writes still on their way, by question: a read of the note waits for them, so that it
  // never shows the text a save is replacing or deleting.
  QHash<QString, int> noteWrites_;
  // Bookmark and flag writes by key: how many were started, how many have ended.
  QHash<QString, quint64> toggleTurnsTaken_;
  QHash<QString, quint64> toggleTurnsEnded_;

  BackendPort& port_;
  std::shared_ptr<const SealedBox> box_;
  // Counts endSession calls: a session reply that arrives after one belongs to a sign-in that
  // has ended.
  quint64 sessionEnds_ = 0;
  QList<MockFormat> formats_;
  std::function<QDateTime()> now_;
};
