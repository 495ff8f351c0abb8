// The goal pages' rules: exam-date picker range, the daily-goal slider, texts, stages, and the
// calendar dialog's state.
#include <QtTest>

#include "features/profile/date_picker_controller.h"
#include "features/profile/goals_editor.h"
#include "features/profile/goals_rules.h"

class TstGoals : public QObject {
  Q_OBJECT
 private slots:
  void pickerRange_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("exam");  // invalid: none
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("last");
    QTest::addRow("no date: 90 days ahead")
        << QDate(2026, 12, 15) << QDate() << QDate(2027, 3, 15) << QDate(2029, 1, 1);
    QTest::addRow("stored date") << QDate(2026, 3, 1) << QDate(2026, 9, 20) << QDate(2026, 9, 20)
                                 << QDate(2029, 1, 1);
    QTest::addRow("new year's day")
        << QDate(2027, 1, 1) << QDate() << QDate(2027, 4, 1) << QDate(2030, 1, 1);
    QTest::addRow("past exam opens on today")
        << QDate(2026, 5, 10) << QDate(2026, 1, 2) << QDate(2026, 5, 10) << QDate(2029, 1, 1);
    QTest::addRow("exam beyond the last day opens on it")
        << QDate(2026, 5, 10) << QDate(2031, 6, 1) << QDate(2029, 1, 1) << QDate(2029, 1, 1);
    QTest::addRow("90 days crossing a leap day")
        << QDate(2027, 12, 31) << QDate() << QDate(2028, 3, 30) << QDate(2030, 1, 1);
  }
  void pickerRange() {
    QFETCH(QDate, today);
    QFETCH(QDate, exam);
    QFETCH(QDate, initial);
    QFETCH(QDate, last);
    const auto r = goals::pickerRange(today, exam.isValid() ? std::optional(exam) : std::nullopt);
    QCOMPARE(r.first, today);
    QCOMPARE(r.initial, initial);
    QCOMPARE(r.last, last);
  }

  void slider_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("daily");
    QTest::addRow("step") << 40.0 << 40;
    QTest::addRow("just under") << 39.6 << 40;
    QTest::addRow("half rounds up") << 44.5 << 45;
    QTest::addRow("ends") << 150.0 << 150;
  }
  void slider() {
    QFETCH(double, value);
    QFETCH(int, daily);
    GoalsEditor editor;
    QSignalSpy spy(&editor, &GoalsEditor::changed);
    editor.slide(value);
    QCOMPARE(editor.daily(), daily);
    QCOMPARE(editor.dailyLine(), QStringLiteral("Daily goal: %1 questions").arg(daily));
    QCOMPARE(spy.count(), 1);
  }

  // A stored goal outside the slider's range keeps its value until the slider moves.
  void goalOutsideSliderRange_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("position");
    QTest::addRow("below") << qint64(5) << 10;
    QTest::addRow("above") << qint64(400) << 150;
    QTest::addRow("between steps") << qint64(33) << 33;
  }
  void goalOutsideSliderRange() {
    QFETCH(qint64, stored);
    QFETCH(int, position);
    GoalsEditor editor;
    editor.setDailyGoal(stored);
    QCOMPARE(editor.sliderValue(), position);
    QCOMPARE(editor.dailyGoal(), stored);
    QCOMPARE(editor.dailyLine(), QStringLiteral("Daily goal: %1 questions").arg(stored));
  }

  void defaults() {
    GoalsEditor editor;
    QCOMPARE(editor.daily(), 30);
    QCOMPARE(editor.gradeIndex(), -1);
    QVERIFY(!editor.hasExamDate());
    QCOMPARE(editor.gradeLabels(),
             (QStringList{"Core surgical trainee", QString::fromUtf8("Specialty trainee ST3–ST5"),
                          QString::fromUtf8("Specialty trainee ST6–ST8"),
                          "Specialty or associate specialist doctor", "Consultant", "Other"}));
  }

  void grades_data() {
    QTest::addColumn<QString>("stored");  // "" stands for none
    QTest::addColumn<int>("index");
    QTest::addRow("first") << "core" << 0;
    QTest::addRow("last") << "other" << 5;
    QTest::addRow("unknown key shows nothing") << "registrar" << -1;
    QTest::addRow("case matters") << "Core" << -1;
    QTest::addRow("none") << "" << -1;
  }
  void grades() {
    QFETCH(QString, stored);
    QFETCH(int, index);
    GoalsEditor editor;
    editor.setGrade(stored.isEmpty() ? std::nullopt : std::optional(stored));
    QCOMPARE(editor.gradeIndex(), index);
    if (index < 0) QVERIFY(!editor.grade().has_value());
  }

  void chooseGrade() {
    GoalsEditor editor;
    editor.setGradeIndex(1);
    QCOMPARE(editor.grade(), std::optional<QString>("st3_5"));
    editor.setGradeIndex(7);  // out of range: back to none
    QVERIFY(!editor.grade().has_value());
  }

  void examText() {
    GoalsEditor editor;
    QCOMPARE(goals::examLine(std::nullopt, "No exam date set"), QString("No exam date set"));
    editor.pickExamDate(QDate(2027, 3, 5));
    QCOMPARE(editor.examText(), QString("Exam on 5 Mar 2027"));
    editor.pickExamDate(QDate());  // nothing picked: no change
    QCOMPARE(editor.examDate(), std::optional(QDate(2027, 3, 5)));
    editor.clearExamDate();
    QVERIFY(!editor.hasExamDate());
    QCOMPARE(editor.examText(), QString());
  }

  // The picker takes the editor's range and hands back the confirmed day; without a
  // confirmation the editor keeps its date.
  void pickerRoundTrip() {
    GoalsEditor editor;
    editor.setToday(QDate(2026, 12, 15));
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    editor.preparePicker(&picker);
    QCOMPARE(picker.first(), QDate(2026, 12, 15));
    QCOMPARE(picker.last(), QDate(2029, 1, 1));
    QCOMPARE(picker.selected(), QDate(2027, 3, 15));
    QCOMPARE(picker.year(), 2027);
    QCOMPARE(picker.month(), 2);
    picker.select(2027, 3, 20);      // month from 0: 20 April
    QVERIFY(!editor.hasExamDate());  // dismissed so far: nothing changes
    editor.takePick(&picker);
    QCOMPARE(editor.examDate(), std::optional(QDate(2027, 4, 20)));
    editor.preparePicker(&picker);  // opens on the stored date next time
    QCOMPARE(picker.selected(), QDate(2027, 4, 20));
  }

  void pickerLimits() {
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    picker.setup(QDate(2026, 12, 15), QDate(2026, 12, 20), QDate(2029, 1, 1));
    QCOMPARE(picker.monthTitle(), QString("December 2026"));
    QCOMPARE(picker.headerText(), QString("Sun, Dec 20"));
    QVERIFY(!picker.canPrevious());
    QVERIFY(picker.canNext());
    QVERIFY(!picker.selectable(2026, 11, 14));  // the day before the first
    QVERIFY(picker.selectable(2026, 11, 15));
    QVERIFY(picker.selectable(2029, 0, 1));  // the last day itself
    QVERIFY(!picker.selectable(2029, 0, 2));
    QVERIFY(!picker.selectable(2027, 1, 30));  // no such day
    picker.select(2026, 11, 14);
    QCOMPARE(picker.selected(), QDate(2026, 12, 20));  // unchanged
    QVERIFY(picker.isToday(2026, 11, 15));
    picker.previousMonth();
    QCOMPARE(picker.month(), 11);  // cannot go before the first month
    picker.showYear(2029);
    QCOMPARE(picker.year(), 2029);
    QCOMPARE(picker.month(), 0);  // December 2029 is past the last day: its nearest month
    QVERIFY(!picker.canNext());
    picker.nextMonth();
    QCOMPARE(picker.month(), 0);
    QCOMPARE(picker.years(), (QList<int>{2026, 2027, 2028, 2029}));
  }
};

QTEST_GUILESS_MAIN(TstGoals)
#include "tst_goals.moc"
