// The goal pages' rules: exam-date picker range, the daily-goal slider, texts, stages, and the
// calendar dialog's state.
#include <QtTest>
#include <ctime>

#include "data/app_state.h"
#include "features/profile/date_picker_controller.h"
#include "features/profile/goals_editor.h"
#include "features/profile/goals_rules.h"
#include "features/profile/onboarding_controller.h"
#include "features/profile/profile_controller.h"
#include "scripted_port.h"

namespace {

// How many writes of the goals the port has seen.
int goalWrites(const ScriptedPort& port) {
  int n = 0;
  for (const PortCall& c : port.calls) n += c.name == "user_goals";
  return n;
}

}  // namespace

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

  // Where the clocks go forward at midnight (Chile, Cuba, Lebanon, Egypt), the exam day is still
  // that day.
  void examTextOnADayWithoutMidnight() {
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "XST4XDT,M9.1.0/0,M4.1.0/0");  // forward an hour at 00:00 on 6 September 2026
    tzset();
    const QString text = goals::examLine(QDate(2026, 9, 6), "No exam date set");
    if (saved.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", saved);
    tzset();
    QCOMPARE(text, QString("Exam on 6 Sep 2026"));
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

  // The month grid: blanks up to the 1st's weekday (from the locale's first day), every day,
  // blanks to the end of the row. Today is Tuesday 15 December 2026; the range runs to
  // 1 January 2029.
  void monthGrid_data() {
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("weekStart");  // Qt::DayOfWeek
    QTest::addColumn<int>("lead");       // blanks before the 1st
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");
    QTest::addRow("Dec 2026 starts on a Tuesday") << QDate(2026, 12, 1) << 7 << 2 << 31 << 5;
    QTest::addRow("May 2027 starts on a Saturday") << QDate(2027, 5, 1) << 7 << 6 << 31 << 6;
    QTest::addRow("Aug 2027 starts on a Sunday") << QDate(2027, 8, 1) << 7 << 0 << 31 << 5;
    QTest::addRow("Feb 2027 starts on a Monday") << QDate(2027, 2, 1) << 7 << 1 << 28 << 5;
    QTest::addRow("Jun 2027 starts on a Tuesday") << QDate(2027, 6, 1) << 7 << 2 << 30 << 5;
    QTest::addRow("Sep 2027 starts on a Wednesday") << QDate(2027, 9, 1) << 7 << 3 << 30 << 5;
    QTest::addRow("Apr 2027 starts on a Thursday") << QDate(2027, 4, 1) << 7 << 4 << 30 << 5;
    QTest::addRow("Jan 2027 starts on a Friday") << QDate(2027, 1, 1) << 7 << 5 << 31 << 6;
    QTest::addRow("leap Feb 2028 (Tuesday)") << QDate(2028, 2, 1) << 7 << 2 << 29 << 5;
    QTest::addRow("Feb 2026 fills four rows exactly") << QDate(2026, 2, 1) << 7 << 0 << 28 << 4;
    QTest::addRow("Monday start: Dec 2026") << QDate(2026, 12, 1) << 1 << 1 << 31 << 5;
    QTest::addRow("Monday start: Aug 2027 (Sunday 1st)") << QDate(2027, 8, 1) << 1 << 6 << 31 << 6;
    QTest::addRow("Saturday start: Dec 2026") << QDate(2026, 12, 1) << 6 << 3 << 31 << 5;
  }
  void monthGrid() {
    QFETCH(QDate, month);
    QFETCH(int, weekStart);
    QFETCH(int, lead);
    QFETCH(int, days);
    QFETCH(int, rows);
    const QList<CalendarCell> cells =
        calendar::monthCells(month, Qt::DayOfWeek(weekStart), QDate(2026, 12, 15),
                             QDate(2029, 1, 1), QDate(2026, 12, 15), QDate(2027, 5, 12));
    QCOMPARE(cells.size(), rows * 7);
    for (int i = 0; i < lead; ++i) QCOMPARE(cells.at(i).day, 0);
    for (int d = 1; d <= days; ++d) {
      const CalendarCell& c = cells.at(lead + d - 1);
      QCOMPARE(c.day, d);
      // Each day sits in the column of its own weekday.
      const QDate date(month.year(), month.month(), d);
      QCOMPARE((lead + d - 1) % 7, (date.dayOfWeek() - weekStart + 7) % 7);
    }
    for (int i = lead + days; i < cells.size(); ++i) QCOMPARE(cells.at(i).day, 0);
  }

  // The first and last days that may be chosen, today and the chosen day.
  void monthGridMarksTheRange() {
    const QDate first(2026, 12, 15), last(2029, 1, 1);
    const auto december = calendar::monthCells(QDate(2026, 12, 1), Qt::Sunday, first, last, first,
                                               QDate(2026, 12, 20));
    const auto at = [&](const QList<CalendarCell>& cells, int day) {
      for (const CalendarCell& c : cells)
        if (c.day == day) return c;
      return CalendarCell{};
    };
    QVERIFY(!at(december, 14).selectable);
    QVERIFY(at(december, 15).selectable);
    QVERIFY(at(december, 15).today);
    QVERIFY(!at(december, 16).today);
    QVERIFY(at(december, 20).chosen);
    QVERIFY(!at(december, 15).chosen);
    QVERIFY(at(december, 31).selectable);
    const auto lastMonth =
        calendar::monthCells(QDate(2029, 1, 1), Qt::Sunday, first, last, first, first);
    QVERIFY(at(lastMonth, 1).selectable);  // 1 January 2029 itself
    QVERIFY(!at(lastMonth, 2).selectable);
    QVERIFY(!at(lastMonth, 31).selectable);
  }

  void weekdayInitialsFollowTheWeekStart() {
    QCOMPARE(calendar::weekdayInitials(Qt::Sunday),
             QStringList({"S", "M", "T", "W", "T", "F", "S"}));
    QCOMPARE(calendar::weekdayInitials(Qt::Monday),
             QStringList({"M", "T", "W", "T", "F", "S", "S"}));
  }

  // The controller's grid uses its locale's first day: 12 May 2027 (a Wednesday) sits under
  // Wednesday with a Sunday start (United States) and a Monday start (United Kingdom).
  void pickerGridFollowsTheLocale() {
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    picker.setup(QDate(2026, 12, 15), QDate(2027, 5, 12), QDate(2029, 1, 1));
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
      picker.setLocale(locale);
      const QVariantList cells = picker.cellList();
      int index = -1;
      for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).toMap().value("day").toInt() == 12) index = i;
      QVERIFY(index >= 0);
      QCOMPARE(picker.weekdays().at(index % 7), QString("W"));
      QVERIFY(cells.at(index).toMap().value("chosen").toBool());
    }
    QCOMPARE(picker.headerText(), QString("12 May 2027"));
  }

  void pickerKeyboardMovesTheChosenDay() {
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    picker.setup(QDate(2026, 12, 15), QDate(2026, 12, 30), QDate(2029, 1, 1));
    picker.moveBy(7);  // into January: the grid follows
    QCOMPARE(picker.selected(), QDate(2027, 1, 6));
    QCOMPARE(picker.month(), 0);
    QCOMPARE(picker.year(), 2027);
    picker.moveBy(-100);  // not before the first day
    QCOMPARE(picker.selected(), QDate(2026, 12, 15));
    QCOMPARE(picker.month(), 11);
    picker.moveBy(10000);  // nor past the last
    QCOMPARE(picker.selected(), QDate(2029, 1, 1));
  }

  // After going to another month or year, the keys choose in the month shown: first the same
  // day there (the last of a shorter month, never outside the range), then on from it.
  void pickerKeysChooseInTheMonthShown() {
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    picker.setup(QDate(2026, 12, 15), QDate(2027, 3, 31), QDate(2029, 1, 1));
    picker.showYear(2028);
    picker.moveBy(1);
    QCOMPARE(picker.selected(), QDate(2028, 3, 31));
    QCOMPARE(picker.year(), 2028);
    picker.moveBy(1);
    QCOMPARE(picker.selected(), QDate(2028, 4, 1));
    picker.moveBy(-1);
    picker.previousMonth();
    picker.moveBy(7);
    QCOMPARE(picker.selected(), QDate(2028, 2, 29));  // February has no 31st
    picker.setup(QDate(2026, 12, 15), QDate(2027, 1, 10), QDate(2029, 1, 1));
    picker.previousMonth();
    picker.moveBy(7);
    QCOMPARE(picker.selected(), QDate(2026, 12, 15));
  }

  // Onboarding's keys: Enter and Right go on, Left goes back, nothing past either end.
  void onboardingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("right from the first") << int(Qt::Key_Right) << 0 << 1;
    QTest::addRow("enter from the second") << int(Qt::Key_Return) << 1 << 2;
    QTest::addRow("keypad enter") << int(Qt::Key_Enter) << 2 << 3;
    QTest::addRow("right on the goals page") << int(Qt::Key_Right) << 3 << -1;
    QTest::addRow("enter on the goals page") << int(Qt::Key_Return) << 3 << -1;
    QTest::addRow("left from the goals page") << int(Qt::Key_Left) << 3 << 2;
    QTest::addRow("left on the first") << int(Qt::Key_Left) << 0 << -1;
    QTest::addRow("another key") << int(Qt::Key_Space) << 1 << -1;
  }
  void onboardingKeys() {
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    OnboardingController onboarding;
    QCOMPARE(onboarding.pageForKey(key, from), to);
  }

  void oneNameLimitOnBothPages() {
    OnboardingController onboarding;
    QCOMPARE(onboarding.nameLimit(), goals::kNameLimit);
    onboarding.setName(QString(100, QLatin1Char('n')));
    QCOMPARE(onboarding.name().size(), goals::kNameLimit);
  }

  // A stored name longer than the limit (saved before the limit was one) is neither cut when
  // the profile page opens nor when it is saved unchanged; it just cannot grow.
  void profileKeepsALongerStoredName() {
    static const QString longName = QString(100, QLatin1Char('n'));
    ScriptedPort& port = appStatePort();
    port.handler = [](const PortCall& c) -> QJsonValue {
      if (c.kind == "selectMaybeOne" && c.name == "profiles")
        return QJsonObject{{"display_name", longName}, {"onboarded_at", "2026-12-01T10:00:00Z"}};
      if (c.kind == "select") return QJsonArray{};
      return QJsonValue();
    };
    QCoro::waitFor(AppState::instance()->reloadProfile());
    ProfileController profile;
    QCOMPARE(profile.name(), longName);
    QCOMPARE(profile.nameLimit(), 100);
    profile.setName(longName + "x");
    QCOMPARE(profile.name(), longName);
    QCoro::waitFor(profile._save());
    bool sent = false;
    for (const PortCall& c : port.calls) {
      if (c.kind == "update" && c.name == "profiles") {
        QCOMPARE(c.body.value("display_name").toString(), longName);
        sent = true;
      }
    }
    QVERIFY(sent);
  }

  // Goals the page could not load (the figures failed to come) are not overwritten by the
  // defaults it shows when only the name is saved; goals the user set are saved.
  void profileLeavesGoalsItCouldNotLoad() {
    ScriptedPort& port = appStatePort();
    port.handler = [](const PortCall& c) -> QJsonValue {
      if (c.kind == "rpc") throw backend::ConnectionError(QStringLiteral("offline"));
      if (c.kind == "selectMaybeOne" && c.name == "profiles")
        return QJsonObject{{"display_name", "Ann"}, {"onboarded_at", "2026-12-01T10:00:00Z"}};
      if (c.kind == "select") return QJsonArray{};
      return QJsonValue();
    };
    QCoro::waitFor(AppState::instance()->refresh());
    QVERIFY(!AppState::instance()->analytics());
    const int before = goalWrites(port);
    {
      ProfileController profile;
      profile.setName("Ann Lee");
      QCoro::waitFor(profile._save());
      QCOMPARE(goalWrites(port), before);
    }
    const auto lastGoals = [&] {
      QJsonObject row;
      for (const PortCall& c : port.calls)
        if (c.name == "user_goals") row = c.body;
      return row;
    };
    {
      // The goal changed: the goal is saved, the exam date is left as it is.
      ProfileController profile;
      profile.setDailyGoal(60);
      QCoro::waitFor(profile._save());
      QCOMPARE(goalWrites(port), before + 1);
      QCOMPARE(lastGoals().value("daily_questions").toInt(), 60);
      QVERIFY(!lastGoals().contains("exam_date"));
    }
    {
      // A date chosen: the date is saved, the goal is left as it is.
      ProfileController profile;
      profile.setExamDate(QDate(2027, 5, 4));
      QCoro::waitFor(profile._save());
      QCOMPARE(goalWrites(port), before + 2);
      QCOMPARE(lastGoals().value("exam_date").toString(), QString("2027-05-04"));
      QVERIFY(!lastGoals().contains("daily_questions"));
    }
  }

  // Signed out, and someone else signed in, while the profile was being written: the goals are
  // not then written into the other account.
  void aSaveOutlivingItsSignInWritesNoGoals() {
    ScriptedPort& port = appStatePort();
    port.handler = [](const PortCall& c) -> QJsonValue {
      if (c.kind == "select") return QJsonArray{};
      return QJsonValue();
    };
    port.delayFor = [](const PortCall& c) { return c.name == "profiles" ? 60 : 0; };
    const int before = goalWrites(port);
    ProfileController profile;
    profile.setName("Ann Lee");
    profile.setDailyGoal(70);
    auto saving = profile._save();
    port.session = false;
    port.emitAuth(backend::AuthEvent::SignedOut);
    port.uid = QStringLiteral("user-2");
    port.signIn();
    QCoro::waitFor(std::move(saving));
    port.delayFor = {};
    port.uid = QStringLiteral("user-1");
    QCOMPARE(goalWrites(port), before);
    QVERIFY(!profile.saving());
  }

  void pickerLimits() {
    DatePickerController picker;
    picker.setToday(QDate(2026, 12, 15));
    picker.setup(QDate(2026, 12, 15), QDate(2026, 12, 20), QDate(2029, 1, 1));
    QCOMPARE(picker.monthTitle(), QString("December 2026"));
    QCOMPARE(picker.headerText(), QString("20 Dec 2026"));  // the app's date style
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
