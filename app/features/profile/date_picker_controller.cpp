/*
 * Keeps the calendar dialog's state: the range of days that may be chosen, the chosen day and the
 * month on show. setup() fixes the range, moves the chosen day into it and shows its month. Every
 * change of month goes through showMonth(), which clamps to the range's months and signals only a
 * real change. select() serves taps and moveBy() serves keys. The grid is rebuilt on each read by
 * calendar::monthCells from the view, range, today and chosen day, with the week starting on the
 * locale's first day.
 */
#include "features/profile/date_picker_controller.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>

#include "features/common/formatters.h"

namespace {
QDate monthStart(QDate d) { return QDate(d.year(), d.month(), 1); }
}  // namespace

namespace calendar {

QList<CalendarCell> monthCells(QDate firstOfMonth, Qt::DayOfWeek weekStart, QDate first, QDate last,
                               QDate today, QDate chosen) {
  QList<CalendarCell> cells;
  // An invalid month gives an empty list, so no rows at all.
  if (!firstOfMonth.isValid()) return cells;
  // Qt numbers Monday 1 to Sunday 7. For a 1st on a Wednesday (3) with weeks from Sunday (7): (3 -
  // 7 + 7) % 7 = 3 blanks, for Sun, Mon and Tue.
  const int lead = (firstOfMonth.dayOfWeek() - int(weekStart) + 7) % 7;
  // The added cells are default CalendarCells: day 0, the blanks.
  cells.resize(lead);
  for (int day = 1; day <= firstOfMonth.daysInMonth(); ++day) {
    const QDate d(firstOfMonth.year(), firstOfMonth.month(), day);
    // Both ends of the range can be chosen.
    cells.append(CalendarCell{day, d >= first && d <= last, d == today, d == chosen});
  }
  while (cells.size() % 7 != 0) cells.append(CalendarCell{});
  // The blank padding above fills the last row, so the size is always a multiple of seven.
  return cells;
}

QStringList weekdayInitials(Qt::DayOfWeek weekStart) {
  // Fixed US English, so the letters never follow the app's language; only the week's first day
  // comes from the locale.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  QStringList names;
  // Wraps Qt's 1 to 7 numbering. With weekStart Sunday (7): i = 0 gives 6 % 7 + 1 = 7 (Sunday),
  // and i = 1 gives 7 % 7 + 1 = 1 (Monday).
  for (int i = 0; i < 7; ++i)
    names << english.dayName((int(weekStart) - 1 + i) % 7 + 1, QLocale::NarrowFormat);
  return names;
}

}  // namespace calendar

DatePickerController::DatePickerController(QObject* parent) : QObject(parent) {
  // _today already holds the current date here, because in-class initialisers run before the body.
  // The default range runs from today to one year ahead.
  setup(_today, _today, _today.addYears(1));
}

void DatePickerController::setup(QDate first, QDate initial, QDate last) {
  // A reversed range shrinks to the single day `first`, which keeps std::clamp's low <= high rule
  // below.
  if (last < first) last = first;
  _first = first;
  _last = last;
  _selected = std::clamp(initial, first, last);
  // This may already emit viewChanged and cellsChanged. The signals after it go out anyway,
  // because showMonth stays silent when the month is unchanged while the range and selection may
  // still differ.
  showMonth(monthStart(_selected));
  // Day cells watch this counter, so they re-check themselves even when the month on show and its
  // cells stay the same.
  ++_range;
  emit rangeChanged();
  emit viewChanged();  // the year list follows the range
  emit selectedChanged();
  emit cellsChanged();
}

void DatePickerController::setToday(QDate today) {
  _today = today;
  ++_range;
  emit rangeChanged();
  // Only the today flags change; neither the view nor the selection moves.
  emit cellsChanged();
}

QString DatePickerController::monthTitle() const {
  // Gives titles like "March 2026", in fixed US English.
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(_view, QStringLiteral("MMMM yyyy"));
}

// This compares month starts, so a range that opens mid-month still shows its own month. With
// _first on 14 Mar 2026, canPrevious turns false once March 2026 is on show.
bool DatePickerController::canPrevious() const { return _view > monthStart(_first); }
bool DatePickerController::canNext() const { return _view < monthStart(_last); }

QString DatePickerController::headerText() const { return fmt::fmtDate(_selected.startOfDay()); }

QList<CalendarCell> DatePickerController::cells() const {
  // The week start is read from _locale on each call, which is why setLocale only needs to emit
  // cellsChanged.
  return calendar::monthCells(_view, _locale.firstDayOfWeek(), _first, _last, _today, _selected);
}

// The cells are flattened into maps that QML can read by key.
QVariantList DatePickerController::cellList() const {
  QVariantList out;
  for (const CalendarCell& c : cells()) {
    out << QVariantMap{{QStringLiteral("day"), c.day},
                       {QStringLiteral("selectable"), c.selectable},
                       {QStringLiteral("today"), c.today},
                       {QStringLiteral("chosen"), c.chosen}};
  }
  return out;
}

void DatePickerController::setLocale(const QLocale& locale) {
  _locale = locale;
  emit cellsChanged();
}

QList<int> DatePickerController::years() const {
  QList<int> list;
  // Inclusive of both years: a range from 10 May 2026 to 1 Jan 2029 gives 2026, 2027, 2028 and
  // 2029.
  for (int y = _first.year(); y <= _last.year(); ++y) list.append(y);
  return list;
}

void DatePickerController::showMonth(QDate firstOfMonth) {
  // This relies on setup having set _first <= _last before the first call.
  firstOfMonth = std::clamp(firstOfMonth, monthStart(_first), monthStart(_last));
  if (firstOfMonth == _view) return;
  _view = firstOfMonth;
  emit viewChanged();
  emit cellsChanged();
}

void DatePickerController::previousMonth() {
  if (canPrevious()) showMonth(_view.addMonths(-1));
}

void DatePickerController::nextMonth() {
  if (canNext()) showMonth(_view.addMonths(1));
}

// The month is kept and then clamped into the range. With a range from March 2026 to January 2029
// and February on show, showYear(2026) gives March 2026.
void DatePickerController::showYear(int year) { showMonth(QDate(year, _view.month(), 1)); }

bool DatePickerController::selectable(int year, int month, int day) const {
  // The grid counts months from 0, hence the + 1. Dates that do not exist, such as 31 April, fail
  // isValid and cannot be chosen.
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
  // Taps outside the range, or on impossible dates, are ignored; the month on show is not changed
  // here.
  if (!selectable(year, month, day)) return;
  const QDate d(year, month + 1, day);
  if (d == _selected) return;
  _selected = d;
  emit selectedChanged();
  emit cellsChanged();
}

// When the chosen day's month is on show, `days` is added and the result kept in range. Otherwise
// `days` is ignored for this press. For example, with 31 Jan chosen and February 2026 on show, the
// day becomes min(31, 28) = 28 Feb.
void DatePickerController::moveBy(int days) {
  // Another month or year is shown than the chosen day's: the keys first take the same day
  // there, so that a keyboard user can choose in the month they went to.
  const QDate d = monthStart(_selected) == _view
                      ? std::clamp(_selected.addDays(days), _first, _last)
                      : std::clamp(QDate(_view.year(), _view.month(),
                                         std::min(_selected.day(), _view.daysInMonth())),
                                   _first, _last);
  // This follows the new day into its month; showMonth emits only if the month differs.
  showMonth(monthStart(d));
  if (d == _selected) return;
  _selected = d;
  emit selectedChanged();
  emit cellsChanged();
}
