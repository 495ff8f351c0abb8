#pragma once
// Questions as the app receives them: without their answers in practice sets, search results and
// mock papers; with the answer pack once an answer is checked or a paper marked.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

struct QuestionRow {
  QString id;
  int ref = 0;
  QString category_id;
  QString subcategory_id;
  std::optional<QString> subject;
  QString stem;
  QString question;
  nlohmann::json options;  // array of texts
  int answer = 0;
  QString explanation;
  nlohmann::json option_notes;
  nlohmann::json learning_points;
  nlohmann::json references;
  bool talmere = false;
  bool under_review = false;
  std::optional<QString> image;
  std::optional<QString> credit;
  std::optional<QString> reviewed_at;

  int optionCount() const { return int(options.size()); }
};

// Loads the questions with these ids, in the order given; unknown ids are skipped.
std::vector<QuestionRow> loadQuestions(Db& db, const std::vector<QString>& ids);
std::optional<QuestionRow> loadQuestion(Db& db, const QString& id);

// The question without its answer; "image" is an absolute address under baseUrl.
nlohmann::json publicQuestion(const QuestionRow& q, const std::string& baseUrl);
std::string imageUrl(const std::string& baseUrl, const QString& file);
// The answer and its teaching material.
nlohmann::json answerPack(const QuestionRow& q);

}  // namespace corvane::backend::qbank
