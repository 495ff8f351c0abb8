/*
 * Turns the bar values that QML hands over into bar geometry, label rows and screen-reader names,
 * and exposes them through one process-wide Charts singleton. QML values arrive as QVariant and
 * pass through toIntegers first. layoutBars then scales every bar against the largest value of the
 * same list, so one tall value shrinks all the others, and it snaps each edge to the device pixel
 * grid. The singleton is built once and never freed, and it is handed to the QML engine with C++
 * ownership.
 */
#include "features/analytics/chart_rules.h"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// To the nearest device pixel.
double snap(double v, double dpr) { return std::round(v * dpr) / dpr; }

}  // namespace

// Starting at 0 means a list of only negative values gives 0, and barHeight then draws every bar
// at kMinBar.
qint64 barsMax(const QList<qint64>& values) {
  qint64 max = 0;
  for (qint64 v : values) max = std::max(max, v);
  return max;
}

// Example: value 30, max 60, height 100 gives 50. A value of 0 still gets 2 from the clamp's
// floor. A negative height leaves the upper bound at kMinBar.
double barHeight(qint64 value, qint64 max, double height) {
  if (max <= 0) return kMinBar;
  const double h = double(value) * height / double(max);
  return std::clamp(h, kMinBar, std::max(kMinBar, height));
}

std::optional<double> overlayHeight(qint64 overlay, qint64 max, double height) {
  if (max <= 0 || overlay <= 0) return std::nullopt;
  const double h = double(overlay) * height / double(max);
  return std::clamp(h, kMinOverlay, std::max(kMinOverlay, height));
}

QList<BarGeometry> layoutBars(const QList<qint64>& values,
                              const std::optional<QList<qint64>>& overlay, double width,
                              double height, double dpr) {
  QList<BarGeometry> out;
  if (values.isEmpty()) return out;
  // Written as !(dpr > 0) so that a NaN ratio also falls back to 1, along with 0 and negative
  // ratios.
  if (!(dpr > 0)) dpr = 1.0;
  const qint64 max = barsMax(values);
  const bool inner = overlay && overlay->size() == values.size();
  // A negative width counts as 0, which leaves every bar one device pixel wide at x 0.
  const double slot = std::max(0.0, width) / values.size();
  // One whole-pixel width for every bar, at least one device pixel.
  const double barWidth = std::max(1.0 / dpr, std::floor((slot - 2 * kBarGap) * dpr) / dpr);
  out.reserve(values.size());
  for (qsizetype i = 0; i < values.size(); ++i) {
    BarGeometry g;
    // Example: width 300, 10 values, dpr 2 gives a slot of 30 and a bar width of floor((30 − 3) ×
    // 2) ÷ 2 = 27, so bar 0 sits at 1.5.
    g.x = snap(i * slot + (slot - barWidth) / 2, dpr);
    g.width = barWidth;
    const double h = barHeight(values[i], max, height);
    // Snapping can round a height below the minimum or above the chart, so it is clamped again
    // after snapping.
    g.height = std::clamp(snap(h, dpr), kMinBar, std::max(kMinBar, height));
    if (inner) {
      if (const auto o = overlayHeight(overlay->at(i), max, height))
        g.inner = std::clamp(snap(*o, dpr), kMinOverlay, std::max(kMinOverlay, height));
    }
    out << g;
  }
  return out;
}

// A map wins over a list. Its keys are decimal index strings, as performance_controller's
// indexed() builds them. A value that is neither a map nor a list gives empty texts, and so an
// empty result.
QStringList labelTexts(const QVariant& labels, int count) {
  QStringList out;
  bool any = false;
  const QVariantMap map = labels.toMap();
  const QVariantList list = labels.toList();
  for (int i = 0; i < count; ++i) {
    QString text;
    if (!map.isEmpty())
      text = map.value(QString::number(i)).toString();
    else if (i < list.size())
      text = list.at(i).toString();
    any = any || !text.isEmpty();
    out << text;
  }
  return any ? out : QStringList();
}

QStringList barNames(const QList<qint64>& values, const QStringList& names) {
  QStringList out;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i < names.size() && !names.at(i).isEmpty())
      out << names.at(i);
    else
      out << QStringLiteral("Bar %1 of %2: %3").arg(i + 1).arg(values.size()).arg(values.at(i));
  }
  return out;
}

QList<qint64> toIntegers(const QVariant& list) {
  QList<qint64> out;
  for (const QVariant& v : list.toList()) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Non-numeric, NaN and infinite entries become 0. llround takes halves away from zero, so 2.5
    // becomes 3.
    out << (ok && std::isfinite(d) ? qint64(std::llround(d)) : 0);
  }
  return out;
}

}  // namespace charts

Charts* Charts::instance() {
  // A function-local static, so it is initialised once even with concurrent first calls. It is
  // never deleted.
  static Charts* rules = new Charts;
  return rules;
}

Charts* Charts::create(QQmlEngine*, QJSEngine*) {
  // C++ ownership stops the engine from deleting the shared instance it receives from create.
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

QVariantList Charts::layout(const QVariant& values, const QVariant& overlay, double width,
                            double height, double dpr) const {
  std::optional<QList<qint64>> inner;
  // An undefined overlay arrives invalid and a null one arrives null, and both mean no inner bars.
  // layoutBars drops any other overlay whose length differs from values.
  if (overlay.isValid() && !overlay.isNull()) inner = charts::toIntegers(overlay);
  QVariantList out;
  for (const charts::BarGeometry& g :
       charts::layoutBars(charts::toIntegers(values), inner, width, height, dpr))
    out << QVariantMap{{QStringLiteral("x"), g.x},
                       {QStringLiteral("width"), g.width},
                       {QStringLiteral("height"), g.height},
                       {QStringLiteral("inner"), g.inner}};
  return out;
}
