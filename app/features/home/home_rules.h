#pragma once

// The texts and choices of the dashboard and the Me page, from the application state's data.
// Pure functions, so every rule can be checked as a table.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "data/models.h"

namespace home {

// The greeting: "Welcome back, {first word of the name}" or just "Welcome back".
QString greeting(const QString& displayName);
// The countdown line; "" when there is no exam date or the exam is past.
QString examLine(std::optional<qint64> daysToExam);
// "{n}-day streak", or "" when there is no streak.
QString streakText(qint64 streak);
// "{answered} of {goal} questions".
QString goalLabel(qint64 answered, qint64 goal);
// "Done" once the day's goal is reached, else "".
QString goalTrailing(qint64 answered, qint64 goal);
// "{n} question(s) due for revision".
QString dueTitle(qint64 due);

struct WeakCard {
  QString id;
  QString name;
  QString subtitle;
};
// Cards for the first three ids of `weak`; an id without a known subtopic is skipped and no later
// id takes its place.
QList<WeakCard> weakCards(const QStringList& weak, const QList<Subcategory>& subtopics,
                          const QHash<QString, AreaStat>& stats);
// "{accuracy} right · practise questions not yet got right".
QString weakSubtitle(std::optional<double> accuracy);

// The Me page's account card.
struct Account {
  QString name;    // the display name, or the address when there is none
  QString letter;  // the first character of `name`, upper-cased ("" when `name` is empty)
  QString email;   // shown under the name only when the display name is set
  QString grade;   // the training grade's label; "" when unknown
};
Account account(const QString& displayName, const QString& email,
                const std::optional<QString>& grade);

}  // namespace home

namespace home {

// The dashboard's one-tap practice sets: "quick", "unseen", "talmere", "images", "revision".
struct StudySet {
  PracticeFilter filter;
  QString title;
};
std::optional<StudySet> studySet(const QString& key);
// The set a weak subtopic's card starts.
StudySet weakSet(const QString& subtopicId, const QString& name);

}  // namespace home
