#pragma once

// What the galleries share (programs that save pictures of pages to look at, not tests): the
// app's look, the output folder, saving a settled window, the page on top of the stack.

#include <QDir>
#include <QLocale>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "core/theme.h"

namespace gallery {

// The app's style, locale and icon fonts. Returns the output folder (the first argument, else
// the current folder), made if missing.
inline QString prepare(int argc, char** argv) {
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  theme::loadFonts();
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(out);
  return out;
}

// Saves the window as `path` once its transitions and animations have had `settleMs` to end.
inline void save(QQuickWindow* window, const QString& path, int settleMs = 600) {
  QTest::qWait(settleMs);
  window->grabWindow().save(path);
  qInfo("saved %s", qPrintable(path));
}

// The page on top of the window's page stack.
inline QQuickItem* stackTop(QQuickWindow* window) {
  auto* stack = window->findChild<QQuickItem*>(QStringLiteral("stack"));
  return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
}

}  // namespace gallery
