#pragma once

// The arc of the busy spinner: a round-capped arc of `sweep` degrees starting at twelve o'clock,
// drawn with QPainter into the item's texture. Spinner rotates it and animates the sweep. Drawn
// this way the spinner needs neither the Shapes module nor a multisampled layer.

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

class SpinnerArc : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
  Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY changed)

 public:
  explicit SpinnerArc(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);
  qreal sweep() const { return sweep_; }
  void setSweep(qreal degrees);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor color_ = Qt::black;
  qreal strokeWidth_ = 4;
  qreal sweep_ = 90;
};
