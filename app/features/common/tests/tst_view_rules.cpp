// Measuring rules of the shared views: when a stat row turns compact, how a meter fills, which
// form of a picture a screen draws.
#include <QtTest>
#include <limits>

#include "features/common/rounded_image.h"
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
  // A page 400 px high showing 1000 px of content (so it can scroll 600 px).
  void scrollTarget_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");  // -1: not a reading key
    QTest::addRow("down a line") << int(Qt::Key_Down) << 0 << 100.0 << 148.0;
    QTest::addRow("up a line") << int(Qt::Key_Up) << 0 << 100.0 << 52.0;
    QTest::addRow("up stops at the top") << int(Qt::Key_Up) << 0 << 20.0 << 0.0;
    QTest::addRow("page down: a screen less a line") << int(Qt::Key_PageDown) << 0 << 0.0 << 352.0;
    QTest::addRow("page down stops at the end") << int(Qt::Key_PageDown) << 0 << 400.0 << 600.0;
    QTest::addRow("page up") << int(Qt::Key_PageUp) << 0 << 500.0 << 148.0;
    QTest::addRow("space pages down") << int(Qt::Key_Space) << 0 << 0.0 << 352.0;
    QTest::addRow("shift+space pages up")
        << int(Qt::Key_Space) << int(Qt::ShiftModifier) << 600.0 << 248.0;
    QTest::addRow("home") << int(Qt::Key_Home) << 0 << 450.0 << 0.0;
    QTest::addRow("end") << int(Qt::Key_End) << 0 << 0.0 << 600.0;
    QTest::addRow("keypad end") << int(Qt::Key_End) << int(Qt::KeypadModifier) << 0.0 << 600.0;
    QTest::addRow("answer letters are not reading keys") << int(Qt::Key_A) << 0 << 0.0 << -1.0;
    QTest::addRow("enter is not") << int(Qt::Key_Return) << 0 << 0.0 << -1.0;
    QTest::addRow("left is not") << int(Qt::Key_Left) << 0 << 0.0 << -1.0;
    QTest::addRow("ctrl+end is a shortcut")
        << int(Qt::Key_End) << int(Qt::ControlModifier) << 0.0 << -1.0;
  }
  void scrollTarget() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, from);
    QFETCH(double, to);
    const auto target = views::scrollTarget(key, modifiers, from, 400, 1000);
    if (to < 0) {
      QVERIFY(!target);
    } else {
      QVERIFY(target);
      QCOMPARE(*target, to);
    }
  }

  void scrollTargetOfShortContentStaysAtTheTop() {
    QCOMPARE(views::scrollTarget(Qt::Key_End, 0, 0, 400, 300).value_or(-1), 0.0);
    QCOMPARE(views::scrollTarget(Qt::Key_PageDown, 0, 0, 400, 300).value_or(-1), 0.0);
  }

  // A page 400 px high over 1000 px of content, scrolled to 200 (rows 200–600 in sight), with a
  // 16 px margin: where it goes to show an item.
  void revealTarget_data() {
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("to");
    QTest::addRow("in sight: stays") << 300.0 << 350.0 << 0.0 << 200.0;
    QTest::addRow("below: its bottom comes up") << 700.0 << 750.0 << 0.0 << 366.0;
    QTest::addRow("above: its top comes down") << 100.0 << 150.0 << 0.0 << 84.0;
    QTest::addRow("half under the bottom edge") << 580.0 << 620.0 << 0.0 << 236.0;
    QTest::addRow("under a floating button") << 520.0 << 560.0 << 80.0 << 256.0;
    QTest::addRow("taller than the view: its top") << 500.0 << 950.0 << 0.0 << 484.0;
    QTest::addRow("near the end: stops at the end") << 960.0 << 990.0 << 0.0 << 600.0;
    QTest::addRow("near the top: stops at the top") << 4.0 << 40.0 << 0.0 << 0.0;
  }
  void revealTarget() {
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, inset);
    QFETCH(double, to);
    QCOMPARE(views::revealTarget(top, bottom, 200, 400, 1000, 16, inset), to);
  }

  // The app's own pictures come in a standard and a "@2x" form; a picture without one is drawn
  // as it is on every screen.
  void pictureForm_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("form");
    const QString banner = QStringLiteral(":/qt/qml/Corvane/assets/brand/banner.png");
    const QString dense = QStringLiteral(":/qt/qml/Corvane/assets/brand/banner@2x.png");
    QTest::addRow("standard screen") << banner << 1.0 << banner;
    QTest::addRow("125 %") << banner << 1.25 << dense;
    QTest::addRow("200 %") << banner << 2.0 << dense;
    QTest::addRow("300 %: the densest there is") << banner << 3.0 << dense;
    QTest::addRow("already the dense form") << dense << 2.0 << dense;
    const QString icon = QStringLiteral(":/qt/qml/Corvane/assets/brand/icon.png");
    QTest::addRow("icon") << icon << 2.0
                          << QStringLiteral(":/qt/qml/Corvane/assets/brand/icon@2x.png");
    const QString licence = QStringLiteral(":/qt/qml/Corvane/assets/fonts/LICENSE");
    QTest::addRow("no extension") << licence << 2.0 << licence;
    const QString lone = QStringLiteral(":/qt/qml/Corvane/assets/brand/none.png");
    QTest::addRow("no dense form") << lone << 2.0 << lone;
    const QString dotted = QStringLiteral("/tmp/some.folder/picture");
    QTest::addRow("dot only in a folder name") << dotted << 2.0 << dotted;
  }
  void pictureForm() {
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    QFETCH(QString, form);
    QCOMPARE(RoundedImage::formFor(path, ratio), form);
  }

  // Both forms are in the app and are the same picture at two sizes.
  void pictureFormsDecode() {
    for (const char* name : {"banner", "icon"}) {
      const QString base = QStringLiteral(":/qt/qml/Corvane/assets/brand/") + QLatin1String(name);
      const QImage standard(base + QStringLiteral(".png"));
      const QImage dense(base + QStringLiteral("@2x.png"));
      QVERIFY2(!standard.isNull() && !dense.isNull(), name);
      QCOMPARE(dense.size(), standard.size() * 2);
    }
  }
};

QTEST_GUILESS_MAIN(TestViewRules)
#include "tst_view_rules.moc"
