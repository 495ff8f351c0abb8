#include "features/home/home_rules.h"

#include "features/common/formatters.h"

namespace home {

QString greeting(const QString& displayName) {
  const QString first = displayName.section(QLatin1Char(' '), 0, 0);
  if (first.isEmpty()) return QStringLiteral("Welcome back");
  return QStringLiteral("Welcome back, ") + first;
}

QString examLine(std::optional<qint64> daysToExam) {
  if (!daysToExam || *daysToExam < 0) return {};
  if (*daysToExam == 0) return QStringLiteral("Your exam is today. Good luck.");
  return QString::number(*daysToExam) +
         (*daysToExam == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) +
         QStringLiteral(" to your exam");
}

QString streakText(qint64 streak) {
  if (streak <= 0) return {};
  return QString::number(streak) + QStringLiteral("-day streak");
}

QString goalLabel(qint64 answered, qint64 goal) {
  return QString::number(answered) + QStringLiteral(" of ") + QString::number(goal) +
         QStringLiteral(" questions");
}

QString goalTrailing(qint64 answered, qint64 goal) {
  return answered >= goal ? QStringLiteral("Done") : QString();
}

QString dueTitle(qint64 due) {
  return QString::number(due) +
         (due == 1 ? QStringLiteral(" question") : QStringLiteral(" questions")) +
         QStringLiteral(" due for revision");
}

QString weakSubtitle(std::optional<double> accuracy) {
  return fmt::fmtPct(accuracy) + QStringLiteral(" right · practise questions not yet got right");
}

QList<WeakCard> weakCards(const QStringList& weak, const QList<Subcategory>& subtopics,
                          const QHash<QString, AreaStat>& stats) {
  QList<WeakCard> out;
  for (qsizetype i = 0; i < weak.size() && i < 3; ++i) {
    const QString& id = weak[i];
    for (const Subcategory& s : subtopics) {
      if (s.id != id) continue;
      const auto stat = stats.constFind(id);
      out.append({id, s.name, weakSubtitle(stat == stats.cend() ? std::nullopt : stat->accuracy)});
      break;
    }
  }
  return out;
}

Account account(const QString& displayName, const QString& email,
                const std::optional<QString>& grade) {
  Account a;
  a.name = displayName.isEmpty() ? email : displayName;
  a.letter = a.name.isEmpty() ? QString() : a.name.left(1).toUpper();
  a.email = displayName.isEmpty() ? QString() : email;
  a.grade = grade ? trainingGradeLabel(*grade) : QString();
  return a;
}

}  // namespace home

namespace home {

std::optional<StudySet> studySet(const QString& key) {
  StudySet s;  // filter "all", limit 20
  if (key == QLatin1String("quick")) {
    s.title = QStringLiteral("Quick 20");
  } else if (key == QLatin1String("unseen")) {
    s.filter.filter = QStringLiteral("unseen");
    s.title = QStringLiteral("Not yet seen");
  } else if (key == QLatin1String("talmere")) {
    s.filter.talmere = true;
    s.title = QStringLiteral("TALMERE high yield");
  } else if (key == QLatin1String("images")) {
    s.filter.images = true;
    s.title = QStringLiteral("Image questions");
  } else if (key == QLatin1String("revision")) {
    s.filter.filter = QStringLiteral("revision");
    s.title = QStringLiteral("Revision");
  } else {
    return std::nullopt;
  }
  return s;
}

StudySet weakSet(const QString& subtopicId, const QString& name) {
  StudySet s;
  s.filter.subcategories = QStringList{subtopicId};
  s.filter.filter = QStringLiteral("wrong");
  s.title = name;
  return s;
}

}  // namespace home
