/*
 * Turns mock exam state into the texts, colours and numbers the pages show: the paper's clock and
 * minutes used, the navigator cells, the submit dialog lines, the per-topic scores of a marked
 * paper, the review row marks, and the recent results and bars of the tab. The functions keep no
 * state of their own and work only from their arguments, the theme colours and the shared
 * formatters, so each can be checked on its own.
 */
#include "features/mock_exam/mock_rules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/theme.h"
#include "features/common/formatters.h"
#include "features/question_view/question_rules.h"

namespace mock_rules {

namespace {

// Pads with zeros to at least two digits: 5 gives "05", and 123 stays "123".
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QColor withAlpha(QRgb rgb, qreal alpha) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(float(alpha));
  return c;
}

}  // namespace

QString clockText(qint64 leftMs) {
  // Integer division drops the partial second and the max turns a negative time into 0: 1999 ms
  // reads as 1 s, and -500 ms as 0.
  const qint64 s = std::max<qint64>(0, leftMs / 1000);
  // Example: 5405 s gives 1 hour, 30 minutes and 5 seconds, shown "1:30:05"; 545 s has no hour and
  // shows "09:05".
  const qint64 hours = s / 3600, minutes = (s / 60) % 60, seconds = s % 60;
  if (hours == 0) return two(minutes) + QLatin1Char(':') + two(seconds);
  return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}

// Compares whole minutes with no modulo: 299 s gives 4 and is urgent, 300 s gives 5 and is not.
bool clockUrgent(qint64 leftMs) { return std::max<qint64>(0, leftMs / 1000) / 60 < 5; }

double minutesUsed(qint64 formatMinutes, qint64 leftMs) {
  const qint64 leftS = std::max<qint64>(0, leftMs / 1000);
  // Example: a 10-minute format with 389 s left has used 10 − 389/60 ≈ 3.52 minutes. The upper
  // bound is never below 0, so the clamp's bounds stay ordered even for a negative format.
  const double used = double(formatMinutes) - double(leftS) / 60.0;
  return std::clamp(used, 0.0, double(std::max<qint64>(0, formatMinutes)));
}

qint64 sentMs(qint64 ms) { return std::clamp<qint64>(ms, 0, kMaxQuestionMs); }

QString navigatorHeading(int answered, int total, int flagged) {
  return QStringLiteral("Answered %1 of %2 · flagged %3").arg(answered).arg(total).arg(flagged);
}

CellLook cellLook(int number, bool answered, bool flagged, bool current) {
  CellLook look;
  look.label = QString::number(number) + (flagged ? QStringLiteral("\u2691") : QString());
  look.fill = answered ? withAlpha(theme::kGold, 0.5) : QColor(Qt::white);
  // Being on screen wins over being flagged, and being flagged wins over the plain gold border.
  look.border = QColor::fromRgba(current ? theme::kMaroon : flagged ? kRose : theme::kGold);
  look.borderWidth = current || flagged ? 2.2 : 1;
  return look;
}

QList<DialogLine> submitLines(int total, int unanswered, int flagged, const QString& clock) {
  QList<DialogLine> lines;
  lines << DialogLine{QStringLiteral("Answered: %1 of %2").arg(total - unanswered).arg(total)};
  if (unanswered > 0) lines << DialogLine{QStringLiteral("Not answered: %1").arg(unanswered), true};
  if (flagged > 0) lines << DialogLine{QStringLiteral("Flagged to come back to: %1").arg(flagged)};
  lines << DialogLine{QStringLiteral("Time left: %1").arg(clock)};
  // The closing warning is set apart by gapBefore, not by emphasis.
  lines << DialogLine{QStringLiteral("You cannot change answers after submitting."), false, true};
  return lines;
}

QString scoreText(qint64 score, qint64 total) {
  return QStringLiteral("%1 / %2").arg(score).arg(total);
}

double share(qint64 score, qint64 total) { return total > 0 ? double(score) / double(total) : 0; }

QString minutesUsedText(double used, qint64 minutes) {
  // llround rounds halves away from zero, so 3.5 minutes used shows as 4.
  return QStringLiteral("%1 of %2 minutes used").arg(std::llround(used)).arg(minutes);
}

QString TopicRow::trailing() const { return QStringLiteral("%1 of %2").arg(right).arg(total); }

QColor TopicRow::colour() const { return QColor::fromRgba(value() < 0.6 ? kRose : theme::kMaroon); }

QList<TopicRow> topicBreakdown(
    const QList<Question>& questions, const QHash<QString, int>& answers,
    const QHash<QString, AnswerPack>& results,
    const std::function<std::optional<QString>(const QString&)>& categoryOfSubtopic,
    const std::function<std::optional<QString>(const QString&)>& categoryName) {
  QList<TopicRow> rows;
  // Maps each topic key to its row's index, so rows keep the order in which topics first appear
  // while lookups still go by key.
  QHash<QString, qsizetype> at;
  for (const Question& q : questions) {
    // A question with no category and no known category for its subtopic keeps an empty key, and
    // all such questions share one row.
    QString key;
    if (q.category_id)
      key = *q.category_id;
    else if (const auto c = categoryOfSubtopic(q.subcategory_id))
      key = *c;
    auto it = at.constFind(key);
    if (it == at.cend()) {
      TopicRow row;
      row.key = key;
      // The name is looked up once, when the row is made; a key that categoryName cannot name is
      // labelled "Other".
      row.label = categoryName(key).value_or(QStringLiteral("Other"));
      rows << row;
      // rows.size() - 1 is the index of the row just appended.
      it = at.insert(key, rows.size() - 1);
    }
    // The row is fetched by index after any append, so no reference is held across a growth of
    // rows.
    TopicRow& row = rows[*it];
    ++row.total;
    const auto chosen = answers.constFind(q.id);
    const auto pack = results.constFind(q.id);
    // A question counts as right only if it was answered, the results cover it, and the two
    // options agree. A question missing from results adds to total but never to right.
    if (chosen != answers.cend() && pack != results.cend() && *chosen == pack->answer) ++row.right;
  }
  return rows;
}

RowMark rowMark(std::optional<int> chosen, const AnswerPack* pack) {
  if (!chosen) return RowMark::NotAnswered;
  // A chosen option with no pack to check it against counts as wrong.
  return pack && *chosen == pack->answer ? RowMark::Right : RowMark::Wrong;
}

QString reviewTitle(int index, const QString& leadIn) {
  // index is zero-based: 0 shows as "1.".
  return QStringLiteral("%1. %2").arg(index + 1).arg(leadIn);
}

QString reviewSubtitle(std::optional<int> chosen, const AnswerPack* pack) {
  // A question the marking does not cover has no answer letter to show.
  const QString answer = pack ? question_rules::letter(pack->answer) : fmt::kMissing;
  if (!chosen) return QStringLiteral("Not answered · answer %1").arg(answer);
  return QStringLiteral("You: %1 · answer %2").arg(question_rules::letter(*chosen), answer);
}

QString formatSubtitle(const MockFormat& f) {
  QString s = QStringLiteral("%1 questions · %2 minutes").arg(f.questions).arg(f.minutes);
  if (!f.description.isEmpty()) s += QStringLiteral(" · ") + f.description;
  return s;
}

QString perQuestionText(qint64 minutes, qint64 questions) {
  // Example: 10 minutes over 4 questions gives 600 / 4 = 150, shown as "150s"; with 0 questions
  // the guard gives "0s".
  const qint64 seconds =
      questions > 0 ? std::llround(double(minutes) * 60.0 / double(questions)) : 0;
  return QStringLiteral("%1s").arg(seconds);
}

int percent(qint64 score, qint64 total) { return int(fmt::wholePercent(score, total)); }

QString recentTitle(const MockSummary& m) {
  return QStringLiteral("%1 / %2  ·  %3%").arg(m.score).arg(m.total).arg(percent(m.score, m.total));
}

QString recentSubtitle(const MockSummary& m) {
  QString s = QStringLiteral("%1 · %2").arg(m.name, fmt::fmtDate(m.at));
  if (m.unanswered >= 1) s += QStringLiteral(" · %1 left blank").arg(m.unanswered);
  return s;
}

QList<int> barValues(const QList<MockSummary>& mocks) {
  // The list runs newest first: the twelve newest papers, the oldest of them on the left (as on
  // the performance page), so that a new paper always shows.
  QList<int> out;
  // Walks the first twelve entries backwards, so the twelfth newest comes first and the newest
  // comes last. A shorter list yields all its entries, and an empty list yields none.
  for (qsizetype i = std::min<qsizetype>(mocks.size(), 12) - 1; i >= 0; --i)
    out << percent(mocks[i].score, mocks[i].total);
  return out;
}

QString resumeSubtitle(const OpenPaper& p) {
  return QStringLiteral("%1 · %2 of %3 answered · ends at %4")
      .arg(p.name)
      .arg(p.answered)
      .arg(p.questions)
      .arg(QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(p.ends_at.toLocalTime().time(), QStringLiteral("HH:mm")));
}

}  // namespace mock_rules
