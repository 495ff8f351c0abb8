#include "core/theme.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QStringList>
#include <future>
#include <mutex>

namespace theme {

namespace {

bool addIconFonts() {
  bool ok = true;
  for (const char* file : {":/qt/qml/Corvane/assets/fonts/material-icons.ttf",
                           ":/qt/qml/Corvane/assets/fonts/material-icons-outlined.ttf"}) {
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) ok = false;
  }
  return ok;
}

// The fonts are registered once per process: on a worker thread when preloaded (the font
// database is thread-safe), otherwise by the first caller.
std::shared_future<bool> iconFonts(std::launch how) {
  static std::once_flag once;
  static std::shared_future<bool> loading;
  std::call_once(once, [how] { loading = std::async(how, addIconFonts).share(); });
  return loading;
}

}  // namespace

void preloadFonts() { iconFonts(std::launch::async); }

bool loadFonts() { return iconFonts(std::launch::deferred).get(); }

QString serifFamily() {
  const QStringList installed = QFontDatabase::families();
  for (const char* name : {"Georgia", "Times New Roman", "Noto Serif"}) {
    const QString family = QString::fromLatin1(name);
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return QStringLiteral("serif");
}

}  // namespace theme

Brand::Brand() : _serif(theme::serifFamily()) { theme::loadFonts(); }

Brand* Brand::instance() {
  static Brand* brand = new Brand;
  return brand;
}

Brand* Brand::create(QQmlEngine*, QJSEngine*) {
  Brand* brand = instance();
  // One instance for the whole process; the engine must not delete it.
  QQmlEngine::setObjectOwnership(brand, QQmlEngine::CppOwnership);
  return brand;
}

QColor Brand::alpha(const QColor& colour, qreal opacity) const {
  QColor c = colour;
  c.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
  return c;
}

QColor Brand::withAlpha(QRgb rgb, qreal opacity) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

QFont Brand::titleFont(int pixelSize) const {
  QFont font(_serif);
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}
