#pragma once

// The search page: the query, the three-letter rule, the search itself (busy while it runs) and
// the found questions handed over as a practice set. The query stays when that set closes.

#include <qcoro/qcorotask.h>

#include <QList>
#include <functional>

#include "data/models.h"
#include "state_page.h"

class SearchController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  // Opens the found questions as a set; a practice page in the app, tests record the call.
  using PresetOpener = std::function<void(const QList<Question>&, const PracticeStart&)>;
  // Shows a transient message; the toast queue in the app.
  using Messenger = std::function<void(const QString&)>;

  explicit SearchController(QObject* parent = nullptr);

  QString query() const { return query_; }
  void setQuery(const QString& query);
  bool busy() const { return busy_; }

  void setPresetOpener(PresetOpener opener) { presetOpener_ = std::move(opener); }
  void setMessenger(Messenger messenger) { messenger_ = std::move(messenger); }

  // The search icon, or Enter in the field.
  Q_INVOKABLE void search();
  QCoro::Task<void> searchNow();
  // Esc: empties the field.
  Q_INVOKABLE void clear();
  // The page has been closed: a reply still on its way opens nothing and says nothing.
  Q_INVOKABLE void close() { closed_ = true; }

 private:
  QString query_;
  bool busy_ = false;
  bool closed_ = false;
  PresetOpener presetOpener_;
  Messenger messenger_;
};
