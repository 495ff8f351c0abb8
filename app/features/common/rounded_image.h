#pragma once

// A picture from the app's own resources (qrc: or a local file), cropped to fill the item and
// drawn with rounded corners. Pictures come at the size a standard screen shows them, with an
// "@2x" form beside them for high-density screens (decoding and scaling a picture far larger
// than it is shown costs start-up time). It is drawn once into one texture for each size, so it
// needs no layers or shader effects (start-up pays for neither).

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

class RoundedImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  // Whether the picture could be read: false for a missing or undecodable file.
  Q_PROPERTY(bool ready READ ready NOTIFY sourceChanged)

 public:
  explicit RoundedImage(QQuickItem* parent = nullptr);

  QUrl source() const { return source_; }
  void setSource(const QUrl& source);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  bool ready() const { return !image_.isNull(); }

  void paint(QPainter* painter) override;

  // The picture at `url` as it is drawn, decoded once per process (null when unreadable). Waits
  // for a decoding that preload() started.
  static QImage load(const QUrl& url);
  // Starts decoding these pictures on worker threads, so that the pages showing them do not
  // decode them on the GUI thread.
  static void preload(const QList<QUrl>& urls);
  // The file drawn for the picture at `path` on screens of this density: "name@2x.ext" beside
  // "name.ext" when the screen is denser than standard and that file exists, else `path`.
  static QString formFor(const QString& path, qreal devicePixelRatio);
  // The brand pictures the first pages show (the splash's icon, the sign-in page's banner).
  static QList<QUrl> brandPictures();

 signals:
  void sourceChanged();
  void radiusChanged();

 private:
  QUrl source_;
  qreal radius_ = 0;
  QImage image_;  // shared with load()'s cache
};
