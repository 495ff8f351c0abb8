#pragma once
// A question bank as it is kept on disk: bank.json (name, mock formats, the topic tree) and
// questions/<file>.json, with pictures in images/. readBank checks everything and reports every
// problem with its place in the file, so an operator can fix a bank in one pass.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane::backend::qbank {

struct MockFormat {
  QString code;
  QString name;
  QString description;
  int questions = 0;
  int minutes = 0;
};

struct BankSubcategory {
  QString id;
  QString category_id;
  QString name;
  QStringList subjects;
};

// Topics and their subtopics are shown in the order of the file.
struct BankCategory {
  QString id;
  QString name;
  QList<BankSubcategory> subcategories;
};

struct BankQuestion {
  QString id;
  int ref = 0;
  QString subcategory_id;
  QString category_id;
  std::optional<QString> subject;
  QString stem;
  QString question;
  QStringList options;
  int answer = 0;
  QString explanation;
  QStringList option_notes;
  QStringList learning_points;
  nlohmann::json references = nlohmann::json::array();  // [{"citation", "url"?, "pmid"?}]
  bool talmere = false;
  bool under_review = false;
  std::optional<int> difficulty;
  std::optional<QDate> reviewed_at;
  std::optional<QString> image;  // a file name inside the bank's images/ folder
  std::optional<QString> credit;
};

struct Bank {
  QString folder;
  QString name;
  bool sample = false;
  QString notice;
  QList<MockFormat> formats;
  QList<BankCategory> categories;
  QList<BankQuestion> questions;
};

struct BankProblem {
  QString file;   // relative to the bank folder, e.g. "questions/cat-gi.json"
  QString where;  // a JSON path, with the question id when known: questions[3] (q-0004).options
  QString message;
  QString toString() const;
};

constexpr int kOptionCount = 5;

// Reads and validates the bank in folder. The bank is usable only when problems is empty.
Bank readBank(const QString& folder, QList<BankProblem>& problems);

// What is wrong with a list of paper formats given outside a bank (a setting), as the bank
// reader would say it; empty when nothing is.
QString mockFormatsProblem(const nlohmann::json& formats);

// True for a plain file name that cannot step outside its folder.
bool isSafeFileName(const QString& name);

}  // namespace corvane::backend::qbank
