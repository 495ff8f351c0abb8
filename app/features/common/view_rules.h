#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace views {

// Gap between the tiles of a stat row, and the tile width below which the row turns compact.
inline constexpr double kStatRowGap = 8.0;
inline constexpr double kStatRowCompactBelow = 130.0;

// The width each of `count` tiles gets in `available` px of width.
double statTileWidth(double available, int count);
// True when the tiles of a row would be narrower than 130 px each.
bool statRowCompact(double available, int count);
// The filled share of a meter: the fraction clamped to 0–1; a missing value (NaN) is empty.
double meterFill(double fraction);

}  // namespace views

// The measuring rules of the shared views, for their QML.
class ViewRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static ViewRules* instance();
  static ViewRules* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE double statTileWidth(double available, int count) const {
    return views::statTileWidth(available, count);
  }
  Q_INVOKABLE bool statRowCompact(double available, int count) const {
    return views::statRowCompact(available, count);
  }
  Q_INVOKABLE double meterFill(double fraction) const { return views::meterFill(fraction); }

 private:
  ViewRules() = default;
};
