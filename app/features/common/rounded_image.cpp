#include "features/common/rounded_image.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>
#include <future>

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::transparent);
}

void RoundedImage::setSource(const QUrl& source) {
  if (source == source_) return;
  source_ = source;
  image_ = load(source);
  emit sourceChanged();
  update();
}

void RoundedImage::setRadius(qreal radius) {
  if (qFuzzyCompare(radius, radius_)) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

namespace {

QImage decode(const QString& path) {
  // The format is the one the name gives. Left to guess, the reader would load every picture
  // plug-in to ask each whether it knows the file, and while a plug-in library loads, every
  // other thread's library loading waits (the window's start among them).
  QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  // Opaque pictures stay as they are decoded; others are premultiplied once, as painting wants.
  if (image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return image;
}

// The file to decode for `url`: its high-density form on a screen that needs one.
QString pathOf(const QUrl& url) {
  QString path;
  if (url.scheme() == QLatin1String("qrc"))
    path = QLatin1Char(':') + url.path();
  else if (url.isLocalFile())
    path = url.toLocalFile();
  else
    return {};  // only the app's own pictures; nothing is fetched
  // The densest screen decides: a window may move to it, and the picture is decoded once.
  return RoundedImage::formFor(path, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

// Each picture is decoded once per process: on a worker thread when preloaded, otherwise by the
// first caller (items of several windows may ask from their threads at once).
std::shared_future<QImage> decoding(const QString& path, std::launch how) {
  static QMutex mutex;
  static QHash<QString, std::shared_future<QImage>> pictures;
  QMutexLocker lock(&mutex);
  auto it = pictures.constFind(path);
  if (it == pictures.cend()) it = pictures.insert(path, std::async(how, decode, path).share());
  return *it;
}

}  // namespace

QImage RoundedImage::load(const QUrl& url) {
  const QString path = pathOf(url);
  if (path.isEmpty()) return {};
  return decoding(path, std::launch::deferred).get();
}

void RoundedImage::preload(const QList<QUrl>& urls) {
  for (const QUrl& url : urls)
    if (const QString path = pathOf(url); !path.isEmpty()) decoding(path, std::launch::async);
}

QString RoundedImage::formFor(const QString& path, qreal devicePixelRatio) {
  if (devicePixelRatio <= 1.0) return path;
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot <= path.lastIndexOf(u'/') || path.mid(dot - 3, 3) == QLatin1String("@2x")) return path;
  QString dense = path;
  dense.insert(dot, QLatin1String("@2x"));
  return QFileInfo::exists(dense) ? dense : path;
}

QList<QUrl> RoundedImage::brandPictures() {
  return {QUrl(QStringLiteral("qrc:/qt/qml/Corvane/assets/brand/banner.png")),
          QUrl(QStringLiteral("qrc:/qt/qml/Corvane/assets/brand/icon.png"))};
}

void RoundedImage::paint(QPainter* painter) {
  const QRectF box = boundingRect();
  if (image_.isNull() || box.isEmpty()) return;
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // Cropped to fill: the picture scaled to cover the box, centred, in device pixels. Painting
  // happens once per size (the scene graph keeps the result), so nothing more is kept.
  const QSize device(qCeil(box.width() * dpr), qCeil(box.height() * dpr));
  const qreal scale =
      std::max(qreal(device.width()) / image_.width(), qreal(device.height()) / image_.height());
  const QSize cover(qCeil(image_.width() * scale), qCeil(image_.height() * scale));
  const QPointF offset((device.width() - cover.width()) / 2,
                       (device.height() - cover.height()) / 2);
  // Down to half size, the painter's bilinear filter still reads every pixel of the picture, so
  // it fills the outline straight from the picture in one pass. Smaller, it would skip pixels and
  // alias: the picture is scaled down smoothly first.
  QBrush brush;
  QTransform toDevice = QTransform::fromTranslate(offset.x(), offset.y());
  if (scale >= 0.5) {
    brush = QBrush(image_);
    toDevice.scale(scale, scale);
  } else {
    brush = QBrush(image_.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  brush.setTransform(toDevice * QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
  QPainterPath outline;
  outline.addRoundedRect(box, radius_, radius_);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setPen(Qt::NoPen);
  painter->fillPath(outline, brush);
}
