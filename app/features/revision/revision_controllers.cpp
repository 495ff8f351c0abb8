/*
 * Turns AppState into the figures, texts and list rows that the three revision pages bind to, and
 * starts practice sessions from them. Each getter reads the current state afresh and passes the
 * arithmetic and wording to the revision rules, so nothing is held between calls. Before analytics
 * has loaded, each figure takes its zero form. List rows are QVariantMaps with id, name and
 * subtitle keys for QML. Actions look up what they need, build a PracticeStart through the starts
 * helpers and hand it to open; an unknown id or a disabled action opens nothing.
 */
#include "revision_controllers.h"

#include "data/app_state.h"
#include "formatters.h"
#include "practice_starts.h"
#include "revision_rules.h"

// ---- RevisionController

namespace {
// Rebuilt on every call from the state's analytics; an empty summary of zeros stands in when
// analytics is absent, so the getters below read "0" before loading.
RevisionSummary summaryIn(const AppState* s) { return revision::summaryOf(s->analytics()); }
}  // namespace

QString RevisionController::dueNow() const { return fmt::fmtInt(summaryIn(state()).due_now); }
bool RevisionController::dueHighlighted() const {
  // Highlighted from one due question upward; zero due, including before loading, is not
  // highlighted.
  return revision::dueHighlighted(summaryIn(state()));
}
QString RevisionController::revisedToday() const {
  return fmt::fmtInt(summaryIn(state()).done_today);
}
QString RevisionController::inSchedule() const {
  return fmt::fmtInt(summaryIn(state()).in_schedule);
}
// A fraction from 0 to 1: for example, 3 done this week and 1 overdue gives 3 / (3 + 1) = 0.75.
double RevisionController::keptUp() const { return revision::keptUpFraction(summaryIn(state())); }
QString RevisionController::keptUpText() const {
  return revision::keptUpTrailing(summaryIn(state()));
}
QString RevisionController::dueSubtitle() const {
  return revision::dueSubtitle(summaryIn(state()));
}
QString RevisionController::incorrectSubtitle() const {
  return revision::incorrectSubtitle(state()->analytics());
}
QString RevisionController::flaggedSubtitle() const {
  return revision::flaggedSubtitle(summaryIn(state()));
}
QString RevisionController::bookmarksSubtitle() const {
  return revision::bookmarksSubtitle(state()->bookmarks().size());
}
bool RevisionController::showWeak() const { return revision::showWeakTopics(state()->analytics()); }

QVariantList RevisionController::weakTopics() const {
  const AppState* s = state();
  QVariantList out;
  // The lambda captures the state so the rules can resolve each weak id to a subtopic; ids it
  // cannot resolve are dropped, so this list can be shorter than the weak list in analytics.
  for (const auto& w :
       revision::weakTopics(s->analytics(), [s](const QString& id) { return s->subcategory(id); }))
    out << QVariantMap{{"id", w.id}, {"name", w.name}, {"subtitle", w.subtitle}};
  return out;
}

void RevisionController::startRevision() { open(starts::startRevision()); }
void RevisionController::openDue() { open(starts::dueForRevision()); }
void RevisionController::openFlagged() { open(starts::flagged()); }
void RevisionController::openWeak(const QString& subtopicId) {
  // An id that names no known subcategory opens nothing.
  if (const auto sub = state()->subcategory(subtopicId))
    open(starts::weakSubtopic(sub->id, sub->name));
}

// ---- IncorrectController

QString IncorrectController::intro() const {
  return revision::incorrectIntro(state()->analytics());
}

bool IncorrectController::canPractiseAll() const {
  // True only when some topic has a wrong latest answer; a nonzero total with no per-topic
  // statistics still gives false.
  return !revision::incorrectTopics(state()->categories(), state()->analytics()).isEmpty();
}

QVariantList IncorrectController::topics() const {
  QVariantList out;
  for (const auto& t : revision::incorrectTopics(state()->categories(), state()->analytics()))
    out << QVariantMap{
        {"id", t.id}, {"name", t.name}, {"subtitle", revision::incorrectCount(t.count)}};
  return out;
}

void IncorrectController::practiseAll() {
  // Checked again here so that a call made while the action is disabled opens nothing.
  if (canPractiseAll()) open(starts::allIncorrect());
}

void IncorrectController::practiseTopic(const QString& topicId) {
  // Unknown topic ids are ignored.
  if (const auto c = state()->category(topicId)) open(starts::incorrectInTopic(c->id, c->name));
}

// ---- BookmarksController

QString BookmarksController::heading() const {
  return revision::bookmarksHeading(state()->bookmarks().size());
}

// Follows the live bookmark list, so a toggle changes it before the service replies.
bool BookmarksController::canPractise() const { return !state()->bookmarks().isEmpty(); }

void BookmarksController::practise() {
  if (canPractise()) open(starts::bookmarks());
}
