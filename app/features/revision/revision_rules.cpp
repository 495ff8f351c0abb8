/*
 * Implements the revision rules as free functions over an optional Analytics, a RevisionSummary or
 * a bookmark count. Absent analytics is read as zeros or an empty list throughout, so the pages
 * can render before loading. Some counts go through the fmt helpers for grouping or percent, and
 * others through a plain arg. For example, unique_incorrect 1234 shows as "1,234", while
 * repeatedly_wrong and the bookmark count are printed ungrouped.
 */
#include "revision_rules.h"

#include "formatters.h"

namespace revision {

RevisionSummary summaryOf(const std::optional<Analytics>& analytics) {
  // A default RevisionSummary has every counter at zero, which is what the pages show before
  // loading.
  return analytics ? analytics->revision : RevisionSummary{};
}

double keptUpFraction(const RevisionSummary& s) {
  // Done this week over done plus overdue; for example, 2 done and 1 overdue gives 2/3, shown as
  // 67%.
  const qint64 whole = s.done_7d + s.overdue;
  // When both counts are zero the result is 0 instead of a division by zero.
  return whole == 0 ? 0.0 : double(s.done_7d) / double(whole);
}

QString keptUpTrailing(const RevisionSummary& s) {
  // Uses the same zero test as keptUpFraction, so the text and the meter agree; 0 done with 5
  // overdue still gives "0% · 5 overdue".
  if (s.done_7d + s.overdue == 0) return QStringLiteral("nothing due yet");
  return QStringLiteral("%1 \u00B7 %2 overdue").arg(fmt::fmtPct(keptUpFraction(s))).arg(s.overdue);
}

bool dueHighlighted(const RevisionSummary& s) { return s.due_now >= 1; }

QString dueSubtitle(const RevisionSummary& s) {
  return QStringLiteral("%1 due now").arg(s.due_now);
}

QString incorrectSubtitle(const std::optional<Analytics>& analytics) {
  // unique_incorrect sits on Analytics, not in the summary, so it is read directly, with 0 when
  // analytics is absent.
  const qint64 incorrect = analytics ? analytics->unique_incorrect : 0;
  return QStringLiteral("%1 with a wrong latest answer \u00B7 %2 wrong more than once")
      .arg(fmt::fmtInt(incorrect))
      .arg(summaryOf(analytics).repeatedly_wrong);
}

QString flaggedSubtitle(const RevisionSummary& s) {
  return QStringLiteral("%1 flagged").arg(s.flagged);
}

QString bookmarksSubtitle(qsizetype bookmarks) { return QStringLiteral("%1 saved").arg(bookmarks); }

bool showWeakTopics(const std::optional<Analytics>& analytics) {
  return analytics && !analytics->weak.isEmpty();
}

QList<WeakTopic> weakTopics(const std::optional<Analytics>& analytics,
                            const std::function<std::optional<Subcategory>(const QString&)>& find) {
  QList<WeakTopic> out;
  if (!analytics) return out;
  // Keeps the service's order of weak ids. Ids that find cannot resolve are skipped, but a
  // resolved id without statistics still gets a row with a dash subtitle.
  for (const QString& id : analytics->weak) {
    const std::optional<Subcategory> sub = find(id);
    if (!sub) continue;
    const auto it = analytics->subcategories.constFind(id);
    const std::optional<AreaStat> stat =
        it == analytics->subcategories.constEnd() ? std::nullopt : std::optional<AreaStat>(*it);
    out << WeakTopic{id, sub->name, weakSubtitle(stat)};
  }
  return out;
}

QString weakSubtitle(const std::optional<AreaStat>& stat) {
  // A missing stat gives kMissing. A stat without accuracy is passed to fmtPct as it is, and the
  // rules test expects the same dash there.
  const QString share = stat ? fmt::fmtPct(stat->accuracy) : fmt::kMissing;
  return share + QStringLiteral(" right over %1 answers").arg(stat ? stat->attempts : 0);
}

QString incorrectIntro(const std::optional<Analytics>& analytics) {
  return fmt::fmtInt(analytics ? analytics->unique_incorrect : 0) +
         QStringLiteral(
             " questions where your latest answer was wrong. Practising them again keeps your "
             "earlier answers in your history.");
}

QList<IncorrectTopic> incorrectTopics(const QList<Category>& topics,
                                      const std::optional<Analytics>& analytics) {
  QList<IncorrectTopic> out;
  if (!analytics) return out;
  // Walks the caller's topic list, so rows come out in topic order, not in the order of the
  // analytics map.
  for (const Category& c : topics) {
    const auto it = analytics->categories.constFind(c.id);
    if (it == analytics->categories.constEnd()) continue;
    // Wrong latest answers are attempted minus latest correct; for example, attempted 10 and
    // latest correct 4 gives 6. Topics at zero are dropped.
    const qint64 wrong = it->attempted - it->latest_correct;
    if (wrong >= 1) out << IncorrectTopic{c.id, c.name, wrong};
  }
  return out;
}

QString incorrectCount(qint64 count) { return QStringLiteral("%1 incorrect").arg(count); }

QString bookmarksHeading(qsizetype bookmarks) {
  if (bookmarks == 0) return QStringLiteral("No bookmarks yet");
  // The plural s is added for any count but one: 2 gives "2 bookmarked questions".
  return QStringLiteral("%1 bookmarked question").arg(bookmarks) +
         (bookmarks == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace revision
