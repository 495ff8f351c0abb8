#pragma once

// MockPageController: the Mock exams tab — the formats of the service session, a running paper
// to resume, and the recent results with their bars. It follows AppState: every notification
// rebuilds what the tab shows. MockInstructionsController: the rules page of one format.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <optional>

#include "data/models.h"

class AppState;

class MockPageController : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

  Q_PROPERTY(QString intro READ intro CONSTANT)
  // [{format (a MockFormat), title, subtitle}] in the service's order.
  Q_PROPERTY(QVariantList formats READ formats NOTIFY changed)
  // The user's running paper, when there is one to take up again.
  Q_PROPERTY(bool hasOpenPaper READ hasOpenPaper NOTIFY changed)
  Q_PROPERTY(QString resumeTitle READ resumeTitle NOTIFY changed)
  Q_PROPERTY(QString resumeSubtitle READ resumeSubtitle NOTIFY changed)
  // "Recent results" is shown (analytics loaded, at least one paper).
  Q_PROPERTY(bool recentVisible READ recentVisible NOTIFY changed)
  // The bar card: two or more papers.
  Q_PROPERTY(bool barsVisible READ barsVisible NOTIFY changed)
  Q_PROPERTY(QVariantList barValues READ barValues NOTIFY changed)
  // [{title, subtitle}] for the ten most recent papers.
  Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY changed)
  // The tab is the one on screen: coming back to it from a page above asks for a running paper.
  Q_PROPERTY(bool shown MEMBER shown_)

 public:
  // Milliseconds since the epoch, on the device's clock.
  using Clock = std::function<qint64()>;

  explicit MockPageController(QObject* parent = nullptr);

  void setAppState(AppState* state);
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // How long to wait before asking again for a marking the figures do not hold yet (tests).
  void setMarkRetryMs(int ms) { markRetryMs_ = ms; }

  void classBegin() override {}
  void componentComplete() override;

  QString intro() const;
  QVariantList formats() const;
  bool hasOpenPaper() const;
  QString resumeTitle() const;
  QString resumeSubtitle() const;
  bool recentVisible() const;
  bool barsVisible() const;
  QVariantList barValues() const;
  QVariantList recentRows() const;
  const std::optional<OpenPaper>& openPaper() const { return openPaper_; }

  // Asks the service for a running paper (when the tab appears, and after a paper ends).
  Q_INVOKABLE void refreshOpenPaper();
  QCoro::Task<void> loadOpenPaper();
  // The inputs of the paper page that takes up the running paper: {format, resumeId}.
  Q_INVOKABLE QVariantMap resumeInputs() const;

 signals:
  void changed();

 private:
  AppState* appState() const;
  qint64 now() const;
  void onStateChanged();
  QList<MockSummary> mocks() const;

  QPointer<AppState> state_;
  bool connected_ = false;
  bool shown_ = false;
  std::optional<OpenPaper> openPaper_;
  quint64 generation_ = 0;
  // What the last look at the service was based on: a new marking or session asks again.
  QString seen_;
  QTimer expiry_;
  // The service marks a paper that ran out unsubmitted once its grace for a late submission has
  // passed: the figures are then asked for again, so that the result shows.
  static constexpr qint64 kMarkedAfterMs = 31000;
  // Asked again this often, this many times, while the figures do not hold it yet.
  static constexpr int kMarkTries = 4;
  int markRetryMs_ = 10000;
  int markTries_ = 0;
  void askForTheMarking();
  QTimer marked_;
  qint64 endsAt_ = 0;  // of the open paper the timers are for
  void onExpired();
  Clock clock_;
};

class MockInstructionsController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QVariant format READ formatVariant WRITE setFormat NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString questionsText READ questionsText NOTIFY changed)
  Q_PROPERTY(QString minutesText READ minutesText NOTIFY changed)
  Q_PROPERTY(QString perQuestionText READ perQuestionText NOTIFY changed)
  Q_PROPERTY(QStringList rules READ rules CONSTANT)

 public:
  explicit MockInstructionsController(QObject* parent = nullptr);

  QVariant formatVariant() const { return QVariant::fromValue(format_); }
  void setFormat(const QVariant& v);
  QString title() const { return format_.name; }
  QString questionsText() const { return QString::number(format_.questions); }
  QString minutesText() const { return QString::number(format_.minutes); }
  QString perQuestionText() const;
  QStringList rules() const;

 signals:
  void changed();

 private:
  MockFormat format_;
};
