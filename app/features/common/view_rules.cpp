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

std::optional<double> scrollTarget(int key, int modifiers, double y, double viewHeight,
                                   double contentHeight) {
  const double end = std::max(0.0, contentHeight - viewHeight);
  const double screen = std::max(kScrollLine, viewHeight - kScrollLine);
  // Other modifiers belong to shortcuts, not to reading.
  const int extra = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (extra != 0) return std::nullopt;
  const bool shift = modifiers & Qt::ShiftModifier;
  double to = y;
  switch (key) {
    case Qt::Key_Up:
      to = y - kScrollLine;
      break;
    case Qt::Key_Down:
      to = y + kScrollLine;
      break;
    case Qt::Key_PageUp:
      to = y - screen;
      break;
    case Qt::Key_PageDown:
      to = y + screen;
      break;
    case Qt::Key_Space:
      to = shift ? y - screen : y + screen;
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = end;
      break;
    default:
      return std::nullopt;
  }
  return std::clamp(to, 0.0, end);
}

double revealTarget(double top, double bottom, double y, double viewHeight, double contentHeight,
                    double margin, double bottomInset) {
  const double end = std::max(0.0, contentHeight - viewHeight);
  const double seen = viewHeight - bottomInset;  // the part of the view left uncovered
  double to = y;
  if (bottom - top + 2 * margin > seen || top - margin < y)
    to = top - margin;
  else if (bottom + margin > y + seen)
    to = bottom + margin - seen;
  return std::clamp(to, 0.0, end);
}

}  // namespace views

QVariant ViewRules::scrollTarget(int key, int modifiers, double y, double viewHeight,
                                 double contentHeight) const {
  const auto to = views::scrollTarget(key, modifiers, y, viewHeight, contentHeight);
  return to ? QVariant(*to) : QVariant::fromValue(nullptr);
}

ViewRules* ViewRules::instance() {
  static ViewRules* rules = new ViewRules;
  return rules;
}

ViewRules* ViewRules::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}
