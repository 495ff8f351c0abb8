/*
 * Pure rules behind the question view: option letters, per-option verdicts and their colours, the
 * header and meta line, the verdict banner, per-option notes, reference links and the review date.
 * Each function reads only its arguments and theme constants, so QuestionPresenter can call them
 * on every property read. Letters come from a five-letter table, and an index outside it gives an
 * empty string.
 */
#include "features/question_view/question_rules.h"

#include <QStringList>
#include <algorithm>

#include "core/theme.h"
#include "features/common/formatters.h"

namespace question_rules {

namespace {
QColor alpha(QRgb rgb, qreal opacity) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}
}  // namespace

QString letter(qint64 index) {
  static const QString kLetters = QStringLiteral("ABCDE");
  if (index < 0 || index >= kLetters.size()) return {};
  return kLetters.mid(static_cast<int>(index), 1);
}

Verdict verdictOf(int index, const AnswerPack* pack, std::optional<int> chosen) {
  if (!pack) return Verdict::None;
  // The answer is Right whether or not it was chosen, and a chosen other option is Wrong. With a
  // pack but nothing chosen, only the answer is marked.
  if (index == pack->answer) return Verdict::Right;
  if (chosen && *chosen == index) return Verdict::Wrong;
  return Verdict::None;
}

// Badge colours depend only on chosen. A Right or Wrong verdict then sets border and fill,
// overriding the chosen styling; without a verdict, the chosen option gets a maroon border.
OptionLook optionLook(bool chosen, Verdict verdict) {
  OptionLook look;
  if (chosen) {
    look.badgeFill = QColor::fromRgba(theme::kMaroon);
    look.badgeText = QColor::fromRgba(theme::kLightGold);
  } else {
    look.badgeFill = QColor::fromRgba(theme::kCream);
    look.badgeText = QColor::fromRgba(theme::kMaroon);
  }
  switch (verdict) {
    case Verdict::Right:
      look.border = QColor::fromRgba(kRight);
      look.borderWidth = 2;
      look.fill = alpha(kRight, 0.08);
      return look;
    case Verdict::Wrong:
      look.border = QColor::fromRgba(kWrong);
      look.borderWidth = 2;
      look.fill = alpha(kWrong, 0.07);
      return look;
    case Verdict::None:
      break;
  }
  if (chosen) {
    look.border = QColor::fromRgba(theme::kMaroon);
    look.borderWidth = 2;
    look.fill = alpha(theme::kMaroon, 0.06);
  } else {
    look.border = alpha(theme::kGold, 0.5);
    look.borderWidth = 1;
    look.fill = QColor(Qt::white);
  }
  return look;
}

double pictureMaxHeight(double viewHeight, double besideHeight) {
  // This is the space left beside the neighbouring content, kept within the two limits; for
  // example, a view of 800 with 600 beside leaves 200 before clamping. std::clamp needs
  // kPictureMinHeight not above kPictureMaxHeight.
  return std::clamp(viewHeight - besideHeight, kPictureMinHeight, kPictureMaxHeight);
}

QString header(int number, int total) {
  return QStringLiteral("Question %1 of %2").arg(number).arg(total);
}

QString metaLine(const Question& q,
                 const std::function<std::optional<QString>(const QString&)>& subtopicName) {
  QStringList parts;
  if (subtopicName) {
    if (const auto name = subtopicName(q.subcategory_id)) parts << *name;
  }
  // The subject is left out when absent or exactly "Core principles", and the ref only shows when
  // positive. Subtopic "Stomach", subject "Surgery" and ref 12 give "Stomach · Surgery · Q12".
  if (q.subject && *q.subject != QLatin1String("Core principles")) parts << *q.subject;
  if (q.ref > 0) parts << QStringLiteral("Q%1").arg(q.ref);
  return parts.join(QStringLiteral(" \u00B7 "));
}

VerdictLine verdictLine(const AnswerPack& pack, std::optional<int> chosen) {
  // An answer outside the letter table has no letter to name.
  QString answerLetter = letter(pack.answer);
  if (answerLetter.isEmpty()) answerLetter = fmt::kMissing;
  if (!chosen)
    return {QStringLiteral("Not answered \u00B7 answer %1").arg(answerLetter),
            QStringLiteral("radio_button_unchecked"), VerdictLine::NotAnswered};
  if (*chosen == pack.answer)
    return {QStringLiteral("Correct"), QStringLiteral("check_circle"), VerdictLine::Correct};
  return {QStringLiteral("Incorrect \u00B7 answer %1").arg(answerLetter), QStringLiteral("cancel"),
          VerdictLine::Incorrect};
}

QList<NoteRow> noteRows(const AnswerPack& pack, int optionCount) {
  QList<NoteRow> rows;
  const int shown = std::min(optionCount, kMaxOptions);
  // Rows stop at the shorter of the stored notes and the options shown. Blank notes are skipped,
  // but each kept note keeps the letter of its own index.
  for (int i = 0; i < pack.option_notes.size() && i < shown; ++i) {
    const QString& note = pack.option_notes.at(i);
    if (note.trimmed().isEmpty()) continue;
    rows << NoteRow{letter(i), note, i == pack.answer};
  }
  return rows;
}

QList<ReferenceLine> referenceLines(const AnswerPack& pack, const QString& articlePrefix) {
  QList<ReferenceLine> lines;
  for (const Reference& r : pack.references) {
    ReferenceLine line{r.citation, {}};
    // A url wins over a pmid. The trimmed pmid is percent-encoded and placed between articlePrefix
    // and a trailing slash. With neither, the link stays empty and the line is plain text.
    if (r.url && !r.url->trimmed().isEmpty())
      line.link = QUrl(r.url->trimmed());
    else if (r.pmid && !r.pmid->trimmed().isEmpty())
      line.link =
          QUrl(articlePrefix + QString::fromLatin1(QUrl::toPercentEncoding(r.pmid->trimmed())) +
               QLatin1Char('/'));
    lines << line;
  }
  return lines;
}

QString reviewedLine(const AnswerPack& pack) {
  // A missing or invalid date gives an empty string, which the presenter passes on unchanged.
  if (!pack.reviewed_at || !pack.reviewed_at->isValid()) return {};
  return QStringLiteral("Clinically reviewed %1").arg(fmt::fmtDate(*pack.reviewed_at));
}

}  // namespace question_rules
