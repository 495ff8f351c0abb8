// The formatters' exact output, including every edge the rest of the app relies on.
#include <QtTest>
#include <ctime>
#include <limits>
#include <optional>

#include "features/common/formatters.h"

using OptInt = std::optional<qint64>;
using OptReal = std::optional<double>;
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptReal)

namespace {
const QString kDash = QString(QChar(0x2013));
}

class TestFormatters : public QObject {
  Q_OBJECT

 private slots:
  void fmtMs_data() {
    QTest::addColumn<OptInt>("ms");
    QTest::addColumn<QString>("text");
    QTest::addRow("missing") << OptInt() << kDash;
    QTest::addRow("zero") << OptInt(0) << "0 s";
    QTest::addRow("42 s") << OptInt(42000) << "42 s";
    QTest::addRow("half rounds up") << OptInt(1500) << "2 s";
    QTest::addRow("just under half") << OptInt(1499) << "1 s";
    QTest::addRow("59 499 stays under a minute") << OptInt(59499) << "59 s";
    QTest::addRow("59 500 rounds to a minute") << OptInt(59500) << "1 min 0 s";
    QTest::addRow("one minute") << OptInt(60000) << "1 min 0 s";
    QTest::addRow("no zero padding") << OptInt(125000) << "2 min 5 s";
    QTest::addRow("an hour in minutes") << OptInt(3600000) << "60 min 0 s";
    QTest::addRow("negative half away from zero") << OptInt(-1500) << "-2 s";
  }
  void fmtMs() {
    QFETCH(OptInt, ms);
    QFETCH(QString, text);
    QCOMPARE(fmt::fmtMs(ms), text);
  }

  void fmtPct_data() {
    QTest::addColumn<OptReal>("fraction");
    QTest::addColumn<QString>("text");
    QTest::addRow("missing") << OptReal() << kDash;
    QTest::addRow("0.456") << OptReal(0.456) << "46%";
    QTest::addRow("0.125 half rounds up") << OptReal(0.125) << "13%";
    QTest::addRow("zero") << OptReal(0.0) << "0%";
    QTest::addRow("one") << OptReal(1.0) << "100%";
    QTest::addRow("exact half stored just below") << OptReal(29.0 / 200.0) << "15%";
    QTest::addRow("just below a half") << OptReal(0.1449) << "14%";
    QTest::addRow("not a number") << OptReal(std::numeric_limits<double>::quiet_NaN()) << kDash;
    QTest::addRow("negative half away from zero") << OptReal(-0.125) << "-13%";
  }
  void fmtPct() {
    QFETCH(OptReal, fraction);
    QFETCH(QString, text);
    QCOMPARE(fmt::fmtPct(fraction), text);
  }

  void fmtInt_data() {
    QTest::addColumn<OptInt>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("missing") << OptInt() << kDash;
    QTest::addRow("zero") << OptInt(0) << "0";
    QTest::addRow("999") << OptInt(999) << "999";
    QTest::addRow("1000") << OptInt(1000) << "1,000";
    QTest::addRow("100000") << OptInt(100000) << "100,000";
    QTest::addRow("1234567") << OptInt(1234567) << "1,234,567";
    QTest::addRow("-1000") << OptInt(-1000) << "-1,000";
    QTest::addRow("-999") << OptInt(-999) << "-999";
    QTest::addRow("most negative")
        << OptInt(std::numeric_limits<qint64>::min()) << "-9,223,372,036,854,775,808";
  }
  void fmtInt() {
    QFETCH(OptInt, value);
    QFETCH(QString, text);
    QCOMPARE(fmt::fmtInt(value), text);
  }

  // A time stored in UTC shows the calendar day where the user is.
  void fmtDate_data() {
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QDateTime lateUtc(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
    const QDateTime earlyUtc(QDate(2025, 3, 5), QTime(3, 0), Qt::UTC);
    QTest::addRow("UTC") << QByteArray("UTC0") << lateUtc << "4 Mar 2025";
    QTest::addRow("ahead of UTC: next day") << QByteArray("XYZ-13") << lateUtc << "5 Mar 2025";
    QTest::addRow("behind UTC: day before") << QByteArray("XYZ+5") << earlyUtc << "4 Mar 2025";
    QTest::addRow("new year behind UTC")
        << QByteArray("XYZ+5") << QDateTime(QDate(2026, 1, 1), QTime(2, 0), Qt::UTC)
        << "31 Dec 2025";
    QTest::addRow("every month abbreviation: Sep")
        << QByteArray("UTC0") << QDateTime(QDate(2024, 9, 30), QTime(12, 0), Qt::UTC)
        << "30 Sep 2024";
    QTest::addRow("four-digit year")
        << QByteArray("UTC0") << QDateTime(QDate(987, 6, 1), QTime(12, 0), Qt::UTC) << "1 Jun 0987";
  }
  void fmtDate() {
    QFETCH(QByteArray, tz);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    qputenv("TZ", tz);
    tzset();
    QCOMPARE(fmt::fmtDate(when), text);
  }

  void monthNames() {
    qputenv("TZ", "UTC0");
    tzset();
    const QStringList expected = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
      const QDateTime when(QDate(2025, m, 15), QTime(12, 0), Qt::UTC);
      QCOMPARE(fmt::fmtDate(when), QStringLiteral("15 %1 2025").arg(expected.at(m - 1)));
    }
  }

  // What QML hands over: null/undefined, numbers as doubles, dates as texts.
  void qmlValues_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("ms null") << "ms" << QVariant::fromValue(nullptr) << kDash;
    QTest::addRow("ms undefined") << "ms" << QVariant() << kDash;
    QTest::addRow("ms double") << "ms" << QVariant(125000.0) << "2 min 5 s";
    QTest::addRow("pct null") << "pct" << QVariant::fromValue(nullptr) << kDash;
    QTest::addRow("pct double") << "pct" << QVariant(0.125) << "13%";
    QTest::addRow("pct text is not a number") << "pct" << QVariant(QStringLiteral("abc")) << kDash;
    QTest::addRow("int double") << "int" << QVariant(1234567.0) << "1,234,567";
    QTest::addRow("int undefined") << "int" << QVariant() << kDash;
    QTest::addRow("date ISO text in UTC")
        << "date" << QVariant(QStringLiteral("2025-03-04T23:30:00Z")) << "5 Mar 2025";
    QTest::addRow("date ISO text with ms")
        << "date" << QVariant(QStringLiteral("2025-03-04T23:30:00.123+00:00")) << "5 Mar 2025";
    QTest::addRow("date null") << "date" << QVariant::fromValue(nullptr) << kDash;
    QTest::addRow("date garbage") << "date" << QVariant(QStringLiteral("yesterday")) << kDash;
  }
  void qmlValues() {
    QFETCH(QString, which);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    qputenv("TZ", "XYZ-13");
    tzset();
    Fmt* f = Fmt::instance();
    const QString got = which == "ms"    ? f->fmtMs(value)
                        : which == "pct" ? f->fmtPct(value)
                        : which == "int" ? f->fmtInt(value)
                                         : f->fmtDate(value);
    QCOMPARE(got, text);
  }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
