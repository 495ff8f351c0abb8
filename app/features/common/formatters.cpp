#include "features/common/formatters.h"

#include <QQmlEngine>
#include <QTimeZone>
#include <array>
#include <cmath>
#include <limits>

namespace fmt {

namespace {

// A value that arrived from QML or JSON as a number: null/undefined/NaN or a non-number is
// missing.
std::optional<double> numberOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || std::isnan(d)) return std::nullopt;
  return d;
}

std::optional<qint64> integerOf(const QVariant& v) {
  const auto d = numberOf(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  if (*d >= 9.2e18 || *d <= -9.2e18) return std::nullopt;
  return static_cast<qint64>(std::llround(*d));
}

}  // namespace

QString fmtMs(std::optional<qint64> milliseconds) {
  if (!milliseconds) return kMissing;
  const qint64 ms = *milliseconds;
  // Integer rounding, halves away from zero, without a detour through floating point.
  const qint64 s = ms >= 0 ? (ms / 1000) + (ms % 1000 >= 500 ? 1 : 0)
                           : -((-(ms / 1000)) + ((-(ms % 1000)) >= 500 ? 1 : 0));
  if (s < 60) return QString::number(s) + QStringLiteral(" s");
  return QString::number(s / 60) + QStringLiteral(" min ") + QString::number(s % 60) +
         QStringLiteral(" s");
}

QString fmtPct(std::optional<double> fraction) {
  if (!fraction || !std::isfinite(*fraction)) return kMissing;
  // Snap to a millionth of a percent first: a share like 29 / 200 is stored as 0.14499999…, and
  // its exact half must still round up.
  const double snapped = std::round(*fraction * 100.0 * 1e6) / 1e6;
  return QString::number(static_cast<qint64>(std::round(snapped))) + QLatin1Char('%');
}

qint64 wholePercent(qint64 part, qint64 whole) {
  if (whole == 0) return 0;
  // 100 × part is exact, and so is a quotient that ends in a half: llround then rounds it away
  // from zero.
  return std::llround(double(part * 100) / double(whole));
}

QString fmtInt(std::optional<qint64> value) {
  if (!value) return kMissing;
  // The magnitude as unsigned so that the most negative value has one too.
  const quint64 magnitude = *value < 0 ? quint64(0) - quint64(*value) : quint64(*value);
  const QString digits = QString::number(magnitude);
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (*value < 0) out += QLatin1Char('-');
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += digits.at(i);
  }
  return out;
}

QString fmtDate(const QDateTime& when) {
  if (!when.isValid()) return kMissing;
  static const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate day = when.toLocalTime().date();
  return QString::number(day.day()) + QLatin1Char(' ') +
         QLatin1String(kMonths[static_cast<size_t>(day.month() - 1)]) + QLatin1Char(' ') +
         QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
}

}  // namespace fmt

Fmt* Fmt::instance() {
  static Fmt* f = new Fmt;
  return f;
}

Fmt* Fmt::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

QString Fmt::fmtMs(const QVariant& milliseconds) const {
  return fmt::fmtMs(fmt::integerOf(milliseconds));
}

QString Fmt::fmtPct(const QVariant& fraction) const { return fmt::fmtPct(fmt::numberOf(fraction)); }

QString Fmt::fmtInt(const QVariant& value) const { return fmt::fmtInt(fmt::integerOf(value)); }

QString Fmt::fmtDate(const QVariant& when) const {
  if (!when.isValid() || when.isNull()) return fmt::kMissing;
  if (when.metaType().id() == QMetaType::QString) {
    QDateTime parsed = QDateTime::fromString(when.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(when.toString(), Qt::ISODate);
    return fmt::fmtDate(parsed);
  }
  return fmt::fmtDate(when.toDateTime());
}
