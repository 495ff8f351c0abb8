#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The number and date formats seen all over the app. A missing value reads "–" (one en dash).
namespace fmt {

inline const QString kMissing = QStringLiteral("\u2013");

// "42 s", "2 min 5 s": whole seconds rounded half away from zero.
QString fmtMs(std::optional<qint64> milliseconds);
// "46%": the share × 100 rounded half away from zero.
QString fmtPct(std::optional<double> fraction);
// part ÷ whole as a whole percentage, halves away from zero, worked out exactly (69 of 120 is
// 58, where 69 ÷ 120 × 100 in floating point gives 57.4999…); 0 when whole is 0.
qint64 wholePercent(qint64 part, qint64 whole);
// "1,234,567", "-1,000".
QString fmtInt(std::optional<qint64> value);
// "5 Mar 2025", the calendar day in local time.
QString fmtDate(const QDateTime& when);

}  // namespace fmt

// The formatters for QML: null or undefined is the missing value.
class Fmt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static Fmt* instance();
  static Fmt* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE QString fmtMs(const QVariant& milliseconds) const;
  Q_INVOKABLE QString fmtPct(const QVariant& fraction) const;
  Q_INVOKABLE QString fmtInt(const QVariant& value) const;
  // Takes a date (JS Date or QDateTime) or an ISO-8601 text.
  Q_INVOKABLE QString fmtDate(const QVariant& when) const;

 private:
  Fmt() = default;
};
