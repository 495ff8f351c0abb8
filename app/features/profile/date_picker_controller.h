#pragma once
// The calendar dialog's state: the month on show, the chosen day and the days that may be
// chosen (first to last, both included).

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QObject>
#include <QString>

class DatePickerController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // The month on show; `month` counts from 0 like the calendar grid's.
  Q_PROPERTY(int year READ year NOTIFY viewChanged)
  Q_PROPERTY(int month READ month NOTIFY viewChanged)
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY viewChanged)
  Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY viewChanged)
  Q_PROPERTY(bool canNext READ canNext NOTIFY viewChanged)
  // "Sat, Mar 14": the chosen day, as the dialog's header shows it.
  Q_PROPERTY(QString headerText READ headerText NOTIFY selectedChanged)
  Q_PROPERTY(int selectedYear READ selectedYear NOTIFY selectedChanged)
  Q_PROPERTY(int selectedMonth READ selectedMonth NOTIFY selectedChanged)
  Q_PROPERTY(int selectedDay READ selectedDay NOTIFY selectedChanged)
  // The years that can be chosen, first to last.
  Q_PROPERTY(QList<int> years READ years NOTIFY viewChanged)
  // Counts the ranges set so far; day cells read it to re-check themselves after setup().
  Q_PROPERTY(int range READ range NOTIFY rangeChanged)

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

  Q_INVOKABLE void previousMonth();
  Q_INVOKABLE void nextMonth();
  // Shows the month of `year` nearest to the one on show that has days to offer.
  Q_INVOKABLE void showYear(int year);
  // Day arguments as the grid gives them (month from 0).
  Q_INVOKABLE bool selectable(int year, int month, int day) const;
  Q_INVOKABLE bool isSelected(int year, int month, int day) const;
  Q_INVOKABLE bool isToday(int year, int month, int day) const;
  Q_INVOKABLE void select(int year, int month, int day);

  // Today's date; replaceable in tests.
  void setToday(QDate today);

 signals:
  void viewChanged();
  void selectedChanged();
  void rangeChanged();

 private:
  void showMonth(QDate firstOfMonth);

  QDate _first;
  QDate _last;
  QDate _selected;
  QDate _view;  // first day of the month on show
  QDate _today = QDate::currentDate();
  int _range = 0;
};
