#include "qbank/install.h"

#include "core/db.h"
#include "qbank/config.h"
#include "qbank/summaries.h"

namespace corvane::backend {

void installQbank(Registry& registry) {
  qbank::installSchema(registry);
  qbank::installSummaries(registry);
  qbank::installFunction(registry);
  qbank::installAnalytics(registry);
  qbank::installImages(registry);
  registry.addSettingKeys(qbank::qbankSettingKeys());
  // Foreign keys already cascade; deleting explicitly keeps this true on engines or schemas
  // where they do not.
  registry.onUserDeleted([](Db& db, const std::string& userId) {
    for (const char* table :
         {"qb_answers", "qb_state", "qb_mode_state", "qb_daily", "qb_mock_answers", "qb_mocks",
          "qb_served", "qb_served_questions", "qb_practice_sessions", "qb_service_sessions",
          "qb_sub_stats", "qb_mode_stats", "qb_user_stats", "qb_rev_stats"})
      db.exec(QStringLiteral("DELETE FROM %1 WHERE user_id = ?").arg(QLatin1String(table)),
              {qv(userId)});
  });
}

}  // namespace corvane::backend
