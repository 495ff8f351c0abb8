#pragma once

// The arc of the busy spinner: a round-capped arc of `sweep` degrees starting at twelve o'clock,
// drawn with QPainter into the item's texture. Drawn this way the spinner needs neither the
// Shapes module nor a multisampled layer.
//
// While `running`, the arc turns once every 1.1 s and its sweep grows from 30 to 270 degrees and
// shrinks back every 1.4 s, stepped by a 60 Hz timer rather than by the scene's animations: those
// advance with every frame the window draws, and where the screen has no vertical sync (a virtual
// machine, a remote desktop, software rendering) that is as many frames as the machine can draw,
// each one the whole window, taking the CPU from the very work the spinner is waiting for.

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>

class SpinnerArc : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
  Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY changed)
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

 public:
  explicit SpinnerArc(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);
  qreal sweep() const { return sweep_; }
  void setSweep(qreal degrees);
  bool running() const { return timer_.isActive(); }
  void setRunning(bool running);

  void paint(QPainter* painter) override;

 signals:
  void changed();
  void runningChanged();

 private:
  QColor color_ = Qt::black;
  qreal strokeWidth_ = 4;
  qreal sweep_ = 90;
  QTimer timer_;
  QElapsedTimer clock_;
  void step();
  // The turn and the sweep `ms` milliseconds after the spinner started.
  static qreal rotationAt(qint64 ms);
  static qreal sweepAt(qint64 ms);
};
