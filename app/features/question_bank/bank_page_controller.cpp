#include "bank_page_controller.h"

#include "browse_rules.h"
#include "data/app_state.h"

QString QuestionBankController::header() const { return browse::bankHeader(state()->analytics()); }

QVariantList QuestionBankController::tiles() const {
  QVariantList out;
  const auto& analytics = state()->analytics();
  for (const Category& c : state()->categories()) {
    const auto stat = browse::categoryStat(analytics, c.id);
    out << QVariantMap{{"id", c.id},
                       {"name", c.name},
                       {"fraction", browse::areaFraction(stat)},
                       {"trailing", browse::areaTrailing(stat)}};
  }
  return out;
}
