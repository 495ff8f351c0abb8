#include "core/time_util.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace corvane::backend {

std::string rfc3339(std::int64_t unixMs) {
  return QDateTime::fromMSecsSinceEpoch(unixMs, QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
      .toStdString();
}

std::optional<std::int64_t> parseRfc3339(const std::string& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|z|[+-]\d{2}:?\d{2})?$)"));
  QString s = QString::fromStdString(text);
  if (!pattern.match(s).hasMatch()) return std::nullopt;
  s.replace(10, 1, QLatin1Char('T'));
  // Qt reads at most milliseconds; cut longer fractions.
  static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{3})\d+)"));
  s.replace(longFraction, QStringLiteral("\\1"));
  if (s.endsWith(QLatin1Char('z'))) s.back() = QLatin1Char('Z');
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid()) return std::nullopt;
  if (dt.timeSpec() == Qt::LocalTime) dt.setTimeZone(QTimeZone::utc());
  return dt.toMSecsSinceEpoch();
}

bool isCalendarDate(const std::string& text) {
  static const QRegularExpression pattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
  const QString s = QString::fromStdString(text);
  return pattern.match(s).hasMatch() && QDate::fromString(s, Qt::ISODate).isValid();
}

}  // namespace corvane::backend
