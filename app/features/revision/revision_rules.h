#pragma once

// The figures and texts of the revision pages, worked out from the current analytics (none
// before it has loaded) and the bookmark count.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "data/models.h"

namespace revision {

// The revision summary; all zeros before analytics has loaded.
RevisionSummary summaryOf(const std::optional<Analytics>& analytics);

// "Kept up this week": done_7d ÷ (done_7d + overdue), 0 when both are 0.
double keptUpFraction(const RevisionSummary& s);
// "nothing due yet", or "{ratio} · {overdue} overdue".
QString keptUpTrailing(const RevisionSummary& s);
// The "Due now" figure is rose from one question due.
bool dueHighlighted(const RevisionSummary& s);

QString dueSubtitle(const RevisionSummary& s);
QString incorrectSubtitle(const std::optional<Analytics>& analytics);
QString flaggedSubtitle(const RevisionSummary& s);
QString bookmarksSubtitle(qsizetype bookmarks);

// The "Weak topics" section is shown only with analytics and a non-empty weak list.
bool showWeakTopics(const std::optional<Analytics>& analytics);
struct WeakTopic {
  QString id;
  QString name;
  QString subtitle;
  bool operator==(const WeakTopic&) const = default;
};
// One entry per weak id that names a known subtopic, in the service's order.
QList<WeakTopic> weakTopics(const std::optional<Analytics>& analytics,
                            const std::function<std::optional<Subcategory>(const QString&)>& find);
// "{p}% right over {attempts} answers", with "–" for a subtopic without statistics or accuracy.
QString weakSubtitle(const std::optional<AreaStat>& stat);

// ---- Incorrect questions
QString incorrectIntro(const std::optional<Analytics>& analytics);
struct IncorrectTopic {
  QString id;
  QString name;
  qint64 count = 0;
  bool operator==(const IncorrectTopic&) const = default;
};
// Topics in order with their questions whose latest answer was wrong (attempted − latest
// correct); topics without statistics or without such questions are left out.
QList<IncorrectTopic> incorrectTopics(const QList<Category>& topics,
                                      const std::optional<Analytics>& analytics);
QString incorrectCount(qint64 count);
inline const QString kNoneYet = QStringLiteral("None yet.");

// ---- Bookmarks
QString bookmarksHeading(qsizetype bookmarks);

inline constexpr quint32 kRose = 0xFFB5636F;
inline constexpr quint32 kPaleRose = 0xFFF7E4E7;

}  // namespace revision
