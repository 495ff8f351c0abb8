#pragma once
// The values both goal pages edit: training stage, daily question goal and exam date, with the
// texts and picker range built from them.

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "features/profile/goals_rules.h"

class DatePickerController;

class GoalsEditor : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  // The six stage labels in the order offered.
  Q_PROPERTY(QStringList gradeLabels READ gradeLabels CONSTANT)
  // Index into gradeLabels; -1 while no stage is chosen (the drop-down shows nothing).
  Q_PROPERTY(int gradeIndex READ gradeIndex WRITE setGradeIndex NOTIFY changed)
  Q_PROPERTY(int daily READ daily NOTIFY changed)
  Q_PROPERTY(int sliderValue READ sliderValue NOTIFY changed)
  Q_PROPERTY(QString dailyLine READ dailyLine NOTIFY changed)
  Q_PROPERTY(bool hasExamDate READ hasExamDate NOTIFY changed)
  // "Exam on 5 Mar 2025", or "" when there is no date (each page words the empty case).
  Q_PROPERTY(QString examText READ examText NOTIFY changed)
  // The most characters the name field takes: the one limit of both pages, or the stored
  // name's length when that is longer, so that a name is never cut just by opening a page.
  Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)

 public:
  explicit GoalsEditor(QObject* parent = nullptr);

  QStringList gradeLabels() const;
  int gradeIndex() const;
  void setGradeIndex(int index);
  std::optional<QString> grade() const { return _grade; }
  void setGrade(std::optional<QString> key);

  int daily() const { return static_cast<int>(_daily); }
  qint64 dailyGoal() const { return _daily; }
  void setDailyGoal(qint64 daily);
  int sliderValue() const;
  QString dailyLine() const;
  // The slider moved: the goal becomes its value rounded to the nearest integer.
  Q_INVOKABLE void slide(double value);

  bool hasExamDate() const { return _examDate.has_value(); }
  std::optional<QDate> examDate() const { return _examDate; }
  QString examText() const;
  // A day chosen in the picker (an invalid date changes nothing).
  void pickExamDate(QDate date);
  Q_INVOKABLE void clearExamDate();
  void setExamDate(std::optional<QDate> date);

  QDate pickerFirst() const;
  QDate pickerInitial() const;
  QDate pickerLast() const;
  // Opens the picker's range on the current values; takes the day the picker confirmed.
  // Dates stay in C++ so no time zone ever shifts a calendar day.
  Q_INVOKABLE void preparePicker(DatePickerController* picker) const;
  Q_INVOKABLE void takePick(DatePickerController* picker);

  // Today's date for the picker; replaceable in tests.
  void setToday(QDate today);

  int nameLimit() const { return _nameLimit; }
  // `name` within nameLimit.
  QString limitName(const QString& name) const { return name.left(_nameLimit); }

 signals:
  void changed();

 protected:
  // A stored name longer than the limit keeps its length (set once, before the page shows).
  void allowName(const QString& stored);

 private:
  QDate today() const;

  std::optional<QString> _grade;
  qint64 _daily = 30;
  std::optional<QDate> _examDate;
  std::optional<QDate> _today;
  int _nameLimit = goals::kNameLimit;
};
