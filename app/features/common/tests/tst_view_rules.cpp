// Measuring rules of the shared views: when a stat row turns compact, how a meter fills.
#include <QtTest>
#include <limits>

#include "features/common/view_rules.h"

class TestViewRules : public QObject {
  Q_OBJECT

 private slots:
  void statRowCompact_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("compact");
    QTest::addRow("three in 400 (128 each)") << 400.0 << 3 << true;
    QTest::addRow("three in 420 (134.67 each)") << 420.0 << 3 << false;
    QTest::addRow("three at exactly 130 each") << 406.0 << 3 << false;
    QTest::addRow("three just under 130 each") << 405.9 << 3 << true;
    QTest::addRow("one in 129") << 129.0 << 1 << true;
    QTest::addRow("one in 130") << 130.0 << 1 << false;
    QTest::addRow("two in 260 (126 each)") << 260.0 << 2 << true;
    QTest::addRow("four in 760") << 760.0 << 4 << false;
    QTest::addRow("empty row") << 0.0 << 0 << false;
  }
  void statRowCompact() {
    QFETCH(double, width);
    QFETCH(int, count);
    QFETCH(bool, compact);
    QCOMPARE(views::statRowCompact(width, count), compact);
  }

  void statTileWidth() {
    QCOMPARE(views::statTileWidth(400, 3), 128.0);
    QVERIFY(qFuzzyCompare(views::statTileWidth(420, 3), 404.0 / 3));
    QCOMPARE(views::statTileWidth(10, 3), 0.0);  // never negative
  }

  void meterFill_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("fill");
    QTest::addRow("over full") << 1.3 << 1.0;
    QTest::addRow("below empty") << -0.2 << 0.0;
    QTest::addRow("inside") << 0.42 << 0.42;
    QTest::addRow("full") << 1.0 << 1.0;
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
  }
  void meterFill() {
    QFETCH(double, fraction);
    QFETCH(double, fill);
    QCOMPARE(views::meterFill(fraction), fill);
  }
};

QTEST_GUILESS_MAIN(TestViewRules)
#include "tst_view_rules.moc"
