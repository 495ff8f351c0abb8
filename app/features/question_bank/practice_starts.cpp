/*
 * Builds each PracticeStart as a title plus a PracticeFilter. make sets the filter key and the
 * limit, and each entry then adds the categories, subcategories, subject or flags it needs.
 * defaultPracticeOpener wraps openPractice so that pages can be given a different opener.
 */
#include "practice_starts.h"

#include "data/app_state.h"  // practice_controller.h needs the whole class
#include "practice_controller.h"

PracticeOpener defaultPracticeOpener() {
  return [](const PracticeFilter& filter, const QString& title) { openPractice(filter, title); };
}

namespace starts {

namespace {

// The limit defaults to 20; the revision entries pass 50 or 30 instead.
PracticeStart make(const QString& title, const QString& filterKey, int limit = 20) {
  PracticeStart s;
  s.title = title;
  s.filter.filter = filterKey;
  s.filter.limit = limit;
  return s;
}

}  // namespace

PracticeStart category(const Category& topic, const QStringList& chosenSubtopics,
                       const QString& oneChosenName, const QString& filterKey) {
  PracticeStart s = make(topic.name, filterKey);
  // With no subtopic chosen, the whole topic is asked for by category id; otherwise only
  // subcategories are set, never both.
  if (chosenSubtopics.isEmpty()) {
    s.filter.categories = QStringList{topic.id};
  } else {
    s.filter.subcategories = chosenSubtopics;
    // With two or more subtopics chosen, the title stays the topic's name.
    if (chosenSubtopics.size() == 1) s.title = oneChosenName;
  }
  return s;
}

PracticeStart subject(const QString& subtopicId, const QString& subject, const QString& filterKey) {
  PracticeStart s = make(subject, filterKey);
  s.filter.subcategories = QStringList{subtopicId};
  s.filter.subject = subject;
  return s;
}

PracticeStart custom(const CustomChoice& choice,
                     const std::function<QStringList(const QString&)>& subtopicsOf) {
  // The chosen length becomes the filter's limit.
  PracticeStart s = make(QStringLiteral("Custom practice"), choice.filter, choice.length);
  s.filter.talmere = choice.talmere;
  s.filter.images = choice.images;
  if (!choice.subtopics.isEmpty()) {
    // A mix of topics and subtopics is sent as subtopics only: the chosen ones, then every
    // subtopic of every chosen topic, each once.
    QStringList ids = choice.subtopics;
    // Example: subtopics [s2] and topics [c2], where c2 has s4 and s5, give [s2, s4, s5]; an id
    // already present is not added again.
    for (const QString& topic : choice.topics)
      for (const QString& sub : subtopicsOf(topic))
        if (!ids.contains(sub)) ids << sub;
    s.filter.subcategories = ids;
  } else if (!choice.topics.isEmpty()) {
    s.filter.categories = choice.topics;
  }
  return s;
}

PracticeStart search(const QString& trimmedQuery) {
  // The query goes in curly quotes as the title, with filter "all" and the default limit of 20.
  return make(QStringLiteral("\u201C") + trimmedQuery + QStringLiteral("\u201D"),
              QStringLiteral("all"));
}

PracticeStart startRevision() {
  return make(QStringLiteral("Revision"), QStringLiteral("revision"));
}
PracticeStart dueForRevision() {
  return make(QStringLiteral("Due for revision"), QStringLiteral("review"), 50);
}
PracticeStart flagged() { return make(QStringLiteral("Flagged"), QStringLiteral("flagged"), 50); }
PracticeStart weakSubtopic(const QString& subtopicId, const QString& name) {
  PracticeStart s = make(name, QStringLiteral("wrong"));
  s.filter.subcategories = QStringList{subtopicId};
  return s;
}
PracticeStart allIncorrect() {
  return make(QStringLiteral("Incorrect questions"), QStringLiteral("wrong"), 30);
}
PracticeStart incorrectInTopic(const QString& topicId, const QString& name) {
  PracticeStart s = make(name, QStringLiteral("wrong"), 30);
  s.filter.categories = QStringList{topicId};
  return s;
}
PracticeStart bookmarks() {
  return make(QStringLiteral("Bookmarks"), QStringLiteral("bookmarked"), 50);
}

}  // namespace starts
