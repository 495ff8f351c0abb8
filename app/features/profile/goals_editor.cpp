/*
 * Holds the goal values shared by the onboarding and profile pages and derives their texts, slider
 * position and picker range through the goals rules. Every setter compares with the stored value
 * and emits the single changed signal only on a real change, so all properties refresh together.
 * The exam date round-trips through a DatePickerController: preparePicker() loads its range from
 * today and the current date, and takePick() copies back its chosen day.
 */
#include "features/profile/goals_editor.h"

#include <algorithm>

#include "data/models.h"
#include "features/profile/date_picker_controller.h"
#include "features/profile/goals_rules.h"

GoalsEditor::GoalsEditor(QObject* parent) : QObject(parent) {}

QStringList GoalsEditor::gradeLabels() const {
  QStringList labels;
  // The labels come in trainingGrades() order, so an index here matches goals::gradeIndex.
  for (const auto& g : trainingGrades()) labels.append(g.label);
  return labels;
}

int GoalsEditor::gradeIndex() const { return goals::gradeIndex(_grade); }

// An index of -1, or any index out of range, becomes no stage.
void GoalsEditor::setGradeIndex(int index) { setGrade(goals::gradeKey(index)); }

void GoalsEditor::setGrade(std::optional<QString> key) {
  // Only the six known stages are kept; anything else reads as no stage.
  if (goals::gradeIndex(key) < 0) key.reset();
  if (key == _grade) return;
  _grade = std::move(key);
  emit changed();
}

void GoalsEditor::setDailyGoal(qint64 daily) {
  if (daily == _daily) return;
  _daily = daily;
  emit changed();
}

// For display only: a stored 200 puts the slider at 150, and 5 puts it at 10.
int GoalsEditor::sliderValue() const { return goals::sliderPosition(_daily); }

QString GoalsEditor::dailyLine() const { return goals::dailyLine(_daily); }

// The value is rounded, not clamped: 42.6 becomes 43.
void GoalsEditor::slide(double value) { setDailyGoal(goals::dailyFromSlider(value)); }

void GoalsEditor::pickExamDate(QDate date) {
  if (date.isValid()) setExamDate(date);
}

void GoalsEditor::clearExamDate() { setExamDate(std::nullopt); }

void GoalsEditor::setExamDate(std::optional<QDate> date) {
  if (date == _examDate) return;
  _examDate = date;
  emit changed();
}

// Without setToday, the current date is read on every call.
QDate GoalsEditor::today() const { return _today.value_or(QDate::currentDate()); }

void GoalsEditor::setToday(QDate today) {
  // The picker range depends on today, so the page refreshes.
  _today = today;
  emit changed();
}

QDate GoalsEditor::pickerFirst() const { return goals::pickerRange(today(), _examDate).first; }
QDate GoalsEditor::pickerInitial() const { return goals::pickerRange(today(), _examDate).initial; }
QDate GoalsEditor::pickerLast() const { return goals::pickerRange(today(), _examDate).last; }

// The empty text is replaced by each page's own wording for no date.
QString GoalsEditor::examText() const { return goals::examLine(_examDate, QString()); }

void GoalsEditor::preparePicker(DatePickerController* picker) const {
  if (!picker) return;
  const auto range = goals::pickerRange(today(), _examDate);
  // setup clamps again, but pickerRange already gives an initial date inside [first, last].
  picker->setup(range.first, range.initial, range.last);
}

void GoalsEditor::takePick(DatePickerController* picker) {
  if (picker) pickExamDate(picker->selected());
}

void GoalsEditor::allowName(const QString& stored) {
  // The limit never drops below kNameLimit. A stored 95-character name gives 95; a 20-character
  // one gives 80. No signal is sent because nameLimit is CONSTANT.
  _nameLimit = std::max<int>(goals::kNameLimit, static_cast<int>(stored.size()));
}
