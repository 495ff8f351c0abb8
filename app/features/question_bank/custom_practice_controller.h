#pragma once

// Custom practice: the filter chips, high yield, the question kind, the length, and the chosen
// topics and subtopics (a subtopic is locked while its topic is chosen).

#include <QVariantList>

#include "browse_rules.h"
#include "state_page.h"

class CustomPracticeController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString filterKey READ filterKey WRITE setFilterKey NOTIFY changed)
  Q_PROPERTY(bool talmere READ talmere WRITE setTalmere NOTIFY changed)
  // "both", "images" or "text".
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(int length READ length WRITE setLength NOTIFY changed)
  Q_PROPERTY(QVariantList lengths READ lengths CONSTANT)
  // [{id, name, subtopics: [{id, name}]}] in service order.
  Q_PROPERTY(QVariantList topics READ topics NOTIFY listsChanged)
  Q_PROPERTY(QStringList chosenTopics READ chosenTopics NOTIFY changed)
  // Subtopics shown ticked (chosen, or of a chosen topic), and those that cannot be changed
  // (of a chosen topic).
  Q_PROPERTY(QStringList tickedSubtopics READ tickedSubtopics NOTIFY changed)
  Q_PROPERTY(QStringList lockedSubtopics READ lockedSubtopics NOTIFY changed)
  Q_PROPERTY(QString chosenLine READ chosenLine NOTIFY changed)
  Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
  Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)

 public:
  using StatePage::StatePage;

  QString filterKey() const { return choice_.filter; }
  void setFilterKey(const QString& key);
  bool talmere() const { return choice_.talmere; }
  void setTalmere(bool on);
  QString kind() const { return browse::kindOf(choice_.images); }
  void setKind(const QString& kind);
  int length() const { return choice_.length; }
  void setLength(int length);
  QVariantList lengths() const;
  QVariantList topics() const;
  QStringList chosenTopics() const { return choice_.topics; }
  QStringList tickedSubtopics() const;
  QStringList lockedSubtopics() const;
  QString chosenLine() const { return browse::customChosenLine(choice_); }
  bool canClear() const { return !choice_.topics.isEmpty() || !choice_.subtopics.isEmpty(); }
  QString startLabel() const { return browse::customStartLabel(choice_.length); }
  const starts::CustomChoice& choice() const { return choice_; }

  Q_INVOKABLE void toggleTopic(const QString& id);
  Q_INVOKABLE void toggleSubtopic(const QString& id);
  Q_INVOKABLE void clear();
  Q_INVOKABLE void start();

 private:
  QStringList subtopicIdsOf(const QString& topicId) const;

  starts::CustomChoice choice_;
};
