#include "features/profile/date_picker_controller.h"

#include <QLocale>
#include <algorithm>

namespace {
QDate monthStart(QDate d) { return QDate(d.year(), d.month(), 1); }
}  // namespace

DatePickerController::DatePickerController(QObject* parent) : QObject(parent) {
  setup(_today, _today, _today.addYears(1));
}

void DatePickerController::setup(QDate first, QDate initial, QDate last) {
  if (last < first) last = first;
  _first = first;
  _last = last;
  _selected = std::clamp(initial, first, last);
  showMonth(monthStart(_selected));
  ++_range;
  emit rangeChanged();
  emit viewChanged();  // the year list follows the range
  emit selectedChanged();
}

void DatePickerController::setToday(QDate today) {
  _today = today;
  ++_range;
  emit rangeChanged();
}

QString DatePickerController::monthTitle() const {
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(_view, QStringLiteral("MMMM yyyy"));
}

bool DatePickerController::canPrevious() const { return _view > monthStart(_first); }
bool DatePickerController::canNext() const { return _view < monthStart(_last); }

QString DatePickerController::headerText() const {
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(_selected, QStringLiteral("ddd, MMM d"));
}

QList<int> DatePickerController::years() const {
  QList<int> list;
  for (int y = _first.year(); y <= _last.year(); ++y) list.append(y);
  return list;
}

void DatePickerController::showMonth(QDate firstOfMonth) {
  firstOfMonth = std::clamp(firstOfMonth, monthStart(_first), monthStart(_last));
  if (firstOfMonth == _view) return;
  _view = firstOfMonth;
  emit viewChanged();
}

void DatePickerController::previousMonth() {
  if (canPrevious()) showMonth(_view.addMonths(-1));
}

void DatePickerController::nextMonth() {
  if (canNext()) showMonth(_view.addMonths(1));
}

void DatePickerController::showYear(int year) { showMonth(QDate(year, _view.month(), 1)); }

bool DatePickerController::selectable(int year, int month, int day) const {
  const QDate d(year, month + 1, day);
  return d.isValid() && d >= _first && d <= _last;
}

bool DatePickerController::isSelected(int year, int month, int day) const {
  return QDate(year, month + 1, day) == _selected;
}

bool DatePickerController::isToday(int year, int month, int day) const {
  return QDate(year, month + 1, day) == _today;
}

void DatePickerController::select(int year, int month, int day) {
  if (!selectable(year, month, day)) return;
  const QDate d(year, month + 1, day);
  if (d == _selected) return;
  _selected = d;
  emit selectedChanged();
}
