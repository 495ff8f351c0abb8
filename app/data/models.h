#pragma once

// The immutable records built from the service's JSON replies (table rows, database-function
// results and opened question-bank replies), with the parse helpers that fix how each value is
// read. Every record is a Q_GADGET value type that QML can read; C++ code reads the fields
// directly. Field names keep the snake_case of their JSON keys.
//
// "Text or none" fields are std::optional<QString> in C++ and read as "" in QML when none.
// "Integer/real or none" fields read as undefined in QML when none (the formatters show "–").
// Lists and maps of records read in QML as arrays / objects of the record values.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>
#include <optional>
#include <stdexcept>

// A reply value did not have the shape a record needs. Not a BankException: the screens that
// load question sets report it like a broken connection.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace models {

// null or missing → 0; a number → truncated toward zero; anything else is malformed.
qint64 _i(const QJsonValue& v);
// null or missing → none; a number → itself; anything else → its text parsed as a real.
std::optional<double> _d(const QJsonValue& v);
// null or missing → []; must be an array; nulls dropped; non-texts replaced by their text form.
QStringList _strs(const QJsonValue& v);

// null or missing → none; a number → truncated toward zero; anything else is malformed.
std::optional<qint64> optInt(const QJsonValue& v);
// Must be a JSON string.
QString reqStr(const QJsonValue& v, const char* key);
// A string, or none for null/missing; anything else is malformed.
std::optional<QString> optStr(const QJsonValue& v, const char* key);
// true only for JSON true.
bool flag(const QJsonValue& v);
// An ISO-8601 text, else malformed. Without a zone designator the time is local.
QDateTime strictDate(const QJsonValue& v, const char* key);
// none for null/missing or an unparsable text; a present non-text is malformed.
std::optional<QDateTime> lenientDate(const QJsonValue& v, const char* key);
// Parses an ISO-8601 date or date-time text; invalid QDateTime when it does not parse.
QDateTime parseIso(const QString& text);
// Optional nested object / array: null or missing is empty, another type is malformed.
QJsonObject objOrEmpty(const QJsonValue& v, const char* key);
QJsonArray arrOrEmpty(const QJsonValue& v, const char* key);
// Conversions for QML.
QVariant toVariant(const std::optional<qint64>& v);
QVariant toVariant(const std::optional<double>& v);
QString orEmpty(const std::optional<QString>& v);

}  // namespace models

struct Category {
  Q_GADGET
  QML_VALUE_TYPE(category)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
 public:
  QString id;
  QString name;
  // A row of "categories" ("id", "name", "sort"; sort must be a number or null).
  static Category fromJson(const QJsonObject& row);
  bool operator==(const Category&) const = default;
};

struct Subcategory {
  Q_GADGET
  QML_VALUE_TYPE(subcategory)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString category_id MEMBER category_id CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QStringList subjects MEMBER subjects CONSTANT)
 public:
  QString id;
  QString category_id;
  QString name;
  QStringList subjects;
  static Subcategory fromJson(const QJsonObject& row);
  bool operator==(const Subcategory&) const = default;
};

struct Question {
  Q_GADGET
  QML_VALUE_TYPE(question)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(qint64 ref MEMBER ref CONSTANT)
  Q_PROPERTY(QString subcategory_id MEMBER subcategory_id CONSTANT)
  Q_PROPERTY(QString category_id READ categoryIdText CONSTANT)
  Q_PROPERTY(QString subject READ subjectText CONSTANT)
  Q_PROPERTY(QString stem MEMBER stem CONSTANT)
  Q_PROPERTY(QString question MEMBER question CONSTANT)
  Q_PROPERTY(QStringList options MEMBER options CONSTANT)
  Q_PROPERTY(bool talmere MEMBER talmere CONSTANT)
  Q_PROPERTY(bool under_review MEMBER under_review CONSTANT)
  Q_PROPERTY(QString image READ imageText CONSTANT)
  Q_PROPERTY(QString credit READ creditText CONSTANT)
 public:
  QString id;
  qint64 ref = 0;
  QString subcategory_id;
  std::optional<QString> category_id;
  std::optional<QString> subject;
  QString stem;
  QString question;
  QStringList options;
  bool talmere = false;
  bool under_review = false;
  std::optional<QString> image;
  std::optional<QString> credit;

  static Question fromJson(const QJsonObject& json);
  QString categoryIdText() const { return models::orEmpty(category_id); }
  QString subjectText() const { return models::orEmpty(subject); }
  QString imageText() const { return models::orEmpty(image); }
  QString creditText() const { return models::orEmpty(credit); }
  bool operator==(const Question&) const = default;
};

struct Reference {
  Q_GADGET
  QML_VALUE_TYPE(reference)
  Q_PROPERTY(QString citation MEMBER citation CONSTANT)
  Q_PROPERTY(QString url READ urlText CONSTANT)
  Q_PROPERTY(QString pmid READ pmidText CONSTANT)
 public:
  QString citation;
  std::optional<QString> url;
  std::optional<QString> pmid;
  static Reference fromJson(const QJsonObject& json);
  QString urlText() const { return models::orEmpty(url); }
  QString pmidText() const { return models::orEmpty(pmid); }
  bool operator==(const Reference&) const = default;
};

struct AnswerPack {
  Q_GADGET
  QML_VALUE_TYPE(answerPack)
  Q_PROPERTY(qint64 answer MEMBER answer CONSTANT)
  Q_PROPERTY(QString explanation MEMBER explanation CONSTANT)
  Q_PROPERTY(QStringList option_notes MEMBER option_notes CONSTANT)
  Q_PROPERTY(QStringList learning_points MEMBER learning_points CONSTANT)
  Q_PROPERTY(QVariantList references READ referencesList CONSTANT)
  Q_PROPERTY(QDateTime reviewed_at READ reviewedAt CONSTANT)
 public:
  qint64 answer = 0;
  QString explanation;
  QStringList option_notes;
  QStringList learning_points;
  QList<Reference> references;
  std::optional<QDateTime> reviewed_at;
  static AnswerPack fromJson(const QJsonObject& json);
  QVariantList referencesList() const;
  QDateTime reviewedAt() const { return reviewed_at.value_or(QDateTime()); }
  bool operator==(const AnswerPack&) const = default;
};

struct AnswerResult {
  Q_GADGET
  QML_VALUE_TYPE(answerResult)
  Q_PROPERTY(bool correct MEMBER correct CONSTANT)
  Q_PROPERTY(AnswerPack pack MEMBER pack CONSTANT)
 public:
  bool correct = false;
  AnswerPack pack;
  static AnswerResult fromJson(const QJsonObject& json);
};

struct PracticeSet {
  Q_GADGET
  QML_VALUE_TYPE(practiceSet)
  Q_PROPERTY(QVariantList questions READ questionList CONSTANT)
  Q_PROPERTY(QString session READ sessionText CONSTANT)
 public:
  QList<Question> questions;
  std::optional<QString> session;
  static PracticeSet fromJson(const QJsonObject& json);
  QVariantList questionList() const;
  QString sessionText() const { return models::orEmpty(session); }
};

struct MockPaper {
  Q_GADGET
  QML_VALUE_TYPE(mockPaper)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QDateTime ends_at MEMBER ends_at CONSTANT)
  Q_PROPERTY(QVariantList questions READ questionList CONSTANT)
 public:
  QString id;
  QDateTime ends_at;
  QList<Question> questions;
  static MockPaper fromJson(const QJsonObject& json);
  QVariantList questionList() const;
};

struct MockFormat {
  Q_GADGET
  QML_VALUE_TYPE(mockFormat)
  Q_PROPERTY(QString code MEMBER code CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)
  Q_PROPERTY(qint64 questions MEMBER questions CONSTANT)
  Q_PROPERTY(qint64 minutes MEMBER minutes CONSTANT)
 public:
  QString code;
  QString name;
  QString description;
  qint64 questions = 0;
  qint64 minutes = 0;
  static MockFormat fromJson(const QJsonObject& json);
  bool operator==(const MockFormat&) const = default;
};

struct MockResult {
  Q_GADGET
  QML_VALUE_TYPE(mockResult)
  Q_PROPERTY(qint64 score MEMBER score CONSTANT)
  Q_PROPERTY(qint64 total MEMBER total CONSTANT)
  Q_PROPERTY(qint64 unanswered MEMBER unanswered CONSTANT)
  Q_PROPERTY(QVariantMap results READ resultMap CONSTANT)
 public:
  qint64 score = 0;
  qint64 total = 0;
  qint64 unanswered = 0;
  QHash<QString, AnswerPack> results;
  // The option each question was marked with, when the service says (its "chosen" member of a
  // result; −1 or absent for a blank). A late submission is marked from the saved answers, so
  // these can differ from what the page sent.
  QHash<QString, int> chosen;
  static MockResult fromJson(const QJsonObject& json);
  QVariantMap resultMap() const;
};

// The user's paper that is still running on the service (reply of "mock_open").
struct OpenPaper {
  Q_GADGET
  QML_VALUE_TYPE(openPaper)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString format MEMBER format CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(qint64 minutes MEMBER minutes CONSTANT)
  Q_PROPERTY(QDateTime ends_at MEMBER ends_at CONSTANT)
  Q_PROPERTY(qint64 questions MEMBER questions CONSTANT)
  Q_PROPERTY(qint64 answered MEMBER answered CONSTANT)
 public:
  QString id;
  QString format;  // the MockFormat code
  QString name;
  qint64 minutes = 0;
  QDateTime ends_at;
  qint64 questions = 0;
  qint64 answered = 0;
  static OpenPaper fromJson(const QJsonObject& json);
  bool operator==(const OpenPaper&) const = default;
};

// A running paper taken up again ("mock_resume"): the paper and its saved answers.
struct ResumedPaper {
  MockPaper paper;
  QHash<QString, int> answers;  // question id → option
  static ResumedPaper fromJson(const QJsonObject& json);
};

struct Profile {
  Q_GADGET
  QML_VALUE_TYPE(profile)
  Q_PROPERTY(QString display_name MEMBER display_name CONSTANT)
  Q_PROPERTY(QString training_grade READ trainingGradeText CONSTANT)
  Q_PROPERTY(bool onboarded MEMBER onboarded CONSTANT)
 public:
  QString display_name;
  std::optional<QString> training_grade;
  bool onboarded = false;
  // A row of "profiles" ("display_name", "training_grade", "onboarded_at").
  static Profile fromJson(const QJsonObject& row);
  QString trainingGradeText() const { return models::orEmpty(training_grade); }
  bool operator==(const Profile&) const = default;
};

struct TrainingGrade {
  Q_GADGET
  QML_VALUE_TYPE(trainingGrade)
  Q_PROPERTY(QString key MEMBER key CONSTANT)
  Q_PROPERTY(QString label MEMBER label CONSTANT)
 public:
  QString key;
  QString label;
};

// The fixed, ordered training stages: key stored in "training_grade", label shown.
const QList<TrainingGrade>& trainingGrades();
// The label of a stored key; "" for none or an unknown key.
QString trainingGradeLabel(const QString& key);

struct Goals {
  Q_GADGET
  QML_VALUE_TYPE(goals)
  Q_PROPERTY(qint64 daily_questions MEMBER daily_questions CONSTANT)
  Q_PROPERTY(QDateTime exam_date READ examDate CONSTANT)
  Q_PROPERTY(QVariant daysToExam READ daysToExamVariant CONSTANT)
 public:
  qint64 daily_questions = 30;
  std::optional<QDateTime> exam_date;
  // Accepts null/missing (the defaults).
  static Goals fromJson(const QJsonValue& json);
  // Calendar days from today (local) to the exam day: 0 on the day, negative after it.
  std::optional<qint64> daysToExam(QDate today = QDate::currentDate()) const;
  QDateTime examDate() const { return exam_date.value_or(QDateTime()); }
  QVariant daysToExamVariant() const { return models::toVariant(daysToExam()); }
};

struct ModeStat {
  Q_GADGET
  QML_VALUE_TYPE(modeStat)
  Q_PROPERTY(qint64 attempts MEMBER attempts CONSTANT)
  Q_PROPERTY(qint64 unique MEMBER unique CONSTANT)
  Q_PROPERTY(QVariant accuracy READ accuracyVariant CONSTANT)
  Q_PROPERTY(QVariant avg_response_ms READ avgVariant CONSTANT)
 public:
  qint64 attempts = 0;
  qint64 unique = 0;
  std::optional<double> accuracy;
  std::optional<qint64> avg_response_ms;
  static ModeStat fromJson(const QJsonObject& json);
  QVariant accuracyVariant() const { return models::toVariant(accuracy); }
  QVariant avgVariant() const { return models::toVariant(avg_response_ms); }
};

struct AreaStat {
  Q_GADGET
  QML_VALUE_TYPE(areaStat)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(qint64 available MEMBER available CONSTANT)
  Q_PROPERTY(qint64 attempted MEMBER attempted CONSTANT)
  Q_PROPERTY(qint64 latest_correct MEMBER latest_correct CONSTANT)
  Q_PROPERTY(qint64 attempts MEMBER attempts CONSTANT)
  Q_PROPERTY(QVariant accuracy READ accuracyVariant CONSTANT)
  Q_PROPERTY(QVariant avg_response_ms READ avgVariant CONSTANT)
  Q_PROPERTY(double completion READ completion CONSTANT)
 public:
  QString id;
  qint64 available = 0;
  qint64 attempted = 0;
  qint64 latest_correct = 0;
  qint64 attempts = 0;
  std::optional<double> accuracy;
  std::optional<qint64> avg_response_ms;
  static AreaStat fromJson(const QJsonObject& json);
  double completion() const;
  QVariant accuracyVariant() const { return models::toVariant(accuracy); }
  QVariant avgVariant() const { return models::toVariant(avg_response_ms); }
};

struct DayStat {
  Q_GADGET
  QML_VALUE_TYPE(dayStat)
  Q_PROPERTY(QDateTime date MEMBER date CONSTANT)
  Q_PROPERTY(qint64 answered MEMBER answered CONSTANT)
  Q_PROPERTY(qint64 correct MEMBER correct CONSTANT)
 public:
  QDateTime date;
  qint64 answered = 0;
  qint64 correct = 0;
  // dateKey is "day" for the daily list and "week" for the weekly one.
  static DayStat fromJson(const QJsonObject& json, const char* dateKey);
};

struct RevisionSummary {
  Q_GADGET
  QML_VALUE_TYPE(revisionSummary)
  Q_PROPERTY(qint64 in_schedule MEMBER in_schedule CONSTANT)
  Q_PROPERTY(qint64 due_now MEMBER due_now CONSTANT)
  Q_PROPERTY(qint64 overdue MEMBER overdue CONSTANT)
  Q_PROPERTY(qint64 flagged MEMBER flagged CONSTANT)
  Q_PROPERTY(qint64 repeatedly_wrong MEMBER repeatedly_wrong CONSTANT)
  Q_PROPERTY(qint64 done_today MEMBER done_today CONSTANT)
  Q_PROPERTY(qint64 done_7d MEMBER done_7d CONSTANT)
 public:
  qint64 in_schedule = 0;
  qint64 due_now = 0;
  qint64 overdue = 0;
  qint64 flagged = 0;
  qint64 repeatedly_wrong = 0;
  qint64 done_today = 0;
  qint64 done_7d = 0;
  static RevisionSummary fromJson(const QJsonObject& json);
};

struct MockSummary {
  Q_GADGET
  QML_VALUE_TYPE(mockSummary)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(qint64 score MEMBER score CONSTANT)
  Q_PROPERTY(qint64 total MEMBER total CONSTANT)
  Q_PROPERTY(qint64 unanswered MEMBER unanswered CONSTANT)
  Q_PROPERTY(QDateTime at MEMBER at CONSTANT)
 public:
  QString name;
  qint64 score = 0;
  qint64 total = 0;
  qint64 unanswered = 0;
  QDateTime at;
  static MockSummary fromJson(const QJsonObject& json);
};

struct Analytics {
  Q_GADGET
  QML_VALUE_TYPE(analytics)
  Q_PROPERTY(qint64 available MEMBER available CONSTANT)
  Q_PROPERTY(qint64 unique_attempted MEMBER unique_attempted CONSTANT)
  Q_PROPERTY(qint64 unique_correct MEMBER unique_correct CONSTANT)
  Q_PROPERTY(qint64 unique_incorrect MEMBER unique_incorrect CONSTANT)
  Q_PROPERTY(qint64 unanswered MEMBER unanswered CONSTANT)
  Q_PROPERTY(qint64 attempts MEMBER attempts CONSTANT)
  Q_PROPERTY(QVariant accuracy READ accuracyVariant CONSTANT)
  Q_PROPERTY(QVariant first_try_accuracy READ firstTryVariant CONSTANT)
  Q_PROPERTY(QVariant avg_response_ms READ avgVariant CONSTANT)
  Q_PROPERTY(QVariantMap by_mode READ byModeMap CONSTANT)
  Q_PROPERTY(QVariantMap categories READ categoriesMap CONSTANT)
  Q_PROPERTY(QVariantMap subcategories READ subcategoriesMap CONSTANT)
  Q_PROPERTY(QStringList weak MEMBER weak CONSTANT)
  Q_PROPERTY(QVariantList daily READ dailyList CONSTANT)
  Q_PROPERTY(QVariantList weekly READ weeklyList CONSTANT)
  Q_PROPERTY(qint64 streak_current MEMBER streak_current CONSTANT)
  Q_PROPERTY(qint64 streak_longest MEMBER streak_longest CONSTANT)
  Q_PROPERTY(qint64 today_answered MEMBER today_answered CONSTANT)
  Q_PROPERTY(RevisionSummary revision MEMBER revision CONSTANT)
  Q_PROPERTY(QVariantList mocks READ mocksList CONSTANT)
  Q_PROPERTY(Goals goals MEMBER goals CONSTANT)
  Q_PROPERTY(double completion READ completion CONSTANT)
 public:
  qint64 available = 0;
  qint64 unique_attempted = 0;
  qint64 unique_correct = 0;
  qint64 unique_incorrect = 0;
  qint64 unanswered = 0;
  qint64 attempts = 0;
  std::optional<double> accuracy;
  std::optional<double> first_try_accuracy;
  std::optional<qint64> avg_response_ms;
  QHash<QString, ModeStat> by_mode;
  QHash<QString, AreaStat> categories;
  QHash<QString, AreaStat> subcategories;
  QStringList weak;
  QList<DayStat> daily;
  QList<DayStat> weekly;
  qint64 streak_current = 0;
  qint64 streak_longest = 0;
  qint64 today_answered = 0;
  RevisionSummary revision;
  QList<MockSummary> mocks;
  Goals goals;

  static Analytics fromJson(const QJsonObject& json);
  double completion() const;
  QVariant accuracyVariant() const { return models::toVariant(accuracy); }
  QVariant firstTryVariant() const { return models::toVariant(first_try_accuracy); }
  QVariant avgVariant() const { return models::toVariant(avg_response_ms); }
  QVariantMap byModeMap() const;
  QVariantMap categoriesMap() const;
  QVariantMap subcategoriesMap() const;
  QVariantList dailyList() const;
  QVariantList weeklyList() const;
  QVariantList mocksList() const;
};

// Describes a practice set: built by screens, sent by RemoteBank::practice, never parsed.
struct PracticeFilter {
  Q_GADGET
  QML_VALUE_TYPE(practiceFilter)
  Q_PROPERTY(QStringList categories READ categoriesOrEmpty CONSTANT)
  Q_PROPERTY(QStringList subcategories READ subcategoriesOrEmpty CONSTANT)
  Q_PROPERTY(QString subject READ subjectText CONSTANT)
  Q_PROPERTY(bool talmere MEMBER talmere CONSTANT)
  Q_PROPERTY(QVariant images READ imagesVariant CONSTANT)
  Q_PROPERTY(QString filter MEMBER filter CONSTANT)
  Q_PROPERTY(int limit MEMBER limit CONSTANT)
 public:
  std::optional<QStringList> categories;
  std::optional<QStringList> subcategories;
  std::optional<QString> subject;
  bool talmere = false;
  std::optional<bool> images;
  QString filter = QStringLiteral("all");
  int limit = 20;

  // From a QML object such as {filter: "wrong", limit: 20, categories: ["c1"]}; missing or
  // null members keep their defaults. Unknown members are ignored.
  static PracticeFilter fromVariantMap(const QVariantMap& map);
  QStringList categoriesOrEmpty() const { return categories.value_or(QStringList()); }
  QStringList subcategoriesOrEmpty() const { return subcategories.value_or(QStringList()); }
  QString subjectText() const { return models::orEmpty(subject); }
  QVariant imagesVariant() const { return images ? QVariant(*images) : QVariant(); }
  bool operator==(const PracticeFilter&) const = default;
};

struct FilterChoice {
  QString key;
  QString label;
};
// The five filter chips, in display order ("all", "unseen", "wrong", "bookmarked", "flagged").
const QList<FilterChoice>& filterChoices();
