#include "browse_rules.h"

#include "formatters.h"

namespace browse {

QString bankHeader(const std::optional<Analytics>& analytics) {
  if (!analytics) return QStringLiteral("Choose a topic.");
  return QStringLiteral("%1 questions available to you").arg(fmt::fmtInt(analytics->available)) +
         QStringLiteral(" \u00B7 %1 done").arg(fmt::fmtInt(analytics->unique_attempted));
}

QString areaTrailing(const std::optional<AreaStat>& stat) {
  if (!stat) return QString();
  return QStringLiteral("%1 of %2 \u00B7 %3 right")
      .arg(fmt::fmtInt(stat->attempted), fmt::fmtInt(stat->available), fmt::fmtPct(stat->accuracy));
}

double areaFraction(const std::optional<AreaStat>& stat) { return stat ? stat->completion() : 0; }

std::optional<AreaStat> categoryStat(const std::optional<Analytics>& analytics, const QString& id) {
  if (!analytics) return std::nullopt;
  const auto it = analytics->categories.constFind(id);
  if (it == analytics->categories.constEnd()) return std::nullopt;
  return *it;
}

std::optional<AreaStat> subcategoryStat(const std::optional<Analytics>& analytics,
                                        const QString& id) {
  if (!analytics) return std::nullopt;
  const auto it = analytics->subcategories.constFind(id);
  if (it == analytics->subcategories.constEnd()) return std::nullopt;
  return *it;
}

QStringList toggled(QStringList chosen, const QString& id) {
  if (!chosen.removeOne(id)) chosen << id;
  return chosen;
}

QString categoryStatus(int chosen) {
  if (chosen == 0) return QStringLiteral("Tap subtopics to choose, or start with all");
  return QStringLiteral("%1 selected").arg(chosen);
}

QString categoryStartLabel(const QString& topicName, int chosen) {
  if (chosen == 0) return QStringLiteral("Start \u00B7 all of ") + topicName;
  return QStringLiteral("Start \u00B7 %1 subtopic").arg(chosen) +
         (chosen == 1 ? QString() : QStringLiteral("s"));
}

void toggleTopic(starts::CustomChoice& choice, const QString& topicId,
                 const QStringList& subtopicsOfTopic) {
  choice.topics = toggled(choice.topics, topicId);
  for (const QString& sub : subtopicsOfTopic) choice.subtopics.removeAll(sub);
}

bool toggleSubtopic(starts::CustomChoice& choice, const QString& subtopicId,
                    const QString& topicId) {
  if (choice.topics.contains(topicId)) return false;
  choice.subtopics = toggled(choice.subtopics, subtopicId);
  return true;
}

bool subtopicTicked(const starts::CustomChoice& choice, const QString& subtopicId,
                    const QString& topicId) {
  return choice.topics.contains(topicId) || choice.subtopics.contains(subtopicId);
}

QString customChosenLine(const starts::CustomChoice& choice) {
  const qsizetype n = choice.topics.size() + choice.subtopics.size();
  if (n == 0) return QStringLiteral("None chosen: questions come from every topic.");
  return QStringLiteral("%1 chosen").arg(n);
}

QString customStartLabel(int length) { return QStringLiteral("Start %1 questions").arg(length); }

const QList<int>& customLengths() {
  static const QList<int> lengths{10, 20, 30, 50};
  return lengths;
}

std::optional<bool> imagesFor(const QString& kind) {
  if (kind == u"images") return true;
  if (kind == u"text") return false;
  return std::nullopt;
}

QString kindOf(std::optional<bool> images) {
  if (!images) return QStringLiteral("both");
  return *images ? QStringLiteral("images") : QStringLiteral("text");
}

std::optional<QString> searchQuery(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.size() < kSearchMinLetters) return std::nullopt;
  return trimmed;
}

}  // namespace browse
