/*
 * Thin wrappers over Qt dates that turn epoch milliseconds into calendar days of a zone and back.
 * weekStart relies on Qt numbering Monday 1 through Sunday 7, so Sunday steps back six days.
 */
#include "qbank/local_day.h"

#include <QDateTime>

namespace corvane::backend::qbank {

QTimeZone zoneNamed(const std::string& name) {
  QTimeZone z(QByteArray::fromStdString(name));
  return z.isValid() ? z : QTimeZone::utc();
}

QDate localDate(std::int64_t ms, const QTimeZone& zone) {
  return QDateTime::fromMSecsSinceEpoch(ms, zone).date();
}

std::int64_t startOfDayMs(const QDate& day, const QTimeZone& zone) {
  return day.startOfDay(zone).toMSecsSinceEpoch();
}

QDate weekStart(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

std::string isoDate(const QDate& day) { return day.toString(Qt::ISODate).toStdString(); }

}  // namespace corvane::backend::qbank
