#pragma once
// Puts a checked bank into the database: catalogue, questions, search text, mock formats, and
// copies its pictures into the data folder, from where the image route serves them.
#include <filesystem>
#include <string>

#include "qbank/bank.h"

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

struct LoadReport {
  int categories = 0;
  int subcategories = 0;
  int questions = 0;
  int images = 0;
  int removed = 0;  // questions of an earlier bank that the new one no longer holds
};

// Replaces the catalogue with bank in one transaction: questions are added or updated by id,
// and those the bank no longer holds stop being served. Users' answers are kept.
LoadReport storeBank(Db& db, const Bank& bank, const std::filesystem::path& imagesDir,
                     std::int64_t nowMs);

// True when no question has been loaded yet.
bool catalogueEmpty(Db& db);

// Reads, checks and stores the bank in folder. Throws std::runtime_error listing every problem.
LoadReport importBank(Db& db, const std::filesystem::path& folder,
                      const std::filesystem::path& imagesDir, std::int64_t nowMs);

}  // namespace corvane::backend::qbank
