#pragma once

// The root router's logic. Each evaluation ("build") picks the top-level screen from the auth
// session and AppState, in this order: no auth session → sign-in; password recovery → new
// password; (not opened, no error, nothing scheduled → schedule one openSession to run after the
// next frame has been drawn); not opened → splash; not onboarded → onboarding; opened → home;
// an error → the start-up error page. It re-evaluates on every AppState notification.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QUrl>
#include <QtQmlIntegration>

class AppState;

class GateController : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // "signIn", "newPassword", "splash", "onboarding", "home" or "error".
  Q_PROPERTY(QString route READ route NOTIFY routeChanged)
  // The QML file of the route's screen, or an empty URL while that screen is not built yet
  // (the gate then shows a placeholder page naming it). Empty for "splash" and "error".
  Q_PROPERTY(QUrl screenUrl READ screenUrl NOTIFY routeChanged)
  Q_PROPERTY(QString screenName READ screenName NOTIFY routeChanged)
  Q_PROPERTY(bool scheduled READ scheduled NOTIFY scheduledChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY routeChanged)
  // The window whose next frame the scheduled openSession waits for; none: the next event loop
  // turn.
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

 public:
  explicit GateController(QObject* parent = nullptr);
  // Tests and tools pass their own AppState; QML uses the process-wide one.
  explicit GateController(AppState* state, QObject* parent = nullptr);

  QString route() const { return route_; }
  QUrl screenUrl() const;
  QString screenName() const;
  bool scheduled() const { return scheduled_; }
  QString errorMessage() const { return errorMessage_; }
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);

  // One build: evaluates the routing rules (and may schedule openSession).
  Q_INVOKABLE void evaluate();
  // The error page's buttons.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void signOut();

  // Screen file names by route, as they sit in the module (for tests and the placeholder text).
  static QString screenNameFor(const QString& route);
  static QString screenPathFor(const QString& route);

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void routeChanged();
  void scheduledChanged();
  void windowChanged();

 private:
  void attach();
  void scheduleAfterFrame();
  QCoro::Task<void> runOpenSession();

  QPointer<AppState> state_;
  QPointer<QQuickWindow> window_;
  QString route_;
  QString errorMessage_;  // as of the latest build: a new attempt clears AppState's at once
  bool scheduled_ = false;
  bool complete_ = false;
};
