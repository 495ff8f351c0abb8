#pragma once

// The Questions tab: the header line, one tile per topic with its progress, and
// pull-to-refresh.

#include <QVariantList>

#include "state_page.h"

class QuestionBankController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString header READ header NOTIFY changed)
  // [{id, name, fraction, trailing}] in service order; trailing is "" without statistics.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY listsChanged)

 public:
  using StatePage::StatePage;

  QString header() const;
  QVariantList tiles() const;
};
