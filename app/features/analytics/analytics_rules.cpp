/*
 * Turns parsed analytics figures into ready-made display text and chart data: mode rows, an
 * activity chart over days or weeks, a chart of recent mock papers, captions for revision,
 * completion and streaks, and per-topic lines. Timestamps are reduced to the user's local calendar
 * day before they are labelled. Each chart builder fills the same parallel shape: one value per
 * point, sparse axis labels keyed by point index, one spoken name per point, and a caption. The
 * share helpers return 0 on a zero denominator so that empty data never divides. orderTopics and
 * subtopicPractice supply topic ordering and a ready practice filter for one subtopic.
 */
#include "features/analytics/analytics_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "features/common/formatters.h"

namespace analytics {

namespace {

// Indexed by month minus one. periodName only looks a month up after confirming the date is valid.
const std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};

// Converting before taking the date keeps a UTC timestamp near midnight on the user's own day.
QDate localDate(const QDateTime& date) { return date.toLocalTime().date(); }

QString plural(qint64 n, const char* unit) {
  // Adds "s" for every count except exactly 1, so 0 gives "0 days" and 2 gives "2 weeks".
  return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) +
         (n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

// Always produces the same three rows in a fixed order. A mode absent from the hash gets a
// default-constructed ModeStat from value(), so its row still appears.
QList<ModeRow> modeRows(const QHash<QString, ModeStat>& modes) {
  static const std::array<std::pair<const char*, const char*>, 3> kRows = {
      {{"practice", "Practice"}, {"review", "Revision"}, {"mock", "Mock exams"}}};
  QList<ModeRow> out;
  for (const auto& [key, label] : kRows) {
    const ModeStat s = modes.value(QString::fromLatin1(key));
    out << ModeRow{QString::fromLatin1(key), QString::fromUtf8(label),
                   fmt::fmtInt(s.attempts),  fmt::fmtInt(s.unique),
                   fmt::fmtPct(s.accuracy),  fmt::fmtMs(s.avg_response_ms)};
  }
  return out;
}

bool isLabelled(qsizetype index, qsizetype count, int every) {
  if (index < 0 || index >= count) return false;
  if (every <= 0) return index == count - 1;
  // Labels are counted back from the last point, so the newest point is always labelled. For 10
  // points every 3, indices 9, 6, 3 and 0 are labelled. An every of zero or less labels only the
  // last point.
  return (count - 1 - index) % every == 0;
}

QString periodLabel(const QDateTime& date) {
  const QDate d = localDate(date);
  // Day and month are written unpadded, as in 5/3.
  return QStringLiteral("%1/%2").arg(d.day()).arg(d.month());
}

QString periodName(const DayStat& period, bool byDay) {
  const QDate d = localDate(period.date);
  // The invalid-date branch also prevents an out-of-range index into kMonths.
  QString when =
      d.isValid()
          ? QStringLiteral("%1 %2").arg(d.day()).arg(QLatin1String(kMonths.at(d.month() - 1)))
          : QStringLiteral("Unknown date");
  if (!byDay) when = QStringLiteral("Week of ") + when;
  return QStringLiteral("%1: %2 answered, %3 right")
      .arg(when, fmt::fmtInt(period.answered), fmt::fmtInt(period.correct));
}

QString activityCaption(const QList<DayStat>& periods, bool byDay) {
  qint64 total = 0;
  qint64 active = 0;
  for (const DayStat& p : periods) {
    total += p.answered;
    // A period counts as active only when it has at least one answer.
    if (p.answered > 0) ++active;
  }
  return QStringLiteral("%1 answered \u00B7 active on %2")
      .arg(fmt::fmtInt(total), plural(active, byDay ? "day" : "week"));
}

ActivityChart activityChart(const QList<DayStat>& periods, int every, bool byDay) {
  ActivityChart c;
  for (qsizetype i = 0; i < periods.size(); ++i) {
    const DayStat& p = periods.at(i);
    // values and overlay get one entry per period, so their indexes line up with names and with
    // the label keys.
    c.values << p.answered;
    c.overlay << p.correct;
    if (isLabelled(i, periods.size(), every)) c.labels.insert(int(i), periodLabel(p.date));
    c.names << periodName(p, byDay);
  }
  c.caption = activityCaption(periods, byDay);
  return c;
}

double mockShare(qint64 score, qint64 total) {
  // A paper with no questions scores 0 rather than dividing by zero.
  if (total == 0) return 0.0;
  return double(score) / double(total);
}

qint64 mockPercent(qint64 score, qint64 total) { return fmt::wholePercent(score, total); }

QList<qint64> mockPercentages(const QList<MockSummary>& mocks) {
  QList<qint64> out;
  // Takes at most kMockBars papers from the front of the list, which holds the newest first, and
  // appends them in reverse so the chart reads oldest to newest. For A, B and C with A newest, the
  // output is C, B, A.
  const qsizetype n = std::min<qsizetype>(mocks.size(), kMockBars);
  for (qsizetype i = n - 1; i >= 0; --i) out << mockPercent(mocks.at(i).score, mocks.at(i).total);
  return out;
}

QString mockCaption(const QList<MockSummary>& mocks) {
  if (mocks.isEmpty()) return QString();
  // The front of the list is taken as the latest paper, matching the order mockPercentages
  // assumes.
  const MockSummary& latest = mocks.first();
  double best = mockShare(latest.score, latest.total);
  // Best is found over every paper, not just the ones the chart shows. Starting from the latest
  // share keeps it defined even when every total is zero.
  for (const MockSummary& m : mocks) best = std::max(best, mockShare(m.score, m.total));
  QString text = QStringLiteral("Latest %1 \u00B7 best %2 \u00B7 %3")
                     .arg(fmt::fmtPct(mockShare(latest.score, latest.total)), fmt::fmtPct(best),
                          plural(mocks.size(), "paper"));
  return text;
}

MockChart mockChart(const QList<MockSummary>& mocks) {
  MockChart c;
  c.values = mockPercentages(mocks);
  for (qsizetype i = 0; i < c.values.size(); ++i) {
    // Labels are 1-based positions in chart order, so "1" is the oldest paper shown.
    c.labels.insert(int(i), QString::number(i + 1));
    c.names << QStringLiteral("Paper %1: %2%").arg(i + 1).arg(c.values.at(i));
  }
  c.caption = mockCaption(mocks);
  return c;
}

double revisionShare(const RevisionSummary& s) {
  const qint64 kept = s.done_7d;
  const qint64 behind = s.overdue;
  if (kept + behind <= 0) return 0.0;
  // Share of revision kept up: done in 7 days over done plus overdue. 6 done and 2 overdue gives
  // 0.75.
  return double(kept) / double(kept + behind);
}

QString revisionTrailing(const RevisionSummary& s) {
  // Shows text instead of a misleading 0% when nothing has been done or fallen due.
  if (s.done_7d + s.overdue <= 0) return QStringLiteral("nothing due yet");
  return fmt::fmtPct(revisionShare(s));
}

QString revisionCaption(const RevisionSummary& s) {
  return QStringLiteral(
             "%1 revised in 7 days \u00B7 %2 due now \u00B7 %3 overdue \u00B7 %4 in your schedule")
      .arg(s.done_7d)
      .arg(s.due_now)
      .arg(s.overdue)
      .arg(s.in_schedule);
}

QString completionText(const Analytics& a) {
  return QStringLiteral("%1 of %2 \u00B7 %3")
      .arg(fmt::fmtInt(a.unique_attempted), fmt::fmtInt(a.available), fmt::fmtPct(a.completion()));
}

QString streakText(qint64 days) { return QStringLiteral("%1 d").arg(days); }

QString longestStreakText(qint64 days) { return QStringLiteral("longest %1 d").arg(days); }

QString areaText(const std::optional<AreaStat>& stat) {
  // A topic with no figures shows the shared missing marker.
  if (!stat) return fmt::kMissing;
  QString text = QStringLiteral("%1/%2 \u00B7 %3 right")
                     .arg(fmt::fmtInt(stat->attempted), fmt::fmtInt(stat->available),
                          fmt::fmtPct(stat->accuracy));
  // The average response time is appended only when it is present.
  if (stat->avg_response_ms) text += QStringLiteral(" \u00B7 ") + fmt::fmtMs(stat->avg_response_ms);
  return text;
}

std::optional<AreaStat> areaOf(const QHash<QString, AreaStat>& stats, const QString& id) {
  const auto it = stats.constFind(id);
  if (it == stats.cend()) return std::nullopt;
  return *it;
}

QList<Category> orderTopics(const QList<Category>& topics, const QHash<QString, AreaStat>& stats,
                            bool weakestFirst) {
  // The input order is returned unchanged unless weakest-first ordering is asked for.
  QList<Category> out = topics;
  if (!weakestFirst) return out;
  const auto key = [&stats](const Category& c) {
    const auto s = areaOf(stats, c.id);
    // Topics without figures sort after every real share.
    if (!s || !s->accuracy || std::isnan(*s->accuracy)) return 2.0;
    return *s->accuracy;
  };
  // Ascending accuracy puts the weakest topic first. The stable sort keeps the given order among
  // equal keys, including all topics without figures.
  std::stable_sort(out.begin(), out.end(),
                   [&key](const Category& a, const Category& b) { return key(a) < key(b); });
  return out;
}

// Builds a practice start limited to this one subtopic, with the "all" filter, 20 questions and
// talmere off. The subtopic's name serves as the title.
PracticeStart subtopicPractice(const Subcategory& subtopic) {
  PracticeStart start;
  start.filter.subcategories = QStringList{subtopic.id};
  start.filter.filter = QStringLiteral("all");
  start.filter.limit = 20;
  start.filter.talmere = false;
  start.title = subtopic.name;
  return start;
}

}  // namespace analytics
