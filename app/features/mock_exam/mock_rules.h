#pragma once

// The fixed rules and texts of the mock exam pages: the paper's clock, the minutes used, the
// navigator's cells, the submit dialog, the per-topic breakdown of a marked paper, the review
// rows, and the rows and bars of the Mock exams tab.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/models.h"

namespace mock_rules {

// The longest time one question may report: an hour.
inline constexpr qint64 kMaxQuestionMs = 3'600'000;

// The colours that carry meaning on these pages.
inline constexpr QRgb kRose = 0xFFB5636F;
inline constexpr QRgb kGreen = 0xFF2E7D4F;
inline constexpr QRgb kRed = 0xFFB3261E;
inline constexpr QRgb kPaleGold = 0xFFF1D38A;
// The clock below five minutes.
inline constexpr QRgb kClockOrange = 0xFFFFA726;

// --- The paper

// "09:05" below an hour, "1:30:00" from an hour; whole seconds of `leftMs`.
QString clockText(qint64 leftMs);
// Below five whole minutes left (04:59 and less).
bool clockUrgent(qint64 leftMs);
// The format's minutes less the whole seconds left, in minutes, clamped to 0 … minutes.
double minutesUsed(qint64 formatMinutes, qint64 leftMs);
// A question's time as sent: clamped to 0 … an hour.
qint64 sentMs(qint64 ms);

// "Answered {answered} of {total} · flagged {flagged}".
QString navigatorHeading(int answered, int total, int flagged);

struct CellLook {
  QString label;  // the number, then "⚑" when flagged
  QColor fill;
  QColor border;
  qreal borderWidth = 1;
  bool operator==(const CellLook&) const = default;
};
// Fill: gold at 50 % when answered, else white. Border: maroon for the question on screen, else
// rose when flagged, else gold; 2.2 wide for the one on screen or a flagged one, else 1.
CellLook cellLook(int number, bool answered, bool flagged, bool current);

// The lines of the submit dialog, in order; `emphasis` marks the red, bold "Not answered" line.
struct DialogLine {
  QString text;
  bool emphasis = false;
  bool gapBefore = false;
  bool operator==(const DialogLine&) const = default;
};
inline const QString kSubmitTitle = QStringLiteral("Submit your paper?");
QList<DialogLine> submitLines(int total, int unanswered, int flagged, const QString& clock);

inline const QString kLeaveTitle = QStringLiteral("Leave the exam?");
inline const QString kLeaveText = QStringLiteral("This paper will be lost and cannot be resumed.");

// --- Results

// "{score} / {total}".
QString scoreText(qint64 score, qint64 total);
// share = score ÷ total, 0 when total is 0.
double share(qint64 score, qint64 total);
// "{minutes used, rounded} of {minutes} minutes used".
QString minutesUsedText(double used, qint64 minutes);

struct TopicRow {
  QString key;    // the category id, "" for questions of no known topic
  QString label;  // the category's name, or "Other"
  int right = 0;
  int total = 0;
  double value() const { return total > 0 ? double(right) / total : 0; }
  QString trailing() const;  // "{right} of {total}"
  QColor colour() const;     // rose below 0.6, maroon otherwise
};
// Per topic, in the order the topics first occur in the paper. A question's key is its
// category_id, else the category of its subtopic, else "". Right: answered, and the answer is the
// pack's.
QList<TopicRow> topicBreakdown(
    const QList<Question>& questions, const QHash<QString, int>& answers,
    const QHash<QString, AnswerPack>& results,
    const std::function<std::optional<QString>(const QString&)>& categoryOfSubtopic,
    const std::function<std::optional<QString>(const QString&)>& categoryName);

// A review row: "{n}. {lead-in}", and "You: {x} · answer {y}" or "Not answered · answer {y}".
enum class RowMark { NotAnswered, Right, Wrong };
RowMark rowMark(std::optional<int> chosen, const AnswerPack* pack);
QString reviewTitle(int index, const QString& leadIn);
QString reviewSubtitle(std::optional<int> chosen, const AnswerPack* pack);

// --- The Mock exams tab and the rules page

inline const QString kIntro = QStringLiteral(
    "Timed single-best-answer papers in the style of JCIE Section 1. Answers and explanations "
    "appear when you submit.");
// "{questions} questions · {minutes} minutes", then " · {description}" when there is one.
QString formatSubtitle(const MockFormat& f);
// "{seconds}s": minutes × 60 ÷ questions, rounded; 0 when there are no questions.
QString perQuestionText(qint64 minutes, qint64 questions);
// The percentage as a whole number (halves away from zero); 0 when total is 0.
int percent(qint64 score, qint64 total);
// "{score} / {total}  ·  {percentage}%".
QString recentTitle(const MockSummary& m);
// "{name} · {date}", then " · {n} left blank" when something was.
QString recentSubtitle(const MockSummary& m);
// The bars: percentages of the twelve newest papers at most (the list's first twelve), from the
// oldest of them to the newest.
QList<int> barValues(const QList<MockSummary>& mocks);
inline constexpr int kRecentRows = 10;

inline const QStringList kRules = {
    QStringLiteral(
        "Each question has one best answer. There is no negative marking: answer every question."),
    QStringLiteral("The clock starts when you press Start and keeps running if you leave the app. "
                   "The paper is marked automatically when time runs out."),
    QStringLiteral("Use the flag to mark questions to come back to, and the grid button to jump "
                   "to any question."),
    QStringLiteral("Answers and explanations appear after you submit. Questions you get wrong join "
                   "your revision list."),
    QStringLiteral("Leaving the exam screen ends the paper; it cannot be resumed."),
};

// The running paper offered on the tab: "{name} · {answered} of {questions} answered · ends at
// {hh:mm}" (local time).
QString resumeSubtitle(const OpenPaper& p);

}  // namespace mock_rules
