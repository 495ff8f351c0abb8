#include "features/common/view_rules.h"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

namespace views {

double statTileWidth(double available, int count) {
  if (count <= 0) return std::max(0.0, available);
  return std::max(0.0, (available - kStatRowGap * (count - 1)) / count);
}

bool statRowCompact(double available, int count) {
  if (count <= 0) return false;
  return statTileWidth(available, count) < kStatRowCompactBelow;
}

double meterFill(double fraction) {
  if (std::isnan(fraction)) return 0.0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace views

ViewRules* ViewRules::instance() {
  static ViewRules* rules = new ViewRules;
  return rules;
}

ViewRules* ViewRules::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}
