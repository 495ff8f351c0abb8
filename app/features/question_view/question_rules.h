#pragma once

// What the question view shows, worked out from its inputs: option verdicts and their colours,
// the meta line, the explanation's verdict line, notes per option, reference links and the
// review date. The view never judges an answer itself; it paints the pack the service sent.

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/theme.h"
#include "data/models.h"

namespace question_rules {

// Options are lettered by position; a question carries at most this many.
inline constexpr int kMaxOptions = 5;

enum class Verdict { None, Right, Wrong };

// "A" … "E" for 0 … 4; "" for anything else.
QString letter(qint64 index);

// The verdict of option `index`: none without a pack; right for the pack's answer; wrong for the
// chosen option when it is not the answer; none otherwise.
Verdict verdictOf(int index, const AnswerPack* pack, std::optional<int> chosen);

// The look of one option row; first match wins: right, wrong, chosen, plain.
struct OptionLook {
  QColor border;
  qreal borderWidth = 1;
  QColor fill;
  QColor badgeFill;
  QColor badgeText;
  bool operator==(const OptionLook&) const = default;
};
OptionLook optionLook(bool chosen, Verdict verdict);

// The colours that carry a verdict (the brand's meaning colours).
inline constexpr QRgb kRight = theme::kGreen;
inline constexpr QRgb kWrong = theme::kRed;
inline constexpr QRgb kRose = theme::kRose;

// The tallest a question's picture is drawn in a view `viewHeight` high when `besideHeight` px
// of the question must share the first screen with it: what is left, but never below 160 (a
// picture must stay readable) nor above 420.
inline constexpr double kPictureMinHeight = 160;
inline constexpr double kPictureMaxHeight = 420;
double pictureMaxHeight(double viewHeight, double besideHeight);

// "Question {number} of {total}".
QString header(int number, int total);

// Subtopic name, subject (unless absent or "Core principles") and "Q{ref}" (ref above 0), the
// parts that exist joined with " · ". `subtopicName` answers none for an unknown id.
QString metaLine(const Question& q,
                 const std::function<std::optional<QString>(const QString&)>& subtopicName);

struct VerdictLine {
  QString text;
  QString icon;  // Material icon name
  enum Tone { NotAnswered, Correct, Incorrect } tone = NotAnswered;
};
VerdictLine verdictLine(const AnswerPack& pack, std::optional<int> chosen);

// One paragraph of "Why each option": the letter (green for the answer, maroon otherwise) and
// the note as stored.
struct NoteRow {
  QString letter;
  QString text;
  bool isAnswer = false;
};
// Only notes that have an option and are not blank; empty when no heading is to be shown.
QList<NoteRow> noteRows(const AnswerPack& pack, int optionCount);

// A reference line: `link` is empty when the line is plain text.
struct ReferenceLine {
  QString citation;
  QUrl link;
};
// The url when there is one, else the article page (`articlePrefix` + pmid + "/").
QList<ReferenceLine> referenceLines(const AnswerPack& pack, const QString& articlePrefix);

// "Clinically reviewed {date}", or "" when the pack has no valid review date.
QString reviewedLine(const AnswerPack& pack);

}  // namespace question_rules
