#include "data/bank_exception.h"

BankException::BankException(QString code) : code_(std::move(code)), what_(toString().toUtf8()) {}

QString BankException::toString() const {
  return QStringLiteral("BankException(") + code_ + QLatin1Char(')');
}

QString BankException::message() const { return messageFor(code_); }

QString BankException::messageFor(const QString& code) {
  if (code == QLatin1String("rate_limited"))
    return QStringLiteral(
        "You have reached the question limit for now. Please take a break and try again later.");
  if (code == QLatin1String("empty"))
    return QStringLiteral("There are no questions for this paper yet.");
  if (code == QLatin1String("closed"))
    return QStringLiteral("This paper has ended: its time ran out or it was submitted.");
  if (code == QLatin1String("not_authenticated")) return QStringLiteral("Please sign in again.");
  if (code == QLatin1String("network"))
    return QStringLiteral(
        "No connection. CORVANE needs the internet: questions are never stored on this device.");
  return QStringLiteral("Something went wrong. Please try again.");
}
