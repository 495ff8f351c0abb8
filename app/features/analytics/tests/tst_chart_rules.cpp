// How Bars measures its bars: the relative scale, the smallest sizes, inner bars, whole-pixel
// edges at any width, labels and the names a screen reader announces.
#include <QtTest>

#include "features/analytics/chart_rules.h"

using charts::BarGeometry;
using Ints = QList<qint64>;
// Registers BarGeometry so that QList<BarGeometry> can be a data column in layout_data.
Q_DECLARE_METATYPE(charts::BarGeometry)

class TestChartRules : public QObject {
  Q_OBJECT

 private slots:
  // Height is value ÷ max × chart height with a 2 px floor: 5 of 10 on 120 px is 60, and 76 of 80
  // on 100 px is 95. 1 of 500 is 0.24, and it gets 2 px, as do zero, negative and all-zero cases.
  void barHeight_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("expected");
    QTest::addRow("all zero: the smallest bar") << qint64(0) << qint64(0) << 120.0 << 2.0;
    QTest::addRow("half of the tallest") << qint64(5) << qint64(10) << 120.0 << 60.0;
    QTest::addRow("the tallest fills the chart") << qint64(10) << qint64(10) << 120.0 << 120.0;
    QTest::addRow("tiny beside a large maximum") << qint64(1) << qint64(500) << 120.0 << 2.0;
    QTest::addRow("zero beside others") << qint64(0) << qint64(7) << 100.0 << 2.0;
    QTest::addRow("negative is the smallest") << qint64(-3) << qint64(7) << 100.0 << 2.0;
    QTest::addRow("mock percentage") << qint64(76) << qint64(80) << 100.0 << 95.0;
  }
  void barHeight() {
    QFETCH(qint64, value);
    QFETCH(qint64, max);
    QFETCH(double, height);
    QFETCH(double, expected);
    QCOMPARE(charts::barHeight(value, max, height), expected);
  }

  // The inner bar uses the same scale with a 1 px floor and a cap at the chart height. 1 of 500 is
  // 0.24 and gives 1, while 30 of 10 would be 360 and gives 120. An overlay or maximum of 0 gives
  // no inner bar, read here as −1.
  void overlayHeight_data() {
    QTest::addColumn<qint64>("overlay");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("expected");  // -1: no inner bar
    QTest::addRow("zero draws nothing") << qint64(0) << qint64(10) << -1.0;
    QTest::addRow("maximum zero draws nothing") << qint64(3) << qint64(0) << -1.0;
    QTest::addRow("one beside 500 is still a pixel") << qint64(1) << qint64(500) << 1.0;
    QTest::addRow("same scale as the values") << qint64(5) << qint64(10) << 60.0;
    QTest::addRow("never taller than the chart") << qint64(30) << qint64(10) << 120.0;
  }
  void overlayHeight() {
    QFETCH(qint64, overlay);
    QFETCH(qint64, max);
    QFETCH(double, expected);
    const auto h = charts::overlayHeight(overlay, max, 120.0);
    QCOMPARE(h.value_or(-1.0), expected);
  }

  // The maximum never drops below 0, so empty or all-negative input gives a zero maximum.
  void barsMax() {
    QCOMPARE(charts::barsMax({}), 0);
    QCOMPARE(charts::barsMax({-4, -1}), 0);
    QCOMPARE(charts::barsMax({3, 9, 2}), 9);
  }

  // The expected x values fit centring each bar in its slot and rounding in device pixels. Three
  // slots in 100 px put the bars at 1.67, 35 and 68.33, which round to 2, 35 and 68 at 1×. At 2×
  // they become 3.33, 70 and 136.67 device pixels, rounding to 3, 70 and 137, which is 1.5, 35 and
  // 68.5.
  void layout_data() {
    QTest::addColumn<Ints>("values");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<QList<BarGeometry>>("bars");
    QTest::addRow("three zero bars")
        << Ints{0, 0, 0} << 30.0 << 1.0
        << QList<BarGeometry>{{2, 7, 2, 0}, {12, 7, 2, 0}, {22, 7, 2, 0}};
    // 100 / 3 = 33.33 px a slot: every bar 30 px wide, each put on a whole pixel.
    QTest::addRow("fractional slots snap to pixels")
        << Ints{5, 10, 0} << 100.0 << 1.0
        << QList<BarGeometry>{{2, 30, 60, 0}, {35, 30, 120, 0}, {68, 30, 2, 0}};
    QTest::addRow("half pixels on a 2× screen")
        << Ints{5, 10, 0} << 100.0 << 2.0
        << QList<BarGeometry>{{1.5, 30, 60, 0}, {35, 30, 120, 0}, {68.5, 30, 2, 0}};
    QTest::addRow("heights round to a pixel")
        << Ints{1, 3} << 20.0 << 1.0 << QList<BarGeometry>{{2, 7, 40, 0}, {12, 7, 120, 0}};
    QTest::addRow("slots too narrow still draw a pixel")
        << Ints{1, 1, 1, 1} << 8.0 << 1.0
        << QList<BarGeometry>{{1, 1, 120, 0}, {3, 1, 120, 0}, {5, 1, 120, 0}, {7, 1, 120, 0}};
  }
  // No overlay is passed, so inner is left unchecked.
  void layout() {
    QFETCH(Ints, values);
    QFETCH(double, width);
    QFETCH(double, dpr);
    QFETCH(QList<BarGeometry>, bars);
    const auto got = charts::layoutBars(values, std::nullopt, width, 120.0, dpr);
    QCOMPARE(got.size(), bars.size());
    for (qsizetype i = 0; i < bars.size(); ++i) {
      QCOMPARE(got[i].x, bars[i].x);
      QCOMPARE(got[i].width, bars[i].width);
      QCOMPARE(got[i].height, bars[i].height);
    }
  }

  void layoutEdgesAreWholeDevicePixels_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dpr");
    for (double w : {313.0, 640.5, 728.0, 759.9})
      for (double dpr : {1.0, 1.25, 1.5, 2.0}) QTest::addRow("%g wide at %g", w, dpr) << w << dpr;
  }
  // (i × 37) mod 11 gives 30 values from 0 to 10, including zeros, so both scaled and minimum-size
  // bars are checked at each width and ratio.
  void layoutEdgesAreWholeDevicePixels() {
    QFETCH(double, width);
    QFETCH(double, dpr);
    Ints values;
    for (int i = 0; i < 30; ++i) values << (i * 37) % 11;
    const auto bars = charts::layoutBars(values, std::nullopt, width, 120.0, dpr);
    // A value is whole when it falls on an integer in device pixels; 1 is added to both sides
    // because qFuzzyCompare cannot compare against zero.
    const auto whole = [dpr](double v) {
      return qFuzzyCompare(1 + v * dpr, 1 + std::round(v * dpr));
    };
    for (const BarGeometry& b : bars) {
      QVERIFY(whole(b.x));
      QVERIFY(whole(b.width));
      QVERIFY(whole(b.height));
      QCOMPARE(b.width, bars.first().width);  // equal widths
      QVERIFY(b.x >= 0 && b.x + b.width <= width + 1e-9);
    }
    for (qsizetype i = 1; i < bars.size(); ++i)
      QVERIFY(bars[i].x >= bars[i - 1].x + bars[i - 1].width);  // never overlapping
  }

  // Uses the default device pixel ratio; the inner bars are scaled on the values' maximum of 500,
  // not on the overlay's own maximum.
  void layoutOverlay() {
    const auto bars = charts::layoutBars({500, 4, 0}, Ints{1, 0, 3}, 30.0, 120.0);
    QCOMPARE(bars[0].inner, 1.0);  // 1 of 500 still shows
    QCOMPARE(bars[1].inner, 0.0);  // an overlay of 0 draws no inner bar
    QCOMPARE(bars[2].inner, 1.0);  // shares the values' scale: 3 × 120 ÷ 500 rounds to 1
    // An overlay of another length is ignored rather than misread.
    const auto uneven = charts::layoutBars({5, 10}, Ints{5}, 20.0, 120.0);
    QCOMPARE(uneven[0].inner, 0.0);
    // All values 0: no inner bars at all.
    for (const auto& b : charts::layoutBars({0, 0}, Ints{0, 0}, 20.0, 120.0))
      QCOMPARE(b.inner, 0.0);
  }

  // A map is read by string index and a list by position, both padded with empty strings to the
  // count of 4. When no non-empty text falls in range the result is empty, so no label row is
  // drawn.
  void labelTexts_data() {
    QTest::addColumn<QVariant>("labels");
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("map by index") << QVariant(QVariantMap{{"1", "2/3"}, {"3", "4/3"}})
                                  << QStringList{"", "2/3", "", "4/3"};
    QTest::addRow("list") << QVariant(QVariantList{"1", "2"}) << QStringList{"1", "2", "", ""};
    QTest::addRow("empty map: no label row") << QVariant(QVariantMap{}) << QStringList{};
    QTest::addRow("none: no label row") << QVariant() << QStringList{};
    QTest::addRow("only blanks: no label row") << QVariant(QVariantMap{{"0", ""}}) << QStringList{};
    QTest::addRow("indexes past the end are dropped")
        << QVariant(QVariantMap{{"9", "x"}}) << QStringList{};
  }
  void labelTexts() {
    QFETCH(QVariant, labels);
    QFETCH(QStringList, texts);
    QCOMPARE(charts::labelTexts(labels, 4), texts);
  }

  // The names given are used in order, and each bar past them gets a Bar i of n: value name.
  void barNames() {
    QCOMPARE(charts::barNames({12, 0, 34}, {"12 March: 12 answered"}),
             (QStringList{"12 March: 12 answered", "Bar 2 of 3: 0", "Bar 3 of 3: 34"}));
  }

  // Numbers round to the nearest integer, so 2.6 gives 3, while a non-numeric string and a null
  // both become 0.
  void toIntegers() {
    QCOMPARE(charts::toIntegers(QVariantList{1, 2.6, "x", QVariant()}), (Ints{1, 3, 0, 0}));
  }
};

QTEST_GUILESS_MAIN(TestChartRules)
#include "tst_chart_rules.moc"
