#pragma once
// Per-user summaries that my_analytics reads instead of the answer history, so its cost follows
// the size of the bank, not the length of a user's history:
//   qb_sub_stats   per user and subtopic: questions answered, latest/first right, answers, time
//   qb_mode_stats  per user and answer mode: questions answered, answers, right, time
//   qb_user_stats  per user: the run of active days ending on the last active day, the longest
//   qb_rev_stats   per user and due date: scheduled, flagged and repeatedly missed questions;
//                  kept by triggers on revision_schedule, so flags written through the table
//                  interface count too
// Only questions currently in the bank are counted; a bank import recounts everything.
#include <QDate>

#include "core/registry.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

struct AnswerInput;

void installSummaries(Registry& registry);  // migration 150

// Adds one answer to the subtopic, mode and streak summaries. Call inside the answer's write
// transaction, before its per-question rows (qb_state, qb_mode_state) are updated.
void addToSummaries(Db& db, const AnswerInput& a, const QDate& day);

// Recounts every user's summaries from the per-question rows, for the questions now in the bank
// (after a bank import, and once when the tables are created).
void rebuildSummaries(Db& db);

struct StreakSummary {
  QDate lastDay;  // invalid: no answers yet
  int run = 0;    // active days in a row ending on lastDay
  int longest = 0;
};
StreakSummary readStreak(Db& db, const QString& userId);

}  // namespace corvane::backend::qbank
