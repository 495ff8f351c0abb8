#pragma once

// MockSaver: keeps a running paper's chosen options on the service as they change, so that a
// crash, a closed window or a lost connection loses nothing. Changes are sent in the background,
// one request at a time (so an older choice never overtakes a newer one); what fails for the
// network is merged with later changes and sent again after a growing pause. Nothing here ever
// blocks the page or shows a message.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class RemoteBank;

class MockSaver : public QObject {
  Q_OBJECT

 public:
  explicit MockSaver(QObject* parent = nullptr);

  // Starts saving for the paper; changes before this are ignored.
  void begin(RemoteBank* bank, const QString& mockId);
  // The option chosen for a question changed.
  void changed(const QString& questionId, int option);
  // No more sends: the paper was marked or left. Changes not yet sent are dropped.
  void stop();

  bool active() const { return bank_ && !stopped_; }
  // Changes not yet confirmed by the service (waiting or on the way).
  int unsaved() const { return int(pending_.size() + inFlight_.size()); }
  bool retryScheduled() const { return retry_.isActive(); }
  int failures() const { return failures_; }
  // The pause before the next attempt after `failures` failures in a row: 1 s, doubling, at most
  // 30 s.
  static int retryDelayMs(int failures);
  // Tests shorten the pauses (a factor applied to retryDelayMs).
  void setDelayScale(double scale) { delayScale_ = scale; }

 signals:
  // A save was confirmed (`saved`) or failed (`saved` false); for tests and logging.
  void attempted(bool saved);

 private:
  QCoro::Task<void> flush();
  void schedule();

  QPointer<RemoteBank> bank_;
  QString mockId_;
  QHash<QString, int> pending_;
  QHash<QString, int> inFlight_;
  bool sending_ = false;
  bool stopped_ = false;
  int failures_ = 0;
  double delayScale_ = 1.0;
  QTimer retry_;
};
