#pragma once

// The controllers of the two sheets the question view opens once an answer is known: the
// user's private note on the question, and a problem report to the editors. Each lives inside
// its sheet, which lives on the page that opened it; a reply that arrives after the page has
// gone is dropped.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "data/models.h"

class RemoteBank;

namespace sheets {

inline constexpr int kNoteMaxLength = 2000;
inline constexpr int kReportDetailsMaxLength = 1000;

struct Reason {
  QString key;
  QString label;
};
// The reasons of a report, in the order they are offered.
const QList<Reason>& reportReasons();

// "Report a problem", with " with Q{ref}" when ref is 1 or more.
QString reportHeading(const Question& q);

inline const QString kNoteLoadFailed =
    QStringLiteral("Your note could not be opened. Check your connection and try again.");
inline const QString kNoteSaveFailed =
    QStringLiteral("Your note could not be saved. Check your connection and try again.");
inline const QString kReportSent = QStringLiteral("Thank you. An editor will check this question.");
inline const QString kReportFailed =
    QStringLiteral("The report could not be sent. Please try again.");

}  // namespace sheets

class NoteSheetController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString questionId READ questionId WRITE setQuestionId NOTIFY questionIdChanged)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)
  // A load or a save is running.
  Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

 public:
  explicit NoteSheetController(QObject* parent = nullptr);

  // The bank to use; AppState's unless set (tests).
  void setBank(RemoteBank* bank) { bank_ = bank; }

  QString questionId() const { return questionId_; }
  void setQuestionId(const QString& id);
  int maxLength() const { return sheets::kNoteMaxLength; }
  bool pending() const { return pending_ > 0; }

  // Fetches the saved note; `loaded` follows on success. A failed load opens no sheet and says
  // so.
  Q_INVOKABLE void load();
  // Stores the text (trimmed; blank deletes); `saved` follows on success. A failed save says so
  // and leaves the text as typed.
  Q_INVOKABLE void save(const QString& text);

 signals:
  void questionIdChanged();
  void pendingChanged();
  void loaded(const QString& text);
  void saved();

 private:
  RemoteBank* bank() const;
  QCoro::Task<void> loadNote();
  QCoro::Task<void> saveNote(QString text);
  void setPending(int delta);

  QString questionId_;
  QPointer<RemoteBank> bank_;
  int pending_ = 0;
};

class ReportSheetController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // A Question.
  Q_PROPERTY(QVariant question READ questionVariant WRITE setQuestion NOTIFY questionChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY questionChanged)
  // [{key, label}] in display order.
  Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
  Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
  Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY detailsChanged)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)
  Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

 public:
  explicit ReportSheetController(QObject* parent = nullptr);

  void setBank(RemoteBank* bank) { bank_ = bank; }

  QVariant questionVariant() const { return QVariant::fromValue(question_); }
  void setQuestion(const QVariant& v);
  QString heading() const { return sheets::reportHeading(question_); }
  QVariantList reasons() const;
  QString reason() const { return reason_; }
  void setReason(const QString& key);
  QString details() const { return details_; }
  void setDetails(const QString& text);
  int maxLength() const { return sheets::kReportDetailsMaxLength; }
  bool pending() const { return pending_ > 0; }

  // Sends one report with the selected reason and the trimmed details. Success: `sent`, then
  // the thank-you message. Any failure: the failure message; reason and details stay.
  Q_INVOKABLE void send();

 signals:
  void questionChanged();
  void reasonChanged();
  void detailsChanged();
  void pendingChanged();
  void sent();

 private:
  RemoteBank* bank() const;
  QCoro::Task<void> sendReport(QString questionId, QString reason, QString details);

  Question question_;
  QString reason_ = QStringLiteral("wrong_answer");
  QString details_;
  QPointer<RemoteBank> bank_;
  int pending_ = 0;
};
