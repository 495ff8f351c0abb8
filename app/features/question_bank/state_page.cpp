/*
 * Binds a page to an AppState and forwards its `changed` signal to stateChanged. While no state is
 * set, the single AppState instance is used. refreshNow lets only one reload run at a time.
 */
#include "state_page.h"

#include "data/app_state.h"

StatePage::StatePage(QObject* parent) : QObject(parent), opener_(defaultPracticeOpener()) {}

void StatePage::setAppState(AppState* state) {
  if (state == state_) return;
  // The old state's connection goes first, so it no longer redraws this page.
  disconnect(connection_);
  state_ = state;
  if (state_) connection_ = connect(state_, &AppState::changed, this, [this] { stateChanged(); });
  stateChanged();
}

void StatePage::componentComplete() {
  if (!state_) setAppState(AppState::instance());
}

AppState* StatePage::state() const { return state_ ? state_.data() : AppState::instance(); }

void StatePage::open(const PracticeStart& start) const {
  if (opener_) opener_(start.filter, start.title);
}

void StatePage::refresh() { refreshNow(); }

QCoro::Task<void> StatePage::refreshNow() {
  if (refreshing_) co_return;
  QPointer<StatePage> self(this);
  refreshing_ = true;
  emit changed();
  co_await state()->refresh();  // never throws
  // The page was destroyed while waiting, so nothing of it is touched.
  if (!self) co_return;
  refreshing_ = false;
  emit changed();
}
