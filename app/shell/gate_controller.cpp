#include "shell/gate_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <utility>

#include "data/app_state.h"
#include "deep_link.h"

namespace {

std::function<QCoro::Task<void>()>& pendingRestore() {
  static std::function<QCoro::Task<void>()> restore;
  return restore;
}

}  // namespace

void GateController::restoreAfterFirstFrame(std::function<QCoro::Task<void>()> restore) {
  pendingRestore() = std::move(restore);
}

// Built by QML: the first build waits for componentComplete, when `window` is known.
GateController::GateController(QObject* parent)
    : QObject(parent), state_(AppState::instance()), router_(Router::instance()) {
  attach();
}

// Built from C++ there is no completion step: the first build happens now.
GateController::GateController(AppState* state, Router* router, QObject* parent)
    : QObject(parent), state_(state), router_(router) {
  attach();
  complete_ = true;
  evaluate();
}

void GateController::attach() {
  if (state_) connect(state_, &AppState::changed, this, &GateController::evaluate);
  connect(deep_link::DeepLinks::instance(), &deep_link::DeepLinks::received, this,
          &GateController::dropAuthLinks);
}

void GateController::dropAuthLinks() {
  // Signed in: on the home shell, onboarding, or the page saying the session could not open.
  if (route_ != QLatin1String("home") && route_ != QLatin1String("onboarding") &&
      route_ != QLatin1String("error"))
    return;
  auto* links = deep_link::DeepLinks::instance();
  if (links->hasPending()) links->take();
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

bool GateController::hasScreen() const {
  return route_ != QLatin1String("splash") && route_ != QLatin1String("error") && !route_.isEmpty();
}

QUrl GateController::screenUrl() const {
  if (!hasScreen()) return {};
  return Router::instance()->pageUrl(destination_);
}

void GateController::evaluate() {
  if (!state_ || !complete_) return;
  QString next;
  if (restoring_ || pendingRestore()) {
    next = QStringLiteral("splash");
    if (!restoring_) {
      restoring_ = true;
      scheduleAfterFrame(
          [this, restore = std::exchange(pendingRestore(), {})] { runRestore(restore); });
    }
  } else if (!state_->signedIn()) {
    next = QStringLiteral("signIn");
  } else if (state_->recovering()) {
    next = QStringLiteral("newPassword");
  } else {
    if (!state_->opened() && !state_->hasError() && !scheduled_) {
      scheduled_ = true;
      emit scheduledChanged();
      scheduleAfterFrame([this] { runOpenSession(); });
    }
    if (state_->hasError()) {
      next = QStringLiteral("error");
    } else if (!state_->opened()) {
      next = QStringLiteral("splash");
      prepareHome();
    } else if (!state_->profile().onboarded) {
      next = QStringLiteral("onboarding");
    } else {
      next = QStringLiteral("home");
    }
  }
  const QString message = state_->errorText();
  // The error text can change while the route stays "error" (a new failed attempt).
  if (next != route_ || message != errorMessage_) {
    const bool screenChanged = next != route_;
    route_ = next;
    if (next == QLatin1String("signIn")) destination_ = Router::SignIn;
    if (next == QLatin1String("newPassword")) destination_ = Router::NewPassword;
    if (next == QLatin1String("onboarding")) destination_ = Router::Onboarding;
    if (next == QLatin1String("home")) destination_ = Router::Home;
    // Pages belong to the screen they were opened from: a sign-in, sign-out or recovery
    // leaves none of them behind.
    if (screenChanged && router_) router_->popToRoot();
    if (screenChanged) splashDrawn_ = false;
    errorMessage_ = message;
    emit routeChanged();
  }
  dropAuthLinks();
}

void GateController::prepareHome() {
  if (preparedHome_ || !router_) return;
  QQmlEngine* engine = qmlEngine(this);
  const QUrl page = router_->pageUrl(Router::Home);
  if (!engine || page.isEmpty()) return;
  // The loader then finds the page's types compiled (or waits for the compile in progress).
  preparedHome_ = new QQmlComponent(engine, page, QQmlComponent::Asynchronous, this);
}

void GateController::scheduleAfterFrame(std::function<void()> start) {
  QPointer<GateController> self(this);
  auto run = [self, start] {
    if (!self) return;
    // The route is "splash" now: the frame just drawn showed the splash screen (the screen
    // follows the route at once, before the frame asked for is drawn).
    if (self->route_ == QLatin1String("splash")) self->splashDrawn_ = true;
    start();
  };
  // The splash screen is on screen already (the stored sign-in was read after its frame): the
  // next step starts at once instead of a frame later.
  if (splashDrawn_ && route_ == QLatin1String("splash")) {
    QTimer::singleShot(0, this, run);
    return;
  }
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
  // An attempt dropped because its sign-in ended publishes nothing: look again, so the user
  // signed in meanwhile gets a session of their own.
  evaluate();
}

QCoro::Task<void> GateController::runRestore(std::function<QCoro::Task<void>()> restore) {
  QPointer<GateController> self(this);
  try {
    co_await restore();
  } catch (const std::exception& e) {
    qWarning("the stored sign-in could not be read: %s", e.what());
  }
  if (!self) co_return;
  restoring_ = false;
  evaluate();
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
