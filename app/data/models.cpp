#include "data/models.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace models {
namespace {

[[noreturn]] void malformed(const char* key, const char* what) {
  throw ParseError(std::string("malformed reply: \"") + key + "\" " + what);
}

qint64 truncated(double d, const char* key) {
  // Outside this range the conversion would be undefined; such a figure is not a count.
  if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) malformed(key, "is out of range");
  return static_cast<qint64>(std::trunc(d));
}

QString textForm(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      const double d = v.toDouble();
      if (std::trunc(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
      return QString();
  }
}

bool absent(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

}  // namespace

qint64 _i(const QJsonValue& v) {
  if (absent(v)) return 0;
  if (!v.isDouble()) malformed("integer", "is not a number");
  return truncated(v.toDouble(), "integer");
}

std::optional<double> _d(const QJsonValue& v) {
  if (absent(v)) return std::nullopt;
  if (v.isDouble()) return v.toDouble();
  bool ok = false;
  const double d = textForm(v).trimmed().toDouble(&ok);
  if (!ok) malformed("real", "is not a number");
  return d;
}

QStringList _strs(const QJsonValue& v) {
  if (absent(v)) return {};
  if (!v.isArray()) malformed("list", "is not an array");
  QStringList out;
  for (const QJsonValue& e : v.toArray()) {
    if (e.isNull()) continue;
    out << textForm(e);
  }
  return out;
}

std::optional<qint64> optInt(const QJsonValue& v) {
  if (absent(v)) return std::nullopt;
  if (!v.isDouble()) malformed("integer", "is not a number");
  return truncated(v.toDouble(), "integer");
}

QString reqStr(const QJsonValue& v, const char* key) {
  if (!v.isString()) malformed(key, "is not a text");
  return v.toString();
}

std::optional<QString> optStr(const QJsonValue& v, const char* key) {
  if (absent(v)) return std::nullopt;
  if (!v.isString()) malformed(key, "is not a text");
  return v.toString();
}

bool flag(const QJsonValue& v) { return v.isBool() && v.toBool(); }

QDateTime parseIso(const QString& input) {
  // Accepts the forms the service and databases write: a date; a date and time separated by
  // "T" or a space; fractions of any length; "Z", "+hh:mm", "+hhmm" or "+hh"; or no zone (local).
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
      R"(\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
  const auto m = re.match(input);
  if (!m.hasMatch()) return {};
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return {};
  QTime time(0, 0);
  if (m.capturedLength(4) > 0) {
    const QString frac = m.captured(7);
    const int ms = frac.isEmpty() ? 0 : frac.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                 m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0, ms);
    if (!time.isValid()) return {};
  } else if (m.capturedLength(8) > 0) {
    return {};  // a zone needs a time
  }
  const QString zone = m.captured(8);
  if (zone.isEmpty()) {
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) return local;
    // A local time the clocks skip (in some zones they go forward at midnight, so a plain date
    // has no midnight): read with the offset before the change, it lands as far past the change
    // as it was into the gap; a plain date is the start of its day.
    const int before = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, before).toLocalTime();
  }
  if (zone == QLatin1String("Z") || zone == QLatin1String("z"))
    return QDateTime(date, time, Qt::UTC);
  const int sign = zone.at(0) == QLatin1Char('-') ? -1 : 1;
  QString digits = zone.mid(1);
  digits.remove(QLatin1Char(':'));
  const int hours = digits.left(2).toInt();
  const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
  if (hours > 23 || minutes > 59) return {};
  return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

QDateTime strictDate(const QJsonValue& v, const char* key) {
  if (!v.isString()) malformed(key, "is not a date text");
  QDateTime d = parseIso(v.toString());
  if (!d.isValid()) malformed(key, "is not an ISO-8601 date");
  return d;
}

std::optional<QDateTime> lenientDate(const QJsonValue& v, const char* key) {
  if (absent(v)) return std::nullopt;
  if (!v.isString()) malformed(key, "is not a text");
  QDateTime d = parseIso(v.toString());
  if (!d.isValid()) return std::nullopt;
  return d;
}

QJsonObject objOrEmpty(const QJsonValue& v, const char* key) {
  if (absent(v)) return {};
  if (!v.isObject()) malformed(key, "is not an object");
  return v.toObject();
}

QJsonArray arrOrEmpty(const QJsonValue& v, const char* key) {
  if (absent(v)) return {};
  if (!v.isArray()) malformed(key, "is not an array");
  return v.toArray();
}

QVariant toVariant(const std::optional<qint64>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}
QVariant toVariant(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
QString orEmpty(const std::optional<QString>& v) { return v.value_or(QString()); }

}  // namespace models

using namespace models;

namespace {

QJsonObject elementObject(const QJsonValue& v, const char* key) {
  if (!v.isObject())
    throw ParseError(std::string("malformed reply: an element of \"") + key +
                     "\" is not an object");
  return v.toObject();
}

template <typename T>
QVariantList variants(const QList<T>& list) {
  QVariantList out;
  out.reserve(list.size());
  for (const T& e : list) out << QVariant::fromValue(e);
  return out;
}

template <typename T>
QVariantMap variantMap(const QHash<QString, T>& hash) {
  QVariantMap out;
  for (auto it = hash.begin(); it != hash.end(); ++it)
    out.insert(it.key(), QVariant::fromValue(it.value()));
  return out;
}

double clampedShare(qint64 part, qint64 whole) {
  if (whole == 0) return 0.0;
  return std::clamp(double(part) / double(whole), 0.0, 1.0);
}

QList<Question> questionsOf(const QJsonValue& v) {
  if (!v.isArray()) throw ParseError("malformed reply: \"questions\" is not an array");
  QList<Question> out;
  for (const QJsonValue& e : v.toArray()) out << Question::fromJson(elementObject(e, "questions"));
  return out;
}

}  // namespace

Category Category::fromJson(const QJsonObject& row) {
  const QJsonValue sort = row.value(QLatin1String("sort"));
  if (!sort.isUndefined() && !sort.isNull() && !sort.isDouble())
    throw ParseError("malformed reply: \"sort\" is not a number");
  return {reqStr(row.value(QLatin1String("id")), "id"),
          reqStr(row.value(QLatin1String("name")), "name")};
}

Subcategory Subcategory::fromJson(const QJsonObject& row) {
  const QJsonValue sort = row.value(QLatin1String("sort"));
  if (!sort.isUndefined() && !sort.isNull() && !sort.isDouble())
    throw ParseError("malformed reply: \"sort\" is not a number");
  Subcategory s;
  s.id = reqStr(row.value(QLatin1String("id")), "id");
  s.category_id = reqStr(row.value(QLatin1String("category_id")), "category_id");
  s.name = reqStr(row.value(QLatin1String("name")), "name");
  s.subjects = _strs(row.value(QLatin1String("subjects")));
  return s;
}

Question Question::fromJson(const QJsonObject& j) {
  Question q;
  q.id = reqStr(j.value(QLatin1String("id")), "id");
  q.ref = _i(j.value(QLatin1String("ref")));
  q.subcategory_id = reqStr(j.value(QLatin1String("subcategory_id")), "subcategory_id");
  q.category_id = optStr(j.value(QLatin1String("category_id")), "category_id");
  q.subject = optStr(j.value(QLatin1String("subject")), "subject");
  q.stem = reqStr(j.value(QLatin1String("stem")), "stem");
  q.question = reqStr(j.value(QLatin1String("question")), "question");
  q.options = _strs(j.value(QLatin1String("options")));
  q.talmere = flag(j.value(QLatin1String("talmere")));
  q.under_review = flag(j.value(QLatin1String("under_review")));
  q.image = optStr(j.value(QLatin1String("image")), "image");
  q.credit = optStr(j.value(QLatin1String("credit")), "credit");
  return q;
}

Reference Reference::fromJson(const QJsonObject& j) {
  return {reqStr(j.value(QLatin1String("citation")), "citation"),
          optStr(j.value(QLatin1String("url")), "url"),
          optStr(j.value(QLatin1String("pmid")), "pmid")};
}

AnswerPack AnswerPack::fromJson(const QJsonObject& j) {
  AnswerPack p;
  p.answer = _i(j.value(QLatin1String("answer")));
  p.explanation = optStr(j.value(QLatin1String("explanation")), "explanation").value_or(QString());
  for (const QJsonValue& n : arrOrEmpty(j.value(QLatin1String("option_notes")), "option_notes")) {
    if (n.isNull()) {
      p.option_notes << QString();
    } else if (n.isString()) {
      p.option_notes << n.toString();
    } else {
      throw ParseError("malformed reply: an element of \"option_notes\" is not a text");
    }
  }
  p.learning_points = _strs(j.value(QLatin1String("learning_points")));
  for (const QJsonValue& r : arrOrEmpty(j.value(QLatin1String("references")), "references"))
    p.references << Reference::fromJson(elementObject(r, "references"));
  p.reviewed_at = lenientDate(j.value(QLatin1String("reviewed_at")), "reviewed_at");
  return p;
}

QVariantList AnswerPack::referencesList() const { return variants(references); }

AnswerResult AnswerResult::fromJson(const QJsonObject& j) {
  return {flag(j.value(QLatin1String("correct"))), AnswerPack::fromJson(j)};
}

PracticeSet PracticeSet::fromJson(const QJsonObject& j) {
  PracticeSet s;
  s.questions = questionsOf(j.value(QLatin1String("questions")));
  s.session = optStr(j.value(QLatin1String("session")), "session");
  return s;
}

QVariantList PracticeSet::questionList() const { return variants(questions); }

MockPaper MockPaper::fromJson(const QJsonObject& j) {
  MockPaper p;
  p.id = reqStr(j.value(QLatin1String("id")), "id");
  p.ends_at = strictDate(j.value(QLatin1String("ends_at")), "ends_at");
  p.questions = questionsOf(j.value(QLatin1String("questions")));
  return p;
}

QVariantList MockPaper::questionList() const { return variants(questions); }

MockFormat MockFormat::fromJson(const QJsonObject& j) {
  MockFormat f;
  f.code = reqStr(j.value(QLatin1String("code")), "code");
  f.name = reqStr(j.value(QLatin1String("name")), "name");
  f.description = optStr(j.value(QLatin1String("description")), "description").value_or(QString());
  f.questions = _i(j.value(QLatin1String("questions")));
  f.minutes = _i(j.value(QLatin1String("minutes")));
  return f;
}

MockResult MockResult::fromJson(const QJsonObject& j) {
  MockResult r;
  r.score = _i(j.value(QLatin1String("score")));
  r.total = _i(j.value(QLatin1String("total")));
  r.unanswered = _i(j.value(QLatin1String("unanswered")));
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("results")), "results")) {
    const QJsonObject o = elementObject(e, "results");
    const QString id = reqStr(o.value(QLatin1String("id")), "id");
    r.results.insert(id, AnswerPack::fromJson(o));
    if (const auto c = optInt(o.value(QLatin1String("chosen")))) r.chosen.insert(id, int(*c));
  }
  return r;
}

OpenPaper OpenPaper::fromJson(const QJsonObject& j) {
  OpenPaper p;
  p.id = reqStr(j.value(QLatin1String("id")), "id");
  p.format = reqStr(j.value(QLatin1String("format")), "format");
  p.name = optStr(j.value(QLatin1String("name")), "name").value_or(QString());
  p.minutes = _i(j.value(QLatin1String("minutes")));
  p.ends_at = strictDate(j.value(QLatin1String("ends_at")), "ends_at");
  p.questions = _i(j.value(QLatin1String("questions")));
  p.answered = _i(j.value(QLatin1String("answered")));
  return p;
}

ResumedPaper ResumedPaper::fromJson(const QJsonObject& j) {
  ResumedPaper r;
  r.paper = MockPaper::fromJson(j);
  const QJsonObject answers = objOrEmpty(j.value(QLatin1String("answers")), "answers");
  for (auto it = answers.begin(); it != answers.end(); ++it) {
    if (!it.value().isDouble()) throw ParseError("answers: an option must be a number");
    r.answers.insert(it.key(), int(_i(it.value())));
  }
  return r;
}

QVariantMap MockResult::resultMap() const { return variantMap(results); }

Profile Profile::fromJson(const QJsonObject& row) {
  Profile p;
  p.display_name =
      optStr(row.value(QLatin1String("display_name")), "display_name").value_or(QString());
  p.training_grade = optStr(row.value(QLatin1String("training_grade")), "training_grade");
  const QJsonValue at = row.value(QLatin1String("onboarded_at"));
  p.onboarded = !at.isNull() && !at.isUndefined();
  return p;
}

const QList<TrainingGrade>& trainingGrades() {
  static const QList<TrainingGrade> grades{
      {QStringLiteral("core"), QStringLiteral("Core surgical trainee")},
      {QStringLiteral("st3_5"), QStringLiteral("Specialty trainee ST3\u2013ST5")},
      {QStringLiteral("st6_8"), QStringLiteral("Specialty trainee ST6\u2013ST8")},
      {QStringLiteral("sas"), QStringLiteral("Specialty or associate specialist doctor")},
      {QStringLiteral("consultant"), QStringLiteral("Consultant")},
      {QStringLiteral("other"), QStringLiteral("Other")},
  };
  return grades;
}

QString trainingGradeLabel(const QString& key) {
  for (const TrainingGrade& g : trainingGrades())
    if (g.key == key) return g.label;
  return QString();
}

Goals Goals::fromJson(const QJsonValue& json) {
  Goals g;
  const QJsonObject j = objOrEmpty(json, "goals");
  const QJsonValue daily = j.value(QLatin1String("daily_questions"));
  g.daily_questions = (daily.isNull() || daily.isUndefined()) ? 30 : _i(daily);
  g.exam_date = lenientDate(j.value(QLatin1String("exam_date")), "exam_date");
  return g;
}

std::optional<qint64> Goals::daysToExam(QDate today) const {
  if (!exam_date) return std::nullopt;
  // Whole calendar days between two local dates: clock changes do not matter.
  return today.daysTo(exam_date->toLocalTime().date());
}

ModeStat ModeStat::fromJson(const QJsonObject& j) {
  ModeStat m;
  m.attempts = _i(j.value(QLatin1String("attempts")));
  m.unique = _i(j.value(QLatin1String("unique")));
  m.accuracy = _d(j.value(QLatin1String("accuracy")));
  m.avg_response_ms = optInt(j.value(QLatin1String("avg_response_ms")));
  return m;
}

AreaStat AreaStat::fromJson(const QJsonObject& j) {
  AreaStat a;
  a.id = reqStr(j.value(QLatin1String("id")), "id");
  a.available = _i(j.value(QLatin1String("available")));
  a.attempted = _i(j.value(QLatin1String("attempted")));
  a.latest_correct = _i(j.value(QLatin1String("latest_correct")));
  a.attempts = _i(j.value(QLatin1String("attempts")));
  a.accuracy = _d(j.value(QLatin1String("accuracy")));
  a.avg_response_ms = optInt(j.value(QLatin1String("avg_response_ms")));
  return a;
}

double AreaStat::completion() const { return clampedShare(attempted, available); }

DayStat DayStat::fromJson(const QJsonObject& j, const char* dateKey) {
  DayStat d;
  d.date = strictDate(j.value(QLatin1String(dateKey)), dateKey);
  d.answered = _i(j.value(QLatin1String("answered")));
  d.correct = _i(j.value(QLatin1String("correct")));
  return d;
}

RevisionSummary RevisionSummary::fromJson(const QJsonObject& j) {
  RevisionSummary r;
  r.in_schedule = _i(j.value(QLatin1String("in_schedule")));
  r.due_now = _i(j.value(QLatin1String("due_now")));
  r.overdue = _i(j.value(QLatin1String("overdue")));
  r.flagged = _i(j.value(QLatin1String("flagged")));
  r.repeatedly_wrong = _i(j.value(QLatin1String("repeatedly_wrong")));
  r.done_today = _i(j.value(QLatin1String("done_today")));
  r.done_7d = _i(j.value(QLatin1String("done_7d")));
  return r;
}

MockSummary MockSummary::fromJson(const QJsonObject& j) {
  MockSummary m;
  m.name = optStr(j.value(QLatin1String("name")), "name").value_or(QString());
  m.score = _i(j.value(QLatin1String("score")));
  m.total = _i(j.value(QLatin1String("total")));
  m.unanswered = _i(j.value(QLatin1String("unanswered")));
  m.at = strictDate(j.value(QLatin1String("at")), "at");
  return m;
}

Analytics Analytics::fromJson(const QJsonObject& j) {
  Analytics a;
  const QJsonObject totals = objOrEmpty(j.value(QLatin1String("totals")), "totals");
  a.available = _i(totals.value(QLatin1String("available")));
  a.unique_attempted = _i(totals.value(QLatin1String("unique_attempted")));
  a.unique_correct = _i(totals.value(QLatin1String("unique_correct")));
  a.unique_incorrect = _i(totals.value(QLatin1String("unique_incorrect")));
  a.unanswered = _i(totals.value(QLatin1String("unanswered")));
  a.attempts = _i(totals.value(QLatin1String("attempts")));
  a.accuracy = _d(totals.value(QLatin1String("accuracy")));
  a.first_try_accuracy = _d(totals.value(QLatin1String("first_try_accuracy")));
  a.avg_response_ms = optInt(totals.value(QLatin1String("avg_response_ms")));

  const QJsonObject modes = objOrEmpty(j.value(QLatin1String("by_mode")), "by_mode");
  for (auto it = modes.begin(); it != modes.end(); ++it)
    a.by_mode.insert(it.key(), ModeStat::fromJson(elementObject(it.value(), "by_mode")));
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("categories")), "categories")) {
    AreaStat s = AreaStat::fromJson(elementObject(e, "categories"));
    a.categories.insert(s.id, s);
  }
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("subcategories")), "subcategories")) {
    AreaStat s = AreaStat::fromJson(elementObject(e, "subcategories"));
    a.subcategories.insert(s.id, s);
  }
  a.weak = _strs(j.value(QLatin1String("weak")));
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("daily")), "daily"))
    a.daily << DayStat::fromJson(elementObject(e, "daily"), "day");
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("weekly")), "weekly"))
    a.weekly << DayStat::fromJson(elementObject(e, "weekly"), "week");
  const QJsonObject streak = objOrEmpty(j.value(QLatin1String("streak")), "streak");
  a.streak_current = _i(streak.value(QLatin1String("current")));
  a.streak_longest = _i(streak.value(QLatin1String("longest")));
  a.today_answered =
      _i(objOrEmpty(j.value(QLatin1String("today")), "today").value(QLatin1String("answered")));
  a.revision =
      RevisionSummary::fromJson(objOrEmpty(j.value(QLatin1String("revision")), "revision"));
  for (const QJsonValue& e : arrOrEmpty(j.value(QLatin1String("mocks")), "mocks"))
    a.mocks << MockSummary::fromJson(elementObject(e, "mocks"));
  a.goals = Goals::fromJson(j.value(QLatin1String("goals")));
  return a;
}

double Analytics::completion() const { return clampedShare(unique_attempted, available); }
QVariantMap Analytics::byModeMap() const { return variantMap(by_mode); }
QVariantMap Analytics::categoriesMap() const { return variantMap(categories); }
QVariantMap Analytics::subcategoriesMap() const { return variantMap(subcategories); }
QVariantList Analytics::dailyList() const { return variants(daily); }
QVariantList Analytics::weeklyList() const { return variants(weekly); }
QVariantList Analytics::mocksList() const { return variants(mocks); }

PracticeFilter PracticeFilter::fromVariantMap(const QVariantMap& map) {
  PracticeFilter f;
  auto present = [&](const char* k) {
    const QVariant v = map.value(QLatin1String(k));
    return v.isValid() && !v.isNull();
  };
  if (present("categories")) f.categories = map.value(QStringLiteral("categories")).toStringList();
  if (present("subcategories"))
    f.subcategories = map.value(QStringLiteral("subcategories")).toStringList();
  if (present("subject")) f.subject = map.value(QStringLiteral("subject")).toString();
  if (present("talmere")) f.talmere = map.value(QStringLiteral("talmere")).toBool();
  if (present("images")) f.images = map.value(QStringLiteral("images")).toBool();
  if (present("filter")) f.filter = map.value(QStringLiteral("filter")).toString();
  if (present("limit")) f.limit = map.value(QStringLiteral("limit")).toInt();
  return f;
}

const QList<FilterChoice>& filterChoices() {
  static const QList<FilterChoice> choices{
      {QStringLiteral("all"), QStringLiteral("All")},
      {QStringLiteral("unseen"), QStringLiteral("Not seen")},
      {QStringLiteral("wrong"), QStringLiteral("Got wrong")},
      {QStringLiteral("bookmarked"), QStringLiteral("Bookmarked")},
      {QStringLiteral("flagged"), QStringLiteral("Flagged")},
  };
  return choices;
}
