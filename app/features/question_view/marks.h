#pragma once

// QuestionMarks: what the bookmark and revision-flag buttons do. The change shows at once
// (AppState's optimistic toggle); when the service refuses it or cannot be reached, AppState
// puts it back and this says so, once, whichever button asked.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

class AppState;
class QQmlEngine;
class QJSEngine;

namespace marks {
inline const QString kBookmarkFailed =
    QStringLiteral("The bookmark could not be saved. Check your connection and try again.");
inline const QString kFlagFailed =
    QStringLiteral("The revision flag could not be saved. Check your connection and try again.");
}  // namespace marks

class QuestionMarks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static QuestionMarks* instance();
  static QuestionMarks* create(QQmlEngine*, QJSEngine*);

  // The state to toggle in; AppState's unless set (tests).
  void setAppState(AppState* state) { state_ = state; }

  Q_INVOKABLE void toggleBookmark(const QString& questionId);
  Q_INVOKABLE void toggleFlag(const QString& questionId);
  // Completes once the service has answered (and any message is queued).
  QCoro::Task<void> toggle(bool flag, QString questionId);

 private:
  QuestionMarks() = default;
  AppState* appState() const;

  QPointer<AppState> state_;
};
