/*
 * Keeps one starts::CustomChoice that every setter and toggle edits, and builds the page's lists
 * from state() on each read. The setters emit `changed` only when the stored value really changes.
 * toggleTopic always emits, and toggleSubtopic emits only when the browse rule reports a change.
 * start hands the choice to starts::custom, with subtopicIdsOf as its topic-to-subtopics lookup,
 * and opens the result through StatePage::open.
 */
#include "custom_practice_controller.h"

#include "data/app_state.h"

void CustomPracticeController::setFilterKey(const QString& key) {
  if (key == choice_.filter) return;
  choice_.filter = key;
  emit changed();
}

void CustomPracticeController::setTalmere(bool on) {
  if (on == choice_.talmere) return;
  choice_.talmere = on;
  emit changed();
}

void CustomPracticeController::setKind(const QString& kind) {
  // Compares the mapped value, not the string, so a kind that maps to the images value already
  // held emits nothing.
  const auto images = browse::imagesFor(kind);
  if (images == choice_.images) return;
  choice_.images = images;
  emit changed();
}

void CustomPracticeController::setLength(int length) {
  // A length missing from browse::customLengths is ignored without a signal, and the current
  // length stays.
  if (length == choice_.length || !browse::customLengths().contains(length)) return;
  choice_.length = length;
  emit changed();
}

QVariantList CustomPracticeController::lengths() const {
  QVariantList out;
  for (int n : browse::customLengths()) out << n;
  return out;
}

QStringList CustomPracticeController::subtopicIdsOf(const QString& topicId) const {
  QStringList ids;
  for (const Subcategory& s : state()->subsOf(topicId)) ids << s.id;
  return ids;
}

QVariantList CustomPracticeController::topics() const {
  QVariantList out;
  for (const Category& c : state()->categories()) {
    QVariantList subs;
    for (const Subcategory& s : state()->subsOf(c.id))
      subs << QVariantMap{{"id", s.id}, {"name", s.name}};
    out << QVariantMap{{"id", c.id}, {"name", c.name}, {"subtopics", subs}};
  }
  return out;
}

QStringList CustomPracticeController::tickedSubtopics() const {
  QStringList out;
  for (const Subcategory& s : state()->subcategories())
    if (browse::subtopicTicked(choice_, s.id, s.category_id)) out << s.id;
  return out;
}

QStringList CustomPracticeController::lockedSubtopics() const {
  QStringList out;
  for (const Subcategory& s : state()->subcategories())
    if (choice_.topics.contains(s.category_id)) out << s.id;
  return out;
}

void CustomPracticeController::toggleTopic(const QString& id) {
  // The topic's current subtopic ids go along with it, and `changed` is emitted even when the rule
  // changes nothing.
  browse::toggleTopic(choice_, id, subtopicIdsOf(id));
  emit changed();
}

void CustomPracticeController::toggleSubtopic(const QString& id) {
  const auto sub = state()->subcategory(id);
  // An id that AppState does not know is ignored.
  if (!sub) return;
  if (browse::toggleSubtopic(choice_, id, sub->category_id)) emit changed();
}

void CustomPracticeController::clear() {
  // Only the selection is emptied; the filter, high yield, kind and length stay as set.
  choice_.topics.clear();
  choice_.subtopics.clear();
  emit changed();
}

void CustomPracticeController::start() {
  // The lambda captures `this` and is called only inside starts::custom during this call.
  open(starts::custom(choice_, [this](const QString& topic) { return subtopicIdsOf(topic); }));
}
