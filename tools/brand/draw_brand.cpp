// Draws the brand pictures in maroon and gold: a square icon and a wide banner, each at the size
// the app shows it on a standard screen (icon.png 128 × 128, banner.png 800 × 250: the largest
// banner the app shows is 728 wide) and at twice that for high-density screens (icon@2x.png,
// banner@2x.png). Each is drawn at its own size, not scaled from another.
//   draw-brand <output folder>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

const QColor kMaroon(0x5C, 0x01, 0x1D);
const QColor kDeepMaroon(0x3E, 0x00, 0x13);
const QColor kGold(0xD4, 0xA6, 0x4A);
const QColor kLightGold(0xF1, 0xD3, 0x8A);
const QColor kCream(0xFB, 0xF6, 0xEC);

QString serif() {
  const QStringList families = QFontDatabase::families();
  for (const char* name : {"Georgia", "Times New Roman", "Noto Serif", "DejaVu Serif"}) {
    if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
  }
  return QStringLiteral("serif");
}

// The emblem: a gold ring with a laurel of short leaves, a serif "C" and a small star, drawn
// in a square of side `size` at `origin`.
void drawEmblem(QPainter& p, QPointF centre, qreal size) {
  const qreal r = size / 2;
  p.save();
  p.translate(centre);

  // Outer ring and a thin inner ring.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold, r * 0.055));
  p.drawEllipse(QPointF(0, 0), r * 0.92, r * 0.92);
  p.setPen(QPen(kGold, r * 0.015));
  p.drawEllipse(QPointF(0, 0), r * 0.80, r * 0.80);

  // Laurel: two branches along the lower half of the inner ring, leaves in pairs.
  const qreal stemRadius = r * 0.66;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold, r * 0.014, Qt::SolidLine, Qt::RoundCap));
  // Qt's arcs run counter-clockwise from three o'clock, in sixteenths of a degree.
  const QRectF stemBox(-stemRadius, -stemRadius, 2 * stemRadius, 2 * stemRadius);
  p.drawArc(stemBox, -80 * 16, -95 * 16);
  p.drawArc(stemBox, -100 * 16, 95 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  for (int side : {-1, 1}) {
    for (int i = 0; i < 6; ++i) {
      const qreal along = 197.0 - i * 18.0;  // degrees clockwise from twelve o'clock
      for (int tilt : {-1, 1}) {
        p.save();
        p.scale(side, 1);
        p.rotate(along);
        p.translate(0, -stemRadius);
        p.rotate(tilt * 55 + 90);
        QPainterPath leaf;
        const qreal len = r * (0.15 - i * 0.008), wid = r * 0.05;
        leaf.moveTo(0, 0);
        leaf.quadTo(wid, -len / 2, 0, -len);
        leaf.quadTo(-wid, -len / 2, 0, 0);
        p.drawPath(leaf);
        p.restore();
      }
    }
  }

  // The letter.
  QFont font(serif());
  font.setBold(true);
  font.setPixelSize(static_cast<int>(r * 0.95));
  p.setFont(font);
  p.setPen(kLightGold);
  p.drawText(QRectF(-r, -r * 1.02, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("C"));

  // A small four-pointed star above the letter.
  QPainterPath star;
  const qreal s = r * 0.09;
  const QPointF c(0, -r * 0.56);
  star.moveTo(c + QPointF(0, -s));
  star.quadTo(c, c + QPointF(s, 0));
  star.quadTo(c, c + QPointF(0, s));
  star.quadTo(c, c + QPointF(-s, 0));
  star.quadTo(c, c + QPointF(0, -s));
  p.setPen(Qt::NoPen);
  p.setBrush(kLightGold);
  p.drawPath(star);

  p.restore();
}

void fillBackground(QPainter& p, const QRectF& rect) {
  QRadialGradient glow(rect.center(), qMax(rect.width(), rect.height()) * 0.7);
  glow.setColorAt(0.0, kMaroon.lighter(118));
  glow.setColorAt(0.6, kMaroon);
  glow.setColorAt(1.0, kDeepMaroon);
  p.fillRect(rect, glow);
}

// The pictures are designed on a 512 × 512 (icon) and 1600 × 500 (banner) canvas and drawn
// scaled by `scale`.
QImage icon(qreal scale) {
  const QRectF canvas(0, 0, 512, 512);
  QImage img((canvas.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(scale, scale);
  fillBackground(p, canvas);
  drawEmblem(p, QPointF(256, 256), 400);
  return img;
}

QImage banner(qreal scale) {
  const QRectF canvas(0, 0, 1600, 500);
  QImage img((canvas.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(scale, scale);
  fillBackground(p, canvas);

  // A gold rule along the bottom edge.
  QLinearGradient rule(0, 0, canvas.width(), 0);
  rule.setColorAt(0, QColor(kGold.red(), kGold.green(), kGold.blue(), 0));
  rule.setColorAt(0.5, kGold);
  rule.setColorAt(1, QColor(kGold.red(), kGold.green(), kGold.blue(), 0));
  p.fillRect(QRectF(0, canvas.height() - 14, canvas.width(), 4), rule);

  drawEmblem(p, QPointF(300, 250), 320);

  QFont title(serif());
  title.setBold(true);
  title.setPixelSize(132);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  p.setFont(title);
  p.setPen(kLightGold);
  p.drawText(QRectF(520, 110, 1040, 170), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("CORVANE"));

  QFont sub(serif());
  sub.setPixelSize(44);
  p.setFont(sub);
  p.setPen(kCream);
  p.drawText(QRectF(526, 290, 1040, 70), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("TALMERE Part 1 \u00B7 Single best answer"));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: draw-brand <output folder>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  // Both pictures are opaque: saved without an alpha channel, they decode straight into the
  // format they are drawn from.
  const auto save = [&dir](const QImage& image, const char* name) {
    return image.convertToFormat(QImage::Format_RGB32).save(dir + u'/' + QLatin1String(name));
  };
  if (!save(icon(0.25), "icon.png") || !save(icon(0.5), "icon@2x.png") ||
      !save(banner(0.5), "banner.png") || !save(banner(1.0), "banner@2x.png")) {
    std::fprintf(stderr, "draw-brand: could not write to %s\n", argv[1]);
    return 1;
  }
  return 0;
}
