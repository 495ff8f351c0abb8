#pragma once

// The Questions tab: the header line, one tile per topic with its progress, and
// pull-to-refresh.

#include <qcoro/qcorotask.h>

#include <QVariantList>

#include "state_page.h"

class QuestionBankController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString header READ header NOTIFY changed)
  // [{id, name, fraction, trailing}] in service order; trailing is "" without statistics.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY listsChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  using StatePage::StatePage;

  QString header() const;
  QVariantList tiles() const;
  bool refreshing() const { return refreshing_; }

  // Pull-to-refresh: reloads the user's figures; `refreshing` until it completes.
  Q_INVOKABLE void refresh();
  QCoro::Task<void> refreshNow();

 private:
  bool refreshing_ = false;
};
