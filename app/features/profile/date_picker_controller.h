#pragma once
// The calendar dialog's state: the month on show, the chosen day and the days that may be
// chosen (first to last, both included).

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One cell of the month grid: a day of the month on show, or a blank (day 0) before the 1st or
// after the last day.
struct CalendarCell {
  int day = 0;
  bool selectable = false;
  bool today = false;
  bool chosen = false;
  bool operator==(const CalendarCell&) const = default;
};

namespace calendar {
// The month of `firstOfMonth` as rows of seven cells, the first column being `weekStart`:
// blanks up to the 1st's weekday, then every day, then blanks to the end of the last row.
// `first` to `last` are the days that may be chosen.
QList<CalendarCell> monthCells(QDate firstOfMonth, Qt::DayOfWeek weekStart, QDate first, QDate last,
                               QDate today, QDate chosen);
// The seven weekday initials from `weekStart` on ("S", "M", ... for a Sunday start).
QStringList weekdayInitials(Qt::DayOfWeek weekStart);
}  // namespace calendar

class DatePickerController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // The month on show; `month` counts from 0 like the calendar grid's.
  Q_PROPERTY(int year READ year NOTIFY viewChanged)
  Q_PROPERTY(int month READ month NOTIFY viewChanged)
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY viewChanged)
  Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY viewChanged)
  Q_PROPERTY(bool canNext READ canNext NOTIFY viewChanged)
  // "14 Mar 2026": the chosen day, as the dialog's header shows it (the app's date style).
  Q_PROPERTY(QString headerText READ headerText NOTIFY selectedChanged)
  Q_PROPERTY(int selectedYear READ selectedYear NOTIFY selectedChanged)
  Q_PROPERTY(int selectedMonth READ selectedMonth NOTIFY selectedChanged)
  Q_PROPERTY(int selectedDay READ selectedDay NOTIFY selectedChanged)
  // The years that can be chosen, first to last.
  Q_PROPERTY(QList<int> years READ years NOTIFY viewChanged)
  // Counts the ranges set so far; day cells read it to re-check themselves after setup().
  Q_PROPERTY(int range READ range NOTIFY rangeChanged)
  // The month on show as rows of seven: [{day (0 for a blank), selectable, today, chosen}],
  // the first column being the locale's first day of the week.
  Q_PROPERTY(QVariantList cells READ cellList NOTIFY cellsChanged)
  Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY cellsChanged)

 public:
  explicit DatePickerController(QObject* parent = nullptr);

  // The initial day is moved into [first, last] when it lies outside.
  void setup(QDate first, QDate initial, QDate last);

  int year() const { return _view.year(); }
  int month() const { return _view.month() - 1; }
  QString monthTitle() const;
  bool canPrevious() const;
  bool canNext() const;
  QString headerText() const;
  QDate selected() const { return _selected; }
  int selectedYear() const { return _selected.year(); }
  int selectedMonth() const { return _selected.month() - 1; }
  int selectedDay() const { return _selected.day(); }
  QDate first() const { return _first; }
  QDate last() const { return _last; }
  QList<int> years() const;
  int range() const { return _range; }
  QList<CalendarCell> cells() const;
  QVariantList cellList() const;
  QStringList weekdays() const { return calendar::weekdayInitials(_locale.firstDayOfWeek()); }
  // The locale that decides the week's first day; the app's default locale unless set (tests).
  void setLocale(const QLocale& locale);

  Q_INVOKABLE void previousMonth();
  Q_INVOKABLE void nextMonth();
  // Shows the month of `year` nearest to the one on show that has days to offer.
  Q_INVOKABLE void showYear(int year);
  // Day arguments as the grid gives them (month from 0).
  Q_INVOKABLE bool selectable(int year, int month, int day) const;
  Q_INVOKABLE bool isSelected(int year, int month, int day) const;
  Q_INVOKABLE bool isToday(int year, int month, int day) const;
  Q_INVOKABLE void select(int year, int month, int day);
  // Keyboard: moves the chosen day by `days` (kept within the range) and shows its month.
  Q_INVOKABLE void moveBy(int days);

  // Today's date; replaceable in tests.
  void setToday(QDate today);

 signals:
  void viewChanged();
  void selectedChanged();
  void rangeChanged();
  void cellsChanged();

 private:
  void showMonth(QDate firstOfMonth);

  QDate _first;
  QDate _last;
  QDate _selected;
  QDate _view;  // first day of the month on show
  QDate _today = QDate::currentDate();
  QLocale _locale;
  int _range = 0;
};
