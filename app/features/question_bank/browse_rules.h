#pragma once

// The texts and choices of the question bank pages: the bank's header line and topic meters,
// the topic page's subtopic choice, custom practice's topic and subtopic choice, and the rule
// a search query must meet before it is sent.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models.h"
#include "practice_starts.h"

namespace browse {

// ---- Question bank
// "Choose a topic." before analytics has loaded; otherwise the totals.
QString bankHeader(const std::optional<Analytics>& analytics);
// "{attempted} of {available} · {accuracy} right"; "" without statistics.
QString areaTrailing(const std::optional<AreaStat>& stat);
// The completion; 0 without statistics.
double areaFraction(const std::optional<AreaStat>& stat);
std::optional<AreaStat> categoryStat(const std::optional<Analytics>& analytics, const QString& id);
std::optional<AreaStat> subcategoryStat(const std::optional<Analytics>& analytics,
                                        const QString& id);

// ---- Topic page
// Adds the id at the end, or removes it.
QStringList toggled(QStringList chosen, const QString& id);
QString categoryStatus(int chosen);
QString categoryStartLabel(const QString& topicName, int chosen);
inline constexpr quint32 kRose = 0xFFB5636F;
inline constexpr quint32 kMaroon = 0xFF5C011D;

// ---- Custom practice
// Ticking or unticking a topic also drops every one of its subtopics from the choice.
void toggleTopic(starts::CustomChoice& choice, const QString& topicId,
                 const QStringList& subtopicsOfTopic);
// A subtopic can be changed only while its topic is not chosen; false when refused.
bool toggleSubtopic(starts::CustomChoice& choice, const QString& subtopicId,
                    const QString& topicId);
// Ticked when its topic or itself is chosen.
bool subtopicTicked(const starts::CustomChoice& choice, const QString& subtopicId,
                    const QString& topicId);
QString customChosenLine(const starts::CustomChoice& choice);
QString customStartLabel(int length);
// The lengths offered, in order.
const QList<int>& customLengths();
// The question kinds: "both", "images", "text" and the `images` value each sends.
std::optional<bool> imagesFor(const QString& kind);
QString kindOf(std::optional<bool> images);

// ---- Search
inline constexpr int kSearchMinLetters = 3;
// The trimmed query when it may be sent; none when it is too short.
std::optional<QString> searchQuery(const QString& text);
inline const QString kTooShort = QStringLiteral("Type at least three letters.");
inline const QString kNoHits = QStringLiteral("No questions found.");

}  // namespace browse
