#include "features/common/toast.h"

#include <QQmlEngine>

Toast::Toast() {
  _hold.setSingleShot(true);
  _pause.setSingleShot(true);
  connect(&_hold, &QTimer::timeout, this, &Toast::dismiss);
  connect(&_pause, &QTimer::timeout, this, &Toast::showNext);
}

Toast* Toast::instance() {
  static Toast* toast = new Toast;
  return toast;
}

Toast* Toast::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

void Toast::show(const QString& text) { instance()->enqueue(text); }

void Toast::enqueue(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  // The same words already waiting their turn are said once: a retry failing every second
  // while offline would otherwise queue minutes of one stale message.
  if (_queue.contains(text)) return;
  _queue.append(text);
  if (!_showing && !_pause.isActive()) {
    showNext();
  } else {
    emit changed();
  }
}

void Toast::showNext() {
  if (_queue.isEmpty()) {
    _message.clear();
    emit changed();
    return;
  }
  _message = _queue.takeFirst();
  _showing = true;
  _hold.start(_duration);
  emit changed();
}

void Toast::dismiss() {
  if (!_showing) return;
  _hold.stop();
  _showing = false;
  // The text stays while the bar slides away; it is replaced when the next one comes.
  _pause.start(_gap);
  emit changed();
}

void Toast::clear() {
  _hold.stop();
  _pause.stop();
  _queue.clear();
  _showing = false;
  _message.clear();
  emit changed();
}

void Toast::setDuration(int ms) {
  if (ms == _duration || ms < 0) return;
  _duration = ms;
  emit timingChanged();
}

void Toast::setGap(int ms) {
  if (ms == _gap || ms < 0) return;
  _gap = ms;
  emit timingChanged();
}
