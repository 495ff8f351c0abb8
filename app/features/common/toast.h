#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QQmlEngine;
class QJSEngine;

// Short-lived messages at the bottom of the window. Messages shown in quick succession queue up
// and appear one at a time, each for the standard duration, with a short pause between them so
// the bar visibly leaves before the next one arrives.
class Toast : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The message on screen (empty when none).
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool showing READ showing NOTIFY changed)
  Q_PROPERTY(int pending READ pending NOTIFY changed)
  // How long a message stays, and the pause between two (ms). Tests shorten them.
  Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY timingChanged)
  Q_PROPERTY(int gap READ gap WRITE setGap NOTIFY timingChanged)
  // How far above the window's bottom edge messages sit (the home shell's bottom bar).
  Q_PROPERTY(int bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)

 public:
  static Toast* instance();
  static Toast* create(QQmlEngine*, QJSEngine*);

  // Queues a message; from C++ `Toast::show(text)`, from QML `Toast.show(text)`.
  Q_INVOKABLE static void show(const QString& text);
  // Hides the message on screen now (the bar's own tap); the next one follows after the gap.
  Q_INVOKABLE void dismiss();
  // Drops the message on screen and everything queued.
  Q_INVOKABLE void clear();

  QString message() const { return _message; }
  bool showing() const { return _showing; }
  int pending() const { return static_cast<int>(_queue.size()); }
  int duration() const { return _duration; }
  void setDuration(int ms);
  int gap() const { return _gap; }
  void setGap(int ms);
  int bottomInset() const { return _bottomInset; }
  void setBottomInset(int px) {
    if (px == _bottomInset) return;
    _bottomInset = px;
    emit bottomInsetChanged();
  }

 signals:
  void changed();
  void timingChanged();
  void bottomInsetChanged();

 private:
  Toast();
  void enqueue(const QString& text);
  void showNext();

  QStringList _queue;
  QString _message;
  bool _showing = false;
  int _duration = 4000;
  int _bottomInset = 0;
  int _gap = 250;
  QTimer _hold;   // while a message is on screen
  QTimer _pause;  // between two messages
};
