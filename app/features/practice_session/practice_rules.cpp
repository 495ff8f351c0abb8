#include "features/practice_session/practice_rules.h"

#include <algorithm>

namespace practice {

bool isReview(const QString& filter) {
  return filter == QLatin1String("review") || filter == QLatin1String("revision");
}

QString emptyText(const QString& filter) {
  if (isReview(filter))
    return QStringLiteral(
        "Nothing to revise right now. Questions you get wrong come back here on a schedule.");
  if (filter == QLatin1String("bookmarked"))
    return QStringLiteral("No bookmarks here yet. Tap the bookmark on any question to save it.");
  if (filter == QLatin1String("flagged"))
    return QStringLiteral(
        "No flagged questions. Tap the flag on a question to add it to your revision.");
  if (filter == QLatin1String("wrong"))
    return QStringLiteral("No wrong answers in this selection.");
  if (filter == QLatin1String("unseen"))
    return QStringLiteral("You have seen every question in this selection.");
  return QStringLiteral("No questions match these filters.");
}

QString summaryText(int answered, int total, int right) {
  QString text =
      QStringLiteral("You answered %1 of %2 and got %3 right").arg(answered).arg(total).arg(right);
  if (answered != 0) {
    // right × 100 ÷ answered, halves away from zero (both are never negative).
    const qint64 pct = (qint64(right) * 200 + answered) / (qint64(answered) * 2);
    text += QStringLiteral(" (%1%)").arg(pct);
  }
  text += QLatin1Char('.');
  const int wrong = answered - right;
  if (wrong != 0)
    text += QStringLiteral("\n\nThe %1 you got wrong come back in Revision tomorrow.").arg(wrong);
  return text;
}

qint64 measuredMs(qint64 shownAtUs, qint64 nowUs) {
  const qint64 ms = (nowUs - shownAtUs) / 1000;  // C++ division truncates toward zero
  return std::clamp<qint64>(ms, 0, kMaxAnswerMs);
}

}  // namespace practice
