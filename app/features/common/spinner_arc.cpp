#include "features/common/spinner_arc.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

constexpr qint64 kTurnMs = 1100;
constexpr qint64 kSweepMs = 700;  // each way
constexpr qreal kSweepFrom = 30;
constexpr qreal kSweepTo = 270;
constexpr int kStepMs = 16;  // 60 steps a second

// Slow at both ends, fast in the middle.
qreal inOutQuad(qreal t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

}  // namespace

SpinnerArc::SpinnerArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::transparent);
  timer_.setInterval(kStepMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &SpinnerArc::step);
}

qreal SpinnerArc::rotationAt(qint64 ms) { return qreal(ms % kTurnMs) * 360 / kTurnMs; }

qreal SpinnerArc::sweepAt(qint64 ms) {
  const qint64 phase = ms % (2 * kSweepMs);
  const qreal growing = inOutQuad(qreal(phase % kSweepMs) / kSweepMs);
  const qreal t = phase < kSweepMs ? growing : 1 - growing;
  return kSweepFrom + (kSweepTo - kSweepFrom) * t;
}

void SpinnerArc::setRunning(bool running) {
  if (running == timer_.isActive()) return;
  if (running) {
    clock_.start();
    timer_.start();
    step();
  } else {
    timer_.stop();
  }
  emit runningChanged();
}

void SpinnerArc::step() {
  // Read from the clock, so that a late step (the thread was busy) does not slow the spinner.
  const qint64 ms = clock_.elapsed();
  setRotation(rotationAt(ms));
  setSweep(sweepAt(ms));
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
