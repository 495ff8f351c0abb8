#pragma once

// The root router's logic. Each evaluation ("build") picks the top-level screen from the auth
// session and AppState, in this order: the program's stored auth session not read yet → splash
// (the read runs once, after the next frame has been drawn); no auth session → sign-in; password
// recovery → new password; (not opened, no error, nothing scheduled → schedule one openSession to
// run after the next frame has been drawn); not opened → splash; not onboarded → onboarding; opened
// → home; an error → the start-up error page. It re-evaluates on every AppState notification. When
// the top-level screen changes, every page opened above the old one closes.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QUrl>
#include <QtQmlIntegration>
#include <functional>

#include "shell/router.h"

class AppState;
class QQmlComponent;

class GateController : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // "signIn", "newPassword", "splash", "onboarding", "home" or "error".
  Q_PROPERTY(QString route READ route NOTIFY routeChanged)
  // The destination whose page the gate shows (sign-in, new password, onboarding, home); only
  // meaningful while hasScreen.
  Q_PROPERTY(Router::Destination destination READ destination NOTIFY routeChanged)
  Q_PROPERTY(bool hasScreen READ hasScreen NOTIFY routeChanged)
  // The registered page of the destination (empty when none is registered: the gate names it).
  Q_PROPERTY(QUrl screenUrl READ screenUrl NOTIFY routeChanged)
  Q_PROPERTY(bool scheduled READ scheduled NOTIFY scheduledChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY routeChanged)
  // The window whose next frame the scheduled openSession waits for; none: the next event loop
  // turn.
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

 public:
  explicit GateController(QObject* parent = nullptr);
  // Tests and tools pass their own AppState and router; QML uses the process-wide ones.
  explicit GateController(AppState* state, Router* router = nullptr, QObject* parent = nullptr);

  QString route() const { return route_; }
  Router::Destination destination() const { return destination_; }
  bool hasScreen() const;
  QUrl screenUrl() const;
  bool scheduled() const { return scheduled_; }
  QString errorMessage() const { return errorMessage_; }
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);

  // The program's reading of the stored auth session (the OS credential store). The next gate
  // built runs it after its first frame and shows the splash screen until it has finished, so
  // the store never holds up the window. A failure is logged and leaves the user signed out.
  static void restoreAfterFirstFrame(std::function<QCoro::Task<void>()> restore);

  // One build: evaluates the routing rules (and may schedule openSession).
  Q_INVOKABLE void evaluate();
  // The error page's buttons.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void signOut();

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void routeChanged();
  void scheduledChanged();
  void windowChanged();

 private:
  void attach();
  void scheduleAfterFrame(std::function<void()> run);
  QCoro::Task<void> runOpenSession();
  QCoro::Task<void> runRestore(std::function<QCoro::Task<void>()> restore);
  // Starts loading the home shell's QML on the engine's loader thread while the splash waits
  // for the service, so that the home screen is ready to build when the session opens.
  void prepareHome();
  // A sign-in link (password recovery, a sign-up to confirm) is for someone signed out: one that
  // comes while a user's session is open is dropped, or it would open at the next sign-out.
  void dropAuthLinks();

  QPointer<AppState> state_;
  QPointer<Router> router_;
  QPointer<QQuickWindow> window_;
  QString route_;
  Router::Destination destination_ = Router::SignIn;
  QString errorMessage_;  // as of the latest build: a new attempt clears AppState's at once
  bool scheduled_ = false;
  bool restoring_ = false;
  bool complete_ = false;
  // A frame showing the splash screen has been drawn since the route became "splash": work
  // that waits for the splash to be on screen need not wait for another frame.
  bool splashDrawn_ = false;
  QPointer<QQmlComponent> preparedHome_;
};
