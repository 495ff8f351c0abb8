/*
 * Implements the stateless goal rules used by GoalsEditor: the exam picker's date range,
 * conversion between slider position and daily goal, the display lines, and mapping between stage
 * keys and their index in trainingGrades().
 */
#include "features/profile/goals_rules.h"

#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "data/models.h"
#include "features/common/formatters.h"

namespace goals {

PickerRange pickerRange(QDate today, std::optional<QDate> examDate) {
  PickerRange range;
  range.first = today;
  // With today as 10 May 2026, last is 1 Jan 2029, which is always after today.
  range.last = QDate(today.year() + 3, 1, 1);
  const QDate wanted = examDate.value_or(today.addDays(kDaysAhead));
  // A past exam date opens on today, and one beyond the last day opens on that last day.
  range.initial = std::clamp(wanted, range.first, range.last);
  return range;
}

// Halves round away from zero: 24.5 gives 25.
int dailyFromSlider(double value) { return static_cast<int>(std::lround(value)); }

int sliderPosition(qint64 daily) {
  return static_cast<int>(std::clamp<qint64>(daily, kSliderFrom, kSliderTo));
}

QString dailyLine(qint64 daily) { return QStringLiteral("Daily goal: %1 questions").arg(daily); }

QString examLine(std::optional<QDate> examDate, const QString& none) {
  if (!examDate) return none;
  // The day's first moment: where the clocks go forward at midnight the day has no 00:00.
  return QStringLiteral("Exam on ") + fmt::fmtDate(examDate->startOfDay());
}

int gradeIndex(const std::optional<QString>& key) {
  if (!key) return -1;
  const auto& grades = trainingGrades();
  for (int i = 0; i < grades.size(); ++i)
    if (grades[i].key == *key) return i;
  return -1;
}

std::optional<QString> gradeKey(int index) {
  const auto& grades = trainingGrades();
  if (index < 0 || index >= grades.size()) return std::nullopt;
  return grades[index].key;
}

}  // namespace goals
