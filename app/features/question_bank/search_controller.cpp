/*
 * Runs one bank search at a time and routes its outcome. A query that browse::searchQuery rejects
 * gets the too-short message, a BankException gets its own message, and an empty result gets the
 * no-hits message. Found questions open as a preset set titled by starts::search. By default the
 * opener goes to Practice and the messenger to Toast, and tests replace both.
 */
#include "search_controller.h"

#include <QLoggingCategory>

#include "browse_rules.h"
#include "data/app_state.h"
#include "data/bank_exception.h"
#include "practice_controller.h"
#include "toast.h"

Q_LOGGING_CATEGORY(lcSearch, "corvane.search")

SearchController::SearchController(QObject* parent)
    : StatePage(parent),
      presetOpener_([](const QList<Question>& questions, const PracticeStart& start) {
        QVariantList list;
        for (const Question& q : questions) list << QVariant::fromValue(q);
        Practice::instance()->openPreset(list, start.title);
      }),
      messenger_([](const QString& text) { Toast::show(text); }) {}

void SearchController::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit changed();
}

void SearchController::clear() { setQuery(QString()); }

void SearchController::search() { searchNow(); }

QCoro::Task<void> SearchController::searchNow() {
  // busy_ drops a second search while one is running; closed_ drops any search after the page has
  // closed.
  if (busy_ || closed_) co_return;
  const std::optional<QString> query = browse::searchQuery(query_);
  if (!query) {
    messenger_(browse::kTooShort);
    co_return;
  }
  // The QPointer lets the code after co_await see whether the controller was destroyed while
  // waiting.
  QPointer<SearchController> self(this);
  busy_ = true;
  emit changed();
  std::optional<QList<Question>> found;
  std::optional<QString> failure;
  try {
    found = co_await state()->bank()->search(*query);
  } catch (const BankException& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    // Anything else ends the search without a message.
    qCWarning(lcSearch) << "search failed:" << e.what();
  }
  // Once the page is destroyed or closed, nothing more happens: no message and no set.
  if (!self || closed_) co_return;
  busy_ = false;
  emit changed();
  // Any other exception leaves both `found` and `failure` empty, so the only effect is clearing
  // `busy`.
  if (failure) {
    messenger_(*failure);
  } else if (found && found->isEmpty()) {
    messenger_(browse::kNoHits);
  } else if (found) {
    presetOpener_(*found, starts::search(*query));
  }
}
