/*
 * Builds an AppState over a ScriptedPort that answers from a table keyed by "<kind> <name>" and
 * sends qbank invokes to a FakeQbank. Chosen qbank actions can be made to throw, and analytics can
 * be made to fail. The constructor opens the session synchronously, so each test starts with the
 * catalogue loaded. opener() records each set a page opens into `opened`, and qbankCalls picks the
 * port's recorded calls by action.
 */
#pragma once

// AppState over a scripted backend with a small catalogue, for the question bank and revision
// page controllers: topics c1 "Anatomy" (s1 "Upper limb" with subjects, s2 "Thorax", s3
// "Head and neck") and c2 "Surgery" (s4 "Hernia", s5 "Breast"), and analytics that can be
// left out (the state before analytics has loaded) or replaced.

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "data/app_state.h"
#include "data/sync_wait.h"
#include "practice_starts.h"
#include "scripted_port.h"

// Members are built in declaration order, so `port` exists before `state` is constructed over it.
struct StateFixture {
  ScriptedPort port;
  FakeQbank qbank;
  AppState state{port};
  QHash<QString, QJsonValue> tables;
  // qbank actions that fail, by action, with the failure to throw.
  QHash<QString, std::function<void()>> failures;
  // While false, the my_analytics call throws, as it does before analytics has loaded.
  bool withAnalytics = true;
  // The sets the pages opened.
  QList<PracticeStart> opened;

  // c2 has 2 attempted of 50, and s3, s4 and s5 have no figures. The weak list holds s3 and
  // "gone", which matches no subtopic.
  static QJsonObject analyticsJson() {
    return QJsonObject{
        {"totals",
         QJsonObject{{"available", 1234}, {"unique_attempted", 56}, {"unique_incorrect", 7}}},
        {"categories", QJsonArray{QJsonObject{{"id", "c1"},
                                              {"available", 100},
                                              {"attempted", 40},
                                              {"latest_correct", 35},
                                              {"attempts", 60},
                                              {"accuracy", 0.625}},
                                  QJsonObject{{"id", "c2"},
                                              {"available", 50},
                                              {"attempted", 2},
                                              {"latest_correct", 2},
                                              {"attempts", 2},
                                              {"accuracy", 1}}}},
        {"subcategories", QJsonArray{QJsonObject{{"id", "s1"},
                                                 {"available", 40},
                                                 {"attempted", 20},
                                                 {"latest_correct", 18},
                                                 {"attempts", 30},
                                                 {"accuracy", 0.8}},
                                     QJsonObject{{"id", "s2"},
                                                 {"available", 30},
                                                 {"attempted", 20},
                                                 {"latest_correct", 17},
                                                 {"attempts", 30},
                                                 {"accuracy", 0.4}}}},
        {"weak", QJsonArray{"s2", "s3", "gone"}},
        {"revision", QJsonObject{{"in_schedule", 12},
                                 {"due_now", 4},
                                 {"overdue", 1},
                                 {"flagged", 2},
                                 {"repeatedly_wrong", 3},
                                 {"done_today", 5},
                                 {"done_7d", 3}}}};
  }

  explicit StateFixture(bool analytics = true) : withAnalytics(analytics) {
    // Keys are the call kind and name joined by a space, as the port handler looks them up.
    tables["select categories"] =
        QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Anatomy"}, {"sort", 2}},
                   QJsonObject{{"id", "c2"}, {"name", "Surgery"}, {"sort", 1}}};
    tables["select subcategories"] =
        QJsonArray{QJsonObject{{"id", "s1"},
                               {"category_id", "c1"},
                               {"name", "Upper limb"},
                               {"subjects", QJsonArray{"Brachial plexus", "Shoulder"}}},
                   QJsonObject{{"id", "s2"}, {"category_id", "c1"}, {"name", "Thorax"}},
                   QJsonObject{{"id", "s3"}, {"category_id", "c1"}, {"name", "Head and neck"}},
                   QJsonObject{{"id", "s4"}, {"category_id", "c2"}, {"name", "Hernia"}},
                   QJsonObject{{"id", "s5"}, {"category_id", "c2"}, {"name", "Breast"}}};
    tables["selectMaybeOne profiles"] = QJsonObject{{"display_name", "Ann"}};
    tables["rpc my_analytics"] = analyticsJson();
    tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", "q1"}}};
    tables["select revision_schedule"] = QJsonArray{};
    port.handler = [this](const PortCall& c) -> QJsonValue {
      // A registered failure is called before any answer is chosen, so the action fails if the
      // stored function throws.
      if (c.kind == "invoke" && failures.contains(c.action())) failures[c.action()]();
      if (c.kind == "rpc" && c.name == "my_analytics" && !withAnalytics)
        throw backend::ConnectionError("offline");
      if (c.kind == "invoke" && c.name == "qbank") return qbank.handle(c.body);
      // A call with no table entry gets an undefined QJsonValue.
      return tables.value(c.kind + " " + c.name);
    };
    syncWait(state.openSession());
  }

  PracticeOpener opener() {
    return [this](const PracticeFilter& f, const QString& title) {
      opened << PracticeStart{f, title};
    };
  }

  // Analytics arrive (or change) through a refresh, as in the app.
  void loadAnalytics(const QJsonObject& a) {
    // Setting this first lets a fixture built without analytics get them on this refresh.
    withAnalytics = true;
    tables["rpc my_analytics"] = a;
    syncWait(state.refresh());
  }

  QList<PortCall> qbankCalls(const QString& action) const {
    QList<PortCall> out;
    for (const PortCall& c : port.calls)
      if (c.kind == "invoke" && c.action() == action) out << c;
    return out;
  }
};
