// The dashboard's and the Me page's texts and choices as tables.
#include <QTest>

#include "features/home/home_rules.h"

// QTest::addColumn only accepts types known to the meta-type system, so these two declarations let
// the exam-line and account tables hold optional values.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestHomeRules : public QObject {
  Q_OBJECT

 private slots:
  // The rows expect the greeting to use only the first space-separated word. A name that starts
  // with a space yields an empty first word, so it falls back to the bare "Welcome back", the same
  // as an empty name. Accented letters are kept as they are.
  void greeting_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addRow("two words") << "Ann Baker"
                               << "Welcome back, Ann";
    QTest::addRow("one word") << "Ann"
                              << "Welcome back, Ann";
    QTest::addRow("empty") << ""
                           << "Welcome back";
    QTest::addRow("leading space") << " Ann"
                                   << "Welcome back";
    QTest::addRow("accented") << "Zoë Ang"
                              << "Welcome back, Zoë";
  }
  // QFETCH pulls the current row's columns by name, so each row of greeting_data runs this body
  // once.
  void greeting() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(home::greeting(name), text);
  }

  void examLine_data() {
    QTest::addColumn<std::optional<qint64>>("days");
    QTest::addColumn<QString>("text");
    // An absent date and a date in the past both give an empty line. The page therefore shows
    // nothing in either case.
    QTest::addRow("no date") << std::optional<qint64>() << "";
    QTest::addRow("yesterday") << std::optional<qint64>(-1) << "";
    // Zero days gets its own sentence rather than "0 days to your exam".
    QTest::addRow("today") << std::optional<qint64>(0) << "Your exam is today. Good luck.";
    // One day takes the singular "day"; 148 below shows the plural.
    QTest::addRow("tomorrow") << std::optional<qint64>(1) << "1 day to your exam";
    QTest::addRow("later") << std::optional<qint64>(148) << "148 days to your exam";
  }
  void examLine() {
    QFETCH(std::optional<qint64>, days);
    QFETCH(QString, text);
    QCOMPARE(home::examLine(days), text);
  }

  void goal_data() {
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("goal");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("trailing");
    // The label never caps the count: 45 of a 30 goal still reads "45 of 30". The trailing "Done"
    // appears from answered == goal upwards, never below it.
    QTest::addRow("none yet") << 0 << 30 << "0 of 30 questions"
                              << "";
    QTest::addRow("one short") << 29 << 30 << "29 of 30 questions"
                               << "";
    QTest::addRow("reached") << 30 << 30 << "30 of 30 questions"
                             << "Done";
    QTest::addRow("beyond") << 45 << 30 << "45 of 30 questions"
                            << "Done";
  }
  void goal() {
    QFETCH(int, answered);
    QFETCH(int, goal);
    QFETCH(QString, label);
    QFETCH(QString, trailing);
    QCOMPARE(home::goalLabel(answered, goal), label);
    QCOMPARE(home::goalTrailing(answered, goal), trailing);
  }

  void streakAndDue() {
    // A zero streak gives an empty string rather than "0-day streak", so nothing is shown.
    QCOMPARE(home::streakText(0), QString());
    QCOMPARE(home::streakText(1), QString("1-day streak"));
    QCOMPARE(home::streakText(12), QString("12-day streak"));
    // Unlike the streak text, the due title switches between "question" and "questions" by count.
    QCOMPARE(home::dueTitle(1), QString("1 question due for revision"));
    QCOMPARE(home::dueTitle(7), QString("7 questions due for revision"));
  }

  void weakCards() {
    QList<Subcategory> subs;
    for (const char* id : {"s1", "s3", "s4", "s5"}) {
      Subcategory s;
      s.id = QString::fromLatin1(id);
      s.name = QStringLiteral("Name ") + s.id;
      subs << s;
    }
    QHash<QString, AreaStat> stats;
    AreaStat a1;
    a1.accuracy = 0.425;
    stats["s1"] = a1;
    // No accuracy is set on this entry, and no stats entry at all exists for s5. Both cases must
    // render the dash in place of a percentage.
    AreaStat a3;  // an entry without accuracy
    stats["s3"] = a3;
    // The second id is unknown: skipped, and the fourth does not take its place.
    const auto cards = home::weakCards({"s1", "s2", "s3", "s4"}, subs, stats);
    // Only s1 and s3 come back, although s4 exists in subs. The expected result therefore depends
    // on the id list being cut before unknown ids are dropped.
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].id, QString("s1"));
    QCOMPARE(cards[0].name, QString("Name s1"));
    // 0.425 is stored just below the half in binary, yet the row expects 43%, the same rounding as
    // the 23/40 case below.
    QCOMPARE(cards[0].subtitle, QString("43% right · practise questions not yet got right"));
    QCOMPARE(cards[1].id, QString("s3"));
    QCOMPARE(cards[1].subtitle, QString("– right · practise questions not yet got right"));
    // An empty id list gives no cards.
    QVERIFY(home::weakCards({}, subs, stats).isEmpty());
    // No entry at all for the subtopic: "–" too.
    QCOMPARE(home::weakCards({"s5"}, subs, stats)[0].subtitle,
             QString("– right · practise questions not yet got right"));
    // 23 of 40 (0.575, held as 0.57499…) reads as on the topic page: halves away from zero.
    AreaStat a4;
    // 23.0 / 40.0 is computed at run time, so the stored value is the double just under 0.575, not
    // a decimal literal.
    a4.accuracy = 23.0 / 40.0;
    stats["s4"] = a4;
    QCOMPARE(home::weakCards({"s4"}, subs, stats)[0].subtitle,
             QString("58% right · practise questions not yet got right"));
  }

  // Each key maps to a title and a filter word. Only "talmere" sets the talmere flag, and only
  // "images" sets an images value; an empty QVariant means the images filter is unset.
  void studySets_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("talmere");
    QTest::addColumn<QVariant>("images");
    QTest::addRow("quick") << "quick"
                           << "Quick 20"
                           << "all" << false << QVariant();
    QTest::addRow("unseen") << "unseen"
                            << "Not yet seen"
                            << "unseen" << false << QVariant();
    QTest::addRow("talmere") << "talmere"
                             << "TALMERE high yield"
                             << "all" << true << QVariant();
    QTest::addRow("images") << "images"
                            << "Image questions"
                            << "all" << false << QVariant(true);
    QTest::addRow("revision") << "revision"
                              << "Revision"
                              << "revision" << false << QVariant();
  }
  void studySets() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(bool, talmere);
    QFETCH(QVariant, images);
    const auto set = home::studySet(key);
    QVERIFY(set);
    QCOMPARE(set->title, title);
    QCOMPARE(set->filter.filter, filter);
    // Every study set is expected to be limited to 20 questions.
    QCOMPARE(set->filter.limit, 20);
    QCOMPARE(set->filter.talmere, talmere);
    QCOMPARE(set->filter.imagesVariant(), images);
    // No study set narrows by category, subcategory or subject.
    QVERIFY(!set->filter.categories && !set->filter.subcategories && !set->filter.subject);
  }

  void weakSet() {
    // A weak set uses the given name as its title, the "wrong" filter and the single given
    // subcategory.
    const auto set = home::weakSet("s9", "Hernia");
    QCOMPARE(set.title, QString("Hernia"));
    QCOMPARE(set.filter.filter, QString("wrong"));
    QCOMPARE(set.filter.limit, 20);
    QCOMPARE(set.filter.subcategoriesOrEmpty(), QStringList{"s9"});
    // An unknown key gives an empty result, not a default set.
    QVERIFY(!home::studySet("nonsense"));
  }

  void account_data() {
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<std::optional<QString>>("grade");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("gradeLabel");
    // The letter is the upper-cased first character, so "ann" yields "A", while the name itself
    // keeps its case.
    QTest::addRow("named") << "ann Baker" << std::optional<QString>() << "ann Baker"
                           << "A"
                           << "ann@example.com"
                           << "";
    // Without a display name, the email becomes the name and the email field is left empty, so it
    // is not shown twice. The letter still comes from the email.
    QTest::addRow("no name") << "" << std::optional<QString>() << "ann@example.com"
                             << "A"
                             << ""
                             << "";
    // A grade key that matches no known grade gives an empty label.
    QTest::addRow("unknown grade") << "Ann" << std::optional<QString>("zz") << "Ann"
                                   << "A"
                                   << "ann@example.com"
                                   << "";
  }
  void account() {
    QFETCH(QString, displayName);
    QFETCH(std::optional<QString>, grade);
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QFETCH(QString, email);
    QFETCH(QString, gradeLabel);
    const auto a = home::account(displayName, "ann@example.com", grade);
    QCOMPARE(a.name, name);
    QCOMPARE(a.letter, letter);
    QCOMPARE(a.email, email);
    QCOMPARE(a.grade, gradeLabel);
  }

  void accountWithAKnownGrade() {
    // Takes the first real grade so that the expected label comes from the same table the account
    // lookup uses.
    const QList<TrainingGrade>& grades = trainingGrades();
    QVERIFY(!grades.isEmpty());
    const auto a = home::account("Ann", "ann@example.com", grades.first().key);
    QCOMPARE(a.grade, grades.first().label);
  }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
