#pragma once

// The practice sets that the question bank and revision pages start: for each entry, the
// filter asked of the service and the title of the set. Pages build their sets only through
// these, so the list of what each entry asks for lives in one place.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/models.h"

struct PracticeStart {
  PracticeFilter filter;
  QString title;
  bool operator==(const PracticeStart&) const = default;
};

// Starts a set: openPractice in the app; tests record the calls instead.
using PracticeOpener = std::function<void(const PracticeFilter&, const QString&)>;
PracticeOpener defaultPracticeOpener();

namespace starts {

// ---- Topic page
// The start button: every question of the topic while no subtopic is chosen, else the chosen
// subtopics in the order chosen; titled by the one chosen subtopic, or by the topic.
PracticeStart category(const Category& topic, const QStringList& chosenSubtopics,
                       const QString& oneChosenName, const QString& filterKey);
// A subject chip of a subtopic.
PracticeStart subject(const QString& subtopicId, const QString& subject, const QString& filterKey);

// ---- Custom practice
struct CustomChoice {
  QStringList topics;     // in the order chosen
  QStringList subtopics;  // in the order chosen; never one of a chosen topic
  QString filter = QStringLiteral("all");
  bool talmere = false;
  std::optional<bool> images;
  int length = 20;
};
// subtopicsOf: the ids of a topic's subtopics, in service order.
PracticeStart custom(const CustomChoice& choice,
                     const std::function<QStringList(const QString&)>& subtopicsOf);

// ---- Search: the found questions go with it as the preset set.
PracticeStart search(const QString& trimmedQuery);

// ---- Revision pages
PracticeStart startRevision();
PracticeStart dueForRevision();
PracticeStart flagged();
PracticeStart weakSubtopic(const QString& subtopicId, const QString& name);
PracticeStart allIncorrect();
PracticeStart incorrectInTopic(const QString& topicId, const QString& name);
PracticeStart bookmarks();

}  // namespace starts
