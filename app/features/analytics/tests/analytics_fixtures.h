/*
 * Builds fixed analytics replies in the shape of the service's my_analytics result for a user with
 * no answers, a few and many, over eight topics of four subtopics each. analytics() derives the
 * daily and weekly series, the topic and subtopic areas, totals, modes, revision, streak and mocks
 * from the same small helpers, so a given today always gives the same figures. AnalyticsBackend
 * routes each port call by kind and name. It reads reply and fail only when the call arrives, so
 * tests must set them before AppState asks for analytics.
 */
#pragma once

// Analytics replies for a new, a light and a heavy user over the sample bank's topics, and a
// scripted backend that serves them (catalogue, profile, an empty bookmark and revision list,
// the question service's session) so that AppState loads them exactly as it loads the real
// service's reply.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QtMath>

#include "scripted_port.h"

namespace fixtures {

// Chooses which branch of analytics() fills each figure.
enum class User { New, Light, Heavy };

struct Topic {
  const char* id;
  const char* name;
  // Each topic has exactly four pairs of id and display name.
  std::array<std::pair<const char*, const char*>, 4> subs;
};

// Built once. This order is the syllabus order that both row builders number from.
inline const std::array<Topic, 8>& topics() {
  static const std::array<Topic, 8> t = {{
      {"cat-periop",
       "Perioperative care",
       {{{"sub-fluids", "Fluids and electrolytes"},
         {"sub-nutrition", "Nutrition and metabolism"},
         {"sub-preop", "Preoperative assessment"},
         {"sub-haem", "Haematology and transfusion"}}}},
      {"cat-trauma",
       "Trauma and critical care",
       {{{"sub-primary-survey", "Primary survey"},
         {"sub-shock", "Shock and resuscitation"},
         {"sub-head-injury", "Head injury"},
         {"sub-burns", "Burns"}}}},
      {"cat-anatomy",
       "Applied anatomy",
       {{{"sub-abdominal-wall", "Abdominal wall and hernia"},
         {"sub-thorax", "Thorax"},
         {"sub-head-neck", "Head and neck"},
         {"sub-limbs", "Limbs and peripheral nerves"}}}},
      {"cat-physiology",
       "Applied physiology",
       {{{"sub-cardiovascular", "Cardiovascular"},
         {"sub-respiratory", "Respiratory"},
         {"sub-renal", "Renal and acid\u2013base"},
         {"sub-endocrine", "Endocrine"}}}},
      {"cat-pathology",
       "Pathology",
       {{{"sub-inflammation", "Inflammation and healing"},
         {"sub-neoplasia", "Neoplasia"},
         {"sub-microbiology", "Surgical microbiology"},
         {"sub-thrombosis", "Thrombosis and embolism"}}}},
      {"cat-gi",
       "Gastrointestinal surgery",
       {{{"sub-upper-gi", "Upper GI"},
         {"sub-hpb", "Hepatobiliary and pancreas"},
         {"sub-colorectal", "Colorectal"},
         {"sub-acute-abdomen", "Acute abdomen"}}}},
      {"cat-vascular",
       "Vascular, breast and endocrine surgery",
       {{{"sub-arterial", "Arterial disease"},
         {"sub-venous", "Venous and lymphatic"},
         {"sub-breast", "Breast"},
         {"sub-thyroid", "Thyroid and parathyroid"}}}},
      {"cat-urology-ortho",
       "Urology, orthopaedics and paediatrics",
       {{{"sub-urology", "Urology"},
         {"sub-fractures", "Fractures and joints"},
         {"sub-paediatric", "Paediatric surgery"},
         {"sub-skin", "Skin and soft tissue"}}}},
  }};
  return t;
}

inline QJsonArray categoryRows() {
  QJsonArray rows;
  // Topics get sort 1 to 8 in array order.
  int sort = 0;
  for (const Topic& t : topics())
    rows.append(QJsonObject{{"id", t.id}, {"name", t.name}, {"sort", ++sort}});
  return rows;
}

inline QJsonArray subcategoryRows() {
  QJsonArray rows;
  // The counter runs on across topics, so subtopics are numbered 1 to 32 rather than restarting at
  // 1 in each topic.
  int sort = 0;
  for (const Topic& t : topics())
    for (const auto& [id, name] : t.subs)
      rows.append(QJsonObject{{"id", id},
                              {"category_id", t.id},
                              {"name", name},
                              {"sort", ++sort},
                              {"subjects", QJsonArray{}}});
  return rows;
}

inline QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// A figure that looks irregular but is the same on every run.
inline int wobble(int i, int spread) { return int(std::abs(std::sin(i * 1.7) * spread)); }

// latest_correct is half of attempted, rounded down, so 7 gives 3. Null accuracy or avg stands for
// "no figure".
inline QJsonObject area(const QString& id, int available, int attempted, int attempts,
                        QJsonValue accuracy, QJsonValue avg) {
  return {{"id", id},
          {"available", available},
          {"attempted", attempted},
          {"latest_correct", attempted / 2},
          {"attempts", attempts},
          {"accuracy", accuracy},
          {"avg_response_ms", avg}};
}

// correct is 0 for every mode, whatever the attempts.
inline QJsonObject mode(int attempts, int unique, QJsonValue accuracy, QJsonValue avg) {
  return {{"attempts", attempts},
          {"unique", unique},
          {"correct", 0},
          {"accuracy", accuracy},
          {"avg_response_ms", avg}};
}

// The reply of "my_analytics" for the kind of user, with `today` the last day of the series.
inline QJsonObject analytics(User user, const QDate& today = QDate::currentDate()) {
  // Thirty questions per subtopic makes 120 available in each topic.
  const int perSub = 30;
  QJsonArray daily;
  QJsonArray weekly;
  // The Monday of today's week, since dayOfWeek counts Monday as 1 and Sunday as 7. On a Wednesday
  // (3) this adds −2 days.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  QJsonArray cats;
  QJsonArray subs;
  QJsonArray mocks;
  QJsonArray weak;
  QJsonObject totals;
  QJsonObject byMode;
  QJsonObject revision;
  QJsonObject streak;

  // Answers on day i of the 30 (0 = 29 days ago), and the week sums over 12 weeks.
  const auto answeredOn = [user](int daysAgo) {
    // New answers nothing. Light answers 12 today, 25 two days ago and 8 three days ago.
    if (user == User::New) return 0;
    if (user == User::Light) return daysAgo == 0 ? 12 : daysAgo == 2 ? 25 : daysAgo == 3 ? 8 : 0;
    // Heavy rests 4, 13 and 22 days ago. On other days it answers 20 plus a wobble, e.g. 20 +
    // wobble(1, 70) = 20 + 69 = 89.
    if (daysAgo % 9 == 4) return 0;  // a few rest days
    return 20 + wobble(daysAgo, 70);
  };
  // Counting i down puts the oldest day first. correct is two thirds rounded down, so 25 gives 16.
  for (int i = 29; i >= 0; --i) {
    const int n = answeredOn(i);
    daily.append(
        QJsonObject{{"day", iso(today.addDays(-i))}, {"answered", n}, {"correct", n * 2 / 3}});
  }
  for (int w = 11; w >= 0; --w) {
    int n = 0;
    for (int d = 0; d < 7; ++d) {
      // Days of this week after today give a negative count and are skipped. Days older than the
      // 30-day series get 260 / 7 = 37 each for Heavy.
      const int daysAgo = monday.addDays(-7 * w + d).daysTo(today);
      if (daysAgo >= 0)
        n += daysAgo < 30 ? answeredOn(daysAgo) : (user == User::Heavy ? 260 / 7 : 0);
    }
    weekly.append(QJsonObject{
        {"week", iso(monday.addDays(-7 * w))}, {"answered", n}, {"correct", n * 3 / 5}});
  }

  int topicIndex = 0;
  for (const Topic& t : topics()) {
    int tAttempted = 0;
    int tAttempts = 0;
    int subIndex = 0;
    for (const auto& [id, name] : t.subs) {
      // k runs from 0 to 31 over all subtopics, topic by topic.
      const int k = topicIndex * 4 + subIndex++;
      int attempted = 0;
      int attempts = 0;
      QJsonValue accuracy;
      QJsonValue avg;
      // subIndex has already been incremented, so this is the first two subtopics of the first two
      // topics: k 0, 1, 4 and 5, with attempted 6, 7, 10 and 11.
      if (user == User::Light && topicIndex < 2 && subIndex <= 2) {
        attempted = 6 + k;
        attempts = attempted + 1;
        accuracy = 0.45 + 0.1 * k;
        avg = 38'000 + 1000 * k;
      } else if (user == User::Heavy && !(topicIndex == 7 && subIndex > 2)) {
        // Capped at the 30 questions of a subtopic.
        attempted = std::min(perSub, 12 + wobble(k, 18));
        attempts = attempted * 3;
        accuracy = 0.38 + wobble(k + 3, 55) / 100.0;
        avg = 31'000 + 700 * wobble(k, 40);
      }
      // Only Heavy has weak subtopics: those below 0.6. A null accuracy is not a double and is
      // skipped.
      if (user == User::Heavy && accuracy.isDouble() && accuracy.toDouble() < 0.6) weak.append(id);
      tAttempted += attempted;
      tAttempts += attempts;
      subs.append(area(id, perSub, attempted, attempts, accuracy, avg));
    }
    // A topic's accuracy is its own formula, not drawn from its subtopics. For Light, topic 0 gets
    // 0.67 and topic 1 gets 0.55.
    if (tAttempted > 0) {
      const double acc = user == User::Light ? 0.67 - 0.12 * topicIndex
                                             : 0.45 + wobble(topicIndex + 5, 40) / 100.0;
      cats.append(area(t.id, 4 * perSub, tAttempted, tAttempts, acc, 40'000 + 900 * topicIndex));
    } else if (user != User::New && topicIndex != 5) {
      cats.append(area(t.id, 4 * perSub, 0, 0, QJsonValue(), QJsonValue()));
    }
    ++topicIndex;
  }
  // The new user: the service still lists every topic, without figures.
  if (user == User::New) {
    // The loop added nothing for New. Here all eight topics are listed, each with null figures.
    cats = QJsonArray{};
    for (const Topic& t : topics())
      cats.append(area(t.id, 4 * perSub, 0, 0, QJsonValue(), QJsonValue()));
  }

  switch (user) {
    case User::New:
      totals = {{"available", 960},
                {"unique_attempted", 0},
                {"unique_correct", 0},
                {"unique_incorrect", 0},
                {"unanswered", 0},
                {"attempts", 0},
                {"accuracy", QJsonValue()},
                {"first_try_accuracy", QJsonValue()},
                {"avg_response_ms", QJsonValue()}};
      byMode = {{"practice", mode(0, 0, QJsonValue(), QJsonValue())},
                {"review", mode(0, 0, QJsonValue(), QJsonValue())},
                {"mock", mode(0, 0, QJsonValue(), QJsonValue())}};
      revision = {{"in_schedule", 0},      {"due_now", 0},    {"overdue", 0}, {"flagged", 0},
                  {"repeatedly_wrong", 0}, {"done_today", 0}, {"done_7d", 0}};
      streak = {{"current", 0}, {"longest", 0}};
      break;
    case User::Light:
      totals = {{"available", 960},         {"unique_attempted", 42},
                {"unique_correct", 27},     {"unique_incorrect", 15},
                {"unanswered", 3},          {"attempts", 45},
                {"accuracy", 0.6222},       {"first_try_accuracy", 0.619},
                {"avg_response_ms", 41'300}};
      // No revision answers yet: the service leaves the mode out.
      byMode = {{"practice", mode(37, 35, 0.6486, 39'800)}, {"mock", mode(8, 8, 0.5, 52'000)}};
      revision = {{"in_schedule", 15},     {"due_now", 4},    {"overdue", 0}, {"flagged", 2},
                  {"repeatedly_wrong", 0}, {"done_today", 0}, {"done_7d", 0}};
      streak = {{"current", 1}, {"longest", 2}};
      // Light has a single mock, taken two days ago at UTC midnight.
      mocks.append(
          QJsonObject{{"name", "Short paper"},
                      {"score", 28},
                      {"total", 40},
                      {"unanswered", 3},
                      {"at", today.addDays(-2).startOfDay(Qt::UTC).toString(Qt::ISODate)}});
      break;
    case User::Heavy:
      totals = {{"available", 960},         {"unique_attempted", 861},
                {"unique_correct", 604},    {"unique_incorrect", 257},
                {"unanswered", 37},         {"attempts", 12'486},
                {"accuracy", 0.7135},       {"first_try_accuracy", 0.655},
                {"avg_response_ms", 47'600}};
      byMode = {{"practice", mode(9'812, 861, 0.7208, 45'100)},
                {"review", mode(1'874, 402, 0.7845, 38'900)},
                {"mock", mode(800, 640, 0.6125, 71'400)}};
      revision = {{"in_schedule", 212},     {"due_now", 18},   {"overdue", 6}, {"flagged", 23},
                  {"repeatedly_wrong", 31}, {"done_today", 9}, {"done_7d", 54}};
      streak = {{"current", 23}, {"longest", 61}};
      // Heavy has fifteen papers, three more than kMockBars, listed newest first and five days
      // apart. The six oldest (i > 8) score 10 lower.
      for (int i = 0; i < 15; ++i)
        mocks.append(
            QJsonObject{{"name", "Full paper"},
                        {"score", 70 + wobble(i, 22) - (i > 8 ? 10 : 0)},
                        {"total", 100},
                        {"unanswered", i % 3},
                        {"at", today.addDays(-5 * i).startOfDay(Qt::UTC).toString(Qt::ISODate)}});
      break;
  }

  // today.answered reuses the day-0 figure: 0 for New, 12 for Light, 20 for Heavy.
  return {{"totals", totals},
          {"by_mode", byMode},
          {"categories", cats},
          {"subcategories", subs},
          {"weak", weak},
          {"daily", daily},
          {"weekly", weekly},
          {"streak", streak},
          {"today", QJsonObject{{"answered", answeredOn(0)}}},
          {"revision", revision},
          {"mocks", mocks},
          {"goals", QJsonObject{{"daily_questions", 30}, {"exam_date", QJsonValue()}}}};
}

// A scripted backend for AppState: the catalogue, an onboarded profile, no bookmarks or flags,
// the question service's session, and `reply` as "my_analytics" (a failure when `fail` is set).
struct AnalyticsBackend {
  ScriptedPort port;
  FakeQbank qbank;
  // The new user's reply until a test replaces it.
  QJsonObject reply = analytics(User::New);
  bool fail = false;

  AnalyticsBackend() {
    // The handler captures this, so the backend must not be copied or moved after construction: a
    // copy's port would still serve the original's reply and fail.
    port.handler = [this](const PortCall& call) -> QJsonValue {
      // Every invoke call goes to the fake question service.
      if (call.kind == "invoke") return qbank.handle(call.body);
      if (call.kind == "rpc" && call.name == "my_analytics") {
        // Only the analytics call fails; the catalogue and profile calls still succeed.
        if (fail) throw backend::ConnectionError(QStringLiteral("offline"));
        return reply;
      }
      if (call.kind == "select" && call.name == "categories") return categoryRows();
      if (call.kind == "select" && call.name == "subcategories") return subcategoryRows();
      if (call.kind == "selectMaybeOne" && call.name == "profiles")
        return QJsonObject{{"display_name", "Ann"},
                           {"training_grade", "core"},
                           {"onboarded_at", "2026-01-01T00:00:00Z"}};
      // Any other table, such as bookmarks or revision lists, comes back empty.
      if (call.kind == "select") return QJsonArray{};
      // Any call kind not matched above gets a null value.
      return QJsonValue();
    };
  }
};

}  // namespace fixtures
