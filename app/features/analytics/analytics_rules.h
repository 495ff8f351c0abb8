#pragma once

// What the performance pages compute from the service's figures: the mode table's rows, the
// activity charts, the mock score chart, the revision card, the overview's composite texts, the
// order of the topics and the practice set each subtopic starts. Everything else on the pages is
// a formatter applied to a field.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models.h"

namespace analytics {

// --- The mode table: practice, revision and mock rows, always all three, in that order.
struct ModeRow {
  QString key;
  QString label;
  QString answers;
  QString questions;
  QString right;
  QString time;
  bool operator==(const ModeRow&) const = default;
};
QList<ModeRow> modeRows(const QHash<QString, ModeStat>& modes);

// --- The activity charts.
// The bars that carry a label: the last and every `every`-th before it.
bool isLabelled(qsizetype index, qsizetype count, int every);
// "12/3": day and month without leading zeros, of the period's local calendar date.
QString periodLabel(const QDateTime& date);
// What a bar announces: "12 March: 34 answered, 20 right" or "Week of 3 March: …".
QString periodName(const DayStat& period, bool byDay);
// "{total} answered · active on {k} day(s)" / "week(s)".
QString activityCaption(const QList<DayStat>& periods, bool byDay);

struct ActivityChart {
  QList<qint64> values;   // answered
  QList<qint64> overlay;  // correct
  QMap<int, QString> labels;
  QStringList names;
  QString caption;
};
ActivityChart activityChart(const QList<DayStat>& periods, int every, bool byDay);

// --- Mock scores.
// The chart shows the twelve newest papers at most.
inline constexpr int kMockBars = 12;
// score ÷ total as a share; 0 when the total is 0.
double mockShare(qint64 score, qint64 total);
// The share as a whole percentage, halves away from zero.
qint64 mockPercent(qint64 score, qint64 total);
// The percentages of the newest papers (`mocks` is newest first), oldest on the left.
QList<qint64> mockPercentages(const QList<MockSummary>& mocks);
// "Latest {latest} · best {best} · {n} paper(s)".
QString mockCaption(const QList<MockSummary>& mocks);

struct MockChart {
  QList<qint64> values;
  QMap<int, QString> labels;  // "1", "2", … from the left
  QStringList names;          // "Paper 1: 76%"
  QString caption;
};
MockChart mockChart(const QList<MockSummary>& mocks);

// --- The revision card.
// done_7d ÷ (done_7d + overdue), 0 when both are 0.
double revisionShare(const RevisionSummary& summary);
// The share as a percentage, or "nothing due yet" when both are 0.
QString revisionTrailing(const RevisionSummary& summary);
QString revisionCaption(const RevisionSummary& summary);

// --- The overview.
// "{attempted} of {available} · {completion}".
QString completionText(const Analytics& a);
QString streakText(qint64 days);         // "{n} d"
QString longestStreakText(qint64 days);  // "longest {n} d"

// --- Performance by topic.
// "–" without an entry; otherwise "{attempted}/{available} · {accuracy} right", then
// " · {time}" when the average time is present.
QString areaText(const std::optional<AreaStat>& stat);
std::optional<AreaStat> areaOf(const QHash<QString, AreaStat>& stats, const QString& id);
// The topics in syllabus order, or weakest first: ascending accuracy, topics without figures
// last, ties in syllabus order.
QList<Category> orderTopics(const QList<Category>& topics, const QHash<QString, AreaStat>& stats,
                            bool weakestFirst);

struct PracticeStart {
  PracticeFilter filter;
  QString title;
};
// Twenty questions of any kind from the one subtopic, titled with its name.
PracticeStart subtopicPractice(const Subcategory& subtopic);

}  // namespace analytics
