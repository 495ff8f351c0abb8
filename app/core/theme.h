#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace theme {

// The brand palette.
inline constexpr QRgb kMaroon = 0xFF5C011D;
inline constexpr QRgb kGold = 0xFFD4A64A;
inline constexpr QRgb kLightGold = 0xFFF1D38A;
inline constexpr QRgb kCream = 0xFFFBF6EC;
inline constexpr QRgb kInk = 0xFF2A1A1E;
inline constexpr QRgb kMeterTrack = 0xFFF3E6C8;
// Colours that carry meaning: the revision flag, a right answer, a wrong answer.
inline constexpr QRgb kRose = 0xFFB5636F;
inline constexpr QRgb kGreen = 0xFF2E7D4F;
inline constexpr QRgb kRed = 0xFFB3261E;

// Family names of the bundled icon fonts.
inline constexpr const char* kIconFamily = "Corvane Icons";
inline constexpr const char* kIconOutlinedFamily = "Corvane Icons Outlined";

// Registers the bundled icon fonts with the font database. Safe to call more than once and from
// any thread; waits for a registration preloadFonts() started. False when a font file could not
// be loaded.
bool loadFonts();
// Starts registering the icon fonts on a worker thread (unpacking them takes milliseconds the
// GUI thread need not wait for). Needs the QGuiApplication.
void preloadFonts();

// The first of Georgia, Times New Roman, Noto Serif that is installed, else the generic "serif".
QString serifFamily();

}  // namespace theme

// The brand look for QML: palette, title font and the type scale of the larger text styles.
class Brand : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QColor maroon READ maroon CONSTANT)
  Q_PROPERTY(QColor gold READ gold CONSTANT)
  Q_PROPERTY(QColor lightGold READ lightGold CONSTANT)
  Q_PROPERTY(QColor cream READ cream CONSTANT)
  Q_PROPERTY(QColor ink READ ink CONSTANT)
  Q_PROPERTY(QColor meterTrack READ meterTrack CONSTANT)
  Q_PROPERTY(QColor white READ white CONSTANT)
  // Colours that carry meaning across the app.
  Q_PROPERTY(QColor rose READ rose CONSTANT)
  Q_PROPERTY(QColor green READ green CONSTANT)
  Q_PROPERTY(QColor red READ red CONSTANT)
  // Secondary text on the surface: 54 % and 38 % black.
  Q_PROPERTY(QColor grey READ grey CONSTANT)
  Q_PROPERTY(QColor lightGrey READ lightGrey CONSTANT)
  Q_PROPERTY(QColor cardOutline READ cardOutline CONSTANT)
  Q_PROPERTY(QColor chipFill READ chipFill CONSTANT)
  Q_PROPERTY(QColor chipOutline READ chipOutline CONSTANT)

  Q_PROPERTY(QString serif READ serif CONSTANT)
  Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
  Q_PROPERTY(QString iconOutlinedFamily READ iconOutlinedFamily CONSTANT)

  // The four largest title styles: serif, bold; colour maroon (set by the views).
  Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
  Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
  Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
  Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
  // The app bar title: serif, 21, bold.
  Q_PROPERTY(QFont appBarTitle READ appBarTitle CONSTANT)

  // Measures shared by the branded controls.
  Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
  Q_PROPERTY(int buttonMinSize READ buttonMinSize CONSTANT)
  Q_PROPERTY(qreal buttonOutlineWidth READ buttonOutlineWidth CONSTANT)
  Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
  Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
  Q_PROPERTY(int pageWidth READ pageWidth CONSTANT)
  Q_PROPERTY(int formWidth READ formWidth CONSTANT)

 public:
  static Brand* instance();
  static Brand* create(QQmlEngine*, QJSEngine*);

  QColor maroon() const { return QColor::fromRgba(theme::kMaroon); }
  QColor gold() const { return QColor::fromRgba(theme::kGold); }
  QColor lightGold() const { return QColor::fromRgba(theme::kLightGold); }
  QColor cream() const { return QColor::fromRgba(theme::kCream); }
  QColor ink() const { return QColor::fromRgba(theme::kInk); }
  QColor meterTrack() const { return QColor::fromRgba(theme::kMeterTrack); }
  QColor white() const { return QColor(Qt::white); }
  QColor rose() const { return QColor::fromRgba(theme::kRose); }
  QColor green() const { return QColor::fromRgba(theme::kGreen); }
  QColor red() const { return QColor::fromRgba(theme::kRed); }
  QColor grey() const { return QColor::fromRgbF(0, 0, 0, 0.54f); }
  QColor lightGrey() const { return QColor::fromRgbF(0, 0, 0, 0.38f); }
  QColor cardOutline() const { return withAlpha(theme::kGold, 0.35); }
  QColor chipFill() const { return withAlpha(theme::kGold, 0.35); }
  QColor chipOutline() const { return withAlpha(theme::kGold, 0.60); }

  QString serif() const { return _serif; }
  QString iconFamily() const { return QString::fromLatin1(theme::kIconFamily); }
  QString iconOutlinedFamily() const { return QString::fromLatin1(theme::kIconOutlinedFamily); }

  QFont displaySmall() const { return titleFont(36); }
  QFont headlineMedium() const { return titleFont(28); }
  QFont headlineSmall() const { return titleFont(24); }
  QFont titleLarge() const { return titleFont(22); }
  QFont appBarTitle() const { return titleFont(21); }

  int buttonRadius() const { return 12; }
  int buttonMinSize() const { return 48; }
  qreal buttonOutlineWidth() const { return 1.4; }
  int cardRadius() const { return 14; }
  int fieldRadius() const { return 12; }
  int pageWidth() const { return 760; }
  int formWidth() const { return 480; }

  // A colour at the given opacity (0–1), for tints such as the pill fill.
  Q_INVOKABLE QColor alpha(const QColor& colour, qreal opacity) const;

 private:
  Brand();
  static QColor withAlpha(QRgb rgb, qreal opacity);
  QFont titleFont(int pixelSize) const;

  QString _serif;
};
