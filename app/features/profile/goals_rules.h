#pragma once
// Rules shared by the onboarding goals page and the profile page: the exam-date picker's range,
// the daily-goal slider and the texts built from the values.

#include <QDate>
#include <QString>
#include <optional>

namespace goals {

inline constexpr int kSliderFrom = 10;
inline constexpr int kSliderTo = 150;
inline constexpr int kSliderStep = 10;  // 14 divisions
inline constexpr int kDefaultDaily = 30;
inline constexpr int kDaysAhead = 90;  // the picker's initial date when none is set
// The longest display name either page lets the user type.
inline constexpr int kNameLimit = 80;

struct PickerRange {
  QDate first;
  QDate initial;
  QDate last;
};

// first = today; initial = the exam date, or today + 90 days when none; last = 1 January three
// years after today's year. An initial date outside [first, last] (an exam date already past)
// is moved to the nearest end, so the picker always opens on a day it can offer.
PickerRange pickerRange(QDate today, std::optional<QDate> examDate);

// The daily goal for a slider position: the nearest whole number.
int dailyFromSlider(double value);

// Where the slider sits for a stored goal that may lie outside its range.
int sliderPosition(qint64 daily);

QString dailyLine(qint64 daily);

// "Exam on 5 Mar 2025", or `none` when there is no date.
QString examLine(std::optional<QDate> examDate, const QString& none);

// Index of `key` in the training stages, or -1 for none or an unknown key.
int gradeIndex(const std::optional<QString>& key);

// The key for a stage index, or none when the index is out of range.
std::optional<QString> gradeKey(int index);

}  // namespace goals
