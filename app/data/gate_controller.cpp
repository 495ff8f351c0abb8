#include "data/gate_controller.h"

#include <QFile>
#include <QTimer>

#include "data/app_state.h"

// Built by QML: the first build waits for componentComplete, when `window` is known.
GateController::GateController(QObject* parent) : QObject(parent), state_(AppState::instance()) {
  attach();
}

// Built from C++ there is no completion step: the first build happens now.
GateController::GateController(AppState* state, QObject* parent) : QObject(parent), state_(state) {
  attach();
  complete_ = true;
  evaluate();
}

void GateController::attach() {
  if (state_) connect(state_, &AppState::changed, this, &GateController::evaluate);
}

void GateController::componentComplete() {
  complete_ = true;
  evaluate();
}

void GateController::setWindow(QQuickWindow* window) {
  if (window_ == window) return;
  window_ = window;
  emit windowChanged();
}

QString GateController::screenNameFor(const QString& route) {
  if (route == QLatin1String("signIn")) return QStringLiteral("SignInScreen");
  if (route == QLatin1String("newPassword")) return QStringLiteral("NewPasswordScreen");
  if (route == QLatin1String("onboarding")) return QStringLiteral("OnboardingScreen");
  if (route == QLatin1String("home")) return QStringLiteral("HomeShell");
  if (route == QLatin1String("splash")) return QStringLiteral("SplashScreen");
  return QString();
}

QString GateController::screenPathFor(const QString& route) {
  if (route == QLatin1String("signIn")) return QStringLiteral("features/sign_in/SignInScreen.qml");
  if (route == QLatin1String("newPassword"))
    return QStringLiteral("features/sign_in/NewPasswordScreen.qml");
  if (route == QLatin1String("onboarding"))
    return QStringLiteral("features/profile/OnboardingScreen.qml");
  if (route == QLatin1String("home")) return QStringLiteral("features/home/HomeShell.qml");
  return QString();
}

QUrl GateController::screenUrl() const {
  const QString path = screenPathFor(route_);
  if (path.isEmpty()) return {};
  const QString resource = QStringLiteral(":/qt/qml/Corvane/") + path;
  if (!QFile::exists(resource)) return {};
  return QUrl(QStringLiteral("qrc") + resource);
}

QString GateController::screenName() const { return screenNameFor(route_); }

void GateController::evaluate() {
  if (!state_ || !complete_) return;
  QString next;
  if (!state_->signedIn()) {
    next = QStringLiteral("signIn");
  } else if (state_->recovering()) {
    next = QStringLiteral("newPassword");
  } else {
    if (!state_->opened() && !state_->hasError() && !scheduled_) {
      scheduled_ = true;
      emit scheduledChanged();
      scheduleAfterFrame();
    }
    if (state_->hasError()) {
      next = QStringLiteral("error");
    } else if (!state_->opened()) {
      next = QStringLiteral("splash");
    } else if (!state_->profile().onboarded) {
      next = QStringLiteral("onboarding");
    } else {
      next = QStringLiteral("home");
    }
  }
  const QString message = state_->errorText();
  // The error text can change while the route stays "error" (a new failed attempt).
  if (next != route_ || message != errorMessage_) {
    route_ = next;
    errorMessage_ = message;
    emit routeChanged();
  }
}

void GateController::scheduleAfterFrame() {
  QPointer<GateController> self(this);
  auto run = [self] {
    if (self) self->runOpenSession();
  };
  if (window_) {
    // frameSwapped may come from the render thread: queue the call back to this thread.
    connect(window_, &QQuickWindow::frameSwapped, this, run,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window_->update();
  } else {
    QTimer::singleShot(0, this, run);
  }
}

QCoro::Task<void> GateController::runOpenSession() {
  QPointer<GateController> self(this);
  QPointer<AppState> state = state_;
  if (state) co_await state->openSession();
  if (!self) co_return;
  scheduled_ = false;
  emit scheduledChanged();
}

// "Try again" counts as the gate's own attempt: otherwise the notification that the new
// attempt's refresh makes half-way would let the gate start a second, overlapping one.
void GateController::retry() {
  if (!state_ || scheduled_) return;
  scheduled_ = true;
  emit scheduledChanged();
  runOpenSession();
}

void GateController::signOut() {
  if (state_) state_->requestSignOut();
}
