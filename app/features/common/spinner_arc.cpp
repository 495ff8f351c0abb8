#include "features/common/spinner_arc.h"

#include <QPainter>
#include <QPen>

SpinnerArc::SpinnerArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::transparent);
}

void SpinnerArc::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit changed();
  update();
}

void SpinnerArc::setStrokeWidth(qreal width) {
  if (qFuzzyCompare(width, strokeWidth_)) return;
  strokeWidth_ = width;
  emit changed();
  update();
}

void SpinnerArc::setSweep(qreal degrees) {
  if (qFuzzyCompare(degrees, sweep_)) return;
  sweep_ = degrees;
  emit changed();
  update();
}

void SpinnerArc::paint(QPainter* painter) {
  const qreal inset = strokeWidth_ / 2;
  const QRectF box = boundingRect().adjusted(inset, inset, -inset, -inset);
  if (box.isEmpty() || strokeWidth_ <= 0) return;
  QPen pen(color_, strokeWidth_);
  pen.setCapStyle(Qt::RoundCap);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(pen);
  // QPainter counts sixteenths of a degree, anticlockwise from three o'clock: start at twelve
  // and run clockwise.
  painter->drawArc(box, 90 * 16, -qRound(sweep_ * 16));
}
