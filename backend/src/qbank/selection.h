#pragma once
// Which questions a practice set holds. Filters:
//   all, unseen (never answered), wrong (latest answer wrong), bookmarked, flagged,
//   review (scheduled questions due now, longest overdue first),
//   revision (the revision order, below).
// The restrictions (categories or subcategories, subject, high-yield, images) apply to all.
// Every set except review and revision is shuffled.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

struct PracticeRequest {
  std::vector<QString> categories;
  std::vector<QString> subcategories;
  std::optional<QString> subject;
  bool talmere = false;
  std::optional<bool> images;
  std::string filter = "all";
  int limit = 20;

  // Throws QbankError bad_request for an unknown filter or a member of the wrong type.
  static PracticeRequest parse(const nlohmann::json& body);
  nlohmann::json toJson() const;
};

// Revision groups, in the order the revision set presents them.
enum class RevisionGroup {
  RepeatedlyWrong = 1,  // due, and answered wrongly more than once
  WrongLastTime = 2,    // due, and the latest answer was wrong
  WeakTopic = 3,        // in a weak subtopic, not answered today and not waiting for a later day
  Flagged = 4,          // flagged and due
  OtherDue = 5,         // any other scheduled question that is due
  NotAttempted = 6,     // never answered
};

// Ids of the selected questions, at most `limit`, none of `leaveOut`.
std::vector<QString> selectPractice(Db& db, const QString& userId, const PracticeRequest& req,
                                    int limit, std::int64_t nowMs, std::int64_t startOfTodayMs,
                                    const std::vector<QString>& leaveOut = {});

// Subtopics below 60 % right over at least five answers, weakest first.
struct WeakArea {
  QString id;
  int attempts = 0;
  int correct = 0;
};
std::vector<WeakArea> weakSubcategories(Db& db, const QString& userId);

constexpr double kWeakAccuracy = 0.6;
constexpr int kWeakMinAnswers = 5;

}  // namespace corvane::backend::qbank
