#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QVariant>
#include <optional>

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

// How far the reading keys move a scrolling page: a line for Up and Down; a screen less one
// line for Page Up, Page Down, Space and Shift+Space; Home and End go to the ends.
inline constexpr double kScrollLine = 48.0;
// Where a page showing `viewHeight` px of `contentHeight`, scrolled to `y`, goes for `key`
// (a Qt::Key with its Qt::KeyboardModifiers), kept within the content; none for another key.
std::optional<double> scrollTarget(int key, int modifiers, double y, double viewHeight,
                                   double contentHeight);
// Where a page showing `viewHeight` px of `contentHeight`, scrolled to `y`, goes so that the item
// from `top` to `bottom` (content coordinates) is in sight with `margin` px around it, the last
// `bottomInset` px of the view being covered (a floating button). It stays put when the item is
// already in sight; an item taller than the view shows its top.
double revealTarget(double top, double bottom, double y, double viewHeight, double contentHeight,
                    double margin, double bottomInset);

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
  // The new scroll position, or null when the key is not a reading key.
  Q_INVOKABLE QVariant scrollTarget(int key, int modifiers, double y, double viewHeight,
                                    double contentHeight) const;
  Q_INVOKABLE double revealTarget(double top, double bottom, double y, double viewHeight,
                                  double contentHeight, double margin, double bottomInset) const {
    return views::revealTarget(top, bottom, y, viewHeight, contentHeight, margin, bottomInset);
  }

 private:
  ViewRules() = default;
};
