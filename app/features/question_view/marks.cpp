/*
 * Sends the bookmark and flag buttons to AppState's toggles and shows a toast when a toggle
 * reports it was not saved. One lazily built instance serves QML. appState() falls back to
 * AppState::instance() when no state was set, or when the state that was set has since been
 * destroyed.
 */
#include "features/question_view/marks.h"

#include <QQmlEngine>

#include "data/app_state.h"
#include "features/common/toast.h"

QuestionMarks* QuestionMarks::instance() {
  static QuestionMarks* marks = new QuestionMarks;
  return marks;
}

QuestionMarks* QuestionMarks::create(QQmlEngine*, QJSEngine*) {
  // Without CppOwnership the QML engine could delete the object that instance() keeps returning.
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

AppState* QuestionMarks::appState() const { return state_ ? state_.data() : AppState::instance(); }

void QuestionMarks::toggleBookmark(const QString& questionId) { toggle(false, questionId); }

void QuestionMarks::toggleFlag(const QString& questionId) { toggle(true, questionId); }

QCoro::Task<void> QuestionMarks::toggle(bool flag, QString questionId) {
  AppState* state = appState();
  QCoro::Task<bool> change =
      flag ? state->toggleFlag(questionId) : state->toggleBookmark(questionId);
  const bool saved = co_await std::move(change);
  // The singleton outlives every page, so the message is shown even if the page has gone.
  if (!saved) Toast::show(flag ? marks::kFlagFailed : marks::kBookmarkFailed);
}
