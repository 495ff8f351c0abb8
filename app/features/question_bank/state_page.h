#pragma once

// StatePage: the base of the controllers of pages that show what AppState holds and start
// practice sets from it. Each AppState notification gives `listsChanged` (the lists a page
// repeats over, rebuilt only then so that keyboard focus survives the user's own choices) and
// `changed` (everything else); the page's own choices give `changed` only. Sets start through
// one opener, which tests replace to see what would be opened. Pull-to-refresh reloads the
// user's figures through AppState.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include "practice_starts.h"

class AppState;

class StatePage : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)

  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  explicit StatePage(QObject* parent = nullptr);

  // The state to show; AppState's one instance unless set (tests).
  void setAppState(AppState* state);
  void setOpener(PracticeOpener opener) { opener_ = std::move(opener); }

  bool refreshing() const { return refreshing_; }
  // Reloads the user's figures; `refreshing` until that completes (a second call meanwhile does
  // nothing).
  Q_INVOKABLE void refresh();
  QCoro::Task<void> refreshNow();

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void changed();
  void listsChanged();

 protected:
  AppState* state() const;
  void open(const PracticeStart& start) const;
  // Redraws: the state changed, or the page's own choice did.
  void stateChanged() {
    emit listsChanged();
    emit changed();
  }

 private:
  QPointer<AppState> state_;
  QMetaObject::Connection connection_;
  PracticeOpener opener_;
  bool refreshing_ = false;
};
