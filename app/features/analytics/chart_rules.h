#pragma once

// The measuring rules of the two chart views, Bars and Legend, and the Charts singleton through
// which their QML reads them.

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace charts {

// Space to the left and to the right of each bar, the smallest bar and the smallest inner bar.
inline constexpr double kBarGap = 1.5;
inline constexpr double kMinBar = 2.0;
inline constexpr double kMinOverlay = 1.0;

// The largest value, and never less than 0.
qint64 barsMax(const QList<qint64>& values);

// Height of a bar: 2 when the maximum is 0, otherwise value × height ÷ max clamped to 2…height.
double barHeight(qint64 value, qint64 max, double height);

// Height of the inner bar over a value, on the same scale: none when the maximum or the overlay
// value is 0 or less, otherwise overlay × height ÷ max clamped to 1…height.
std::optional<double> overlayHeight(qint64 overlay, qint64 max, double height);

// Where one bar is drawn, in logical pixels from the chart's top left; `inner` is 0 when the bar
// has no inner bar.
struct BarGeometry {
  double x = 0;
  double width = 0;
  double height = 0;
  double inner = 0;
  bool operator==(const BarGeometry&) const = default;
};

// The bars of a chart `width` × `height` with one equal slot per value. Edges are put on whole
// device pixels (`dpr` device pixels per logical pixel) so the chart stays crisp at any width:
// every bar gets the same whole-pixel width, centred in its slot, and heights are rounded to a
// device pixel without going below the smallest sizes. `overlay` is ignored unless it has one
// entry per value.
QList<BarGeometry> layoutBars(const QList<qint64>& values,
                              const std::optional<QList<qint64>>& overlay, double width,
                              double height, double dpr = 1.0);

// The label under each of `count` bars from a map (or list) of bar index → text; "" where there
// is none. Empty when no bar has a label, so the chart drops its label row.
QStringList labelTexts(const QVariant& labels, int count);

// What a screen reader announces for each bar (and its tooltip shows): the given name where there
// is one, otherwise "Bar {n} of {count}: {value}".
QStringList barNames(const QList<qint64>& values, const QStringList& names);

// Whole numbers from a QML list (numbers are rounded; anything else counts as 0).
QList<qint64> toIntegers(const QVariant& list);

}  // namespace charts

// The chart rules for QML.
class Charts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static Charts* instance();
  static Charts* create(QQmlEngine*, QJSEngine*);

  // [{x, width, height, inner}] for Bars (overlay: a list, or null/undefined for none).
  Q_INVOKABLE QVariantList layout(const QVariant& values, const QVariant& overlay, double width,
                                  double height, double dpr) const;
  Q_INVOKABLE QStringList barNames(const QVariant& values, const QVariant& names) const {
    return charts::barNames(charts::toIntegers(values), names.toStringList());
  }
  Q_INVOKABLE QStringList labelTexts(const QVariant& labels, int count) const {
    return charts::labelTexts(labels, count);
  }

 private:
  Charts() = default;
};
