#include "qbank/bank_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/db.h"
#include "core/log.h"
#include "core/time_util.h"
#include "qbank/search_index.h"
#include "qbank/summaries.h"

namespace corvane::backend::qbank {

using nlohmann::json;

namespace {

QString jsonText(const QStringList& list) {
  json a = json::array();
  for (const QString& s : list) a.push_back(s.toStdString());
  return QString::fromStdString(a.dump());
}

QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : qvNull(); }
// A null QString binds as SQL NULL; required texts are bound as "" at worst.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The bank's pictures, placed in two steps around the import's transaction, so that a failed
// import changes no picture of the bank still in use: a new name is placed at once (no question
// of the old bank shows it), a picture whose file is already there with other bytes waits,
// whole, beside it until the transaction has committed.
class ImagePlacement {
 public:
  ImagePlacement(const Bank& bank, const std::filesystem::path& imagesDir)
      : _dst(QString::fromStdString(imagesDir.string())) {
    const QDir src(QDir(bank.folder).filePath(QStringLiteral("images")));
    if (!QDir().mkpath(_dst.path()))
      throw std::runtime_error("cannot create " + imagesDir.string());
    QSet<QString> done;
    try {
      for (const BankQuestion& q : bank.questions) {
        if (!q.image || done.contains(*q.image)) continue;
        done.insert(*q.image);
        // Copied beside the target under a name of this copy's own, then renamed over the target
        // in one step: a reader never sees half a file, and several server processes starting
        // on one data folder at once each place a whole file (the last one wins; they are the
        // same).
        const QString tmp =
            _dst.filePath(QStringLiteral(".incoming-%1-%2-")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QRandomGenerator::global()->generate64(), 0, 16) +
                          *q.image);
        if (!QFile::copy(src.filePath(*q.image), tmp))
          throw std::runtime_error("cannot copy image " + q.image->toStdString());
        _staged.push_back({tmp, *q.image});
        const QString target = _dst.filePath(*q.image);
        if (!QFile::exists(target)) {
          place(_staged.back());
          _staged.pop_back();
        } else if (sameBytes(tmp, target)) {
          QFile::remove(tmp);
          _staged.pop_back();
        }
      }
    } catch (...) {
      discard();
      throw;
    }
    count = int(done.size());
  }
  ~ImagePlacement() { discard(); }
  ImagePlacement(const ImagePlacement&) = delete;
  ImagePlacement& operator=(const ImagePlacement&) = delete;

  // The import has committed: the changed pictures replace the old ones. The bank is in by now,
  // so a picture that cannot be placed is said in the log rather than failing the import.
  void finish() {
    while (!_staged.empty()) {
      const Staged s = _staged.back();
      _staged.pop_back();
      try {
        place(s);
      } catch (const std::exception& e) {
        log::warn(e.what());
      }
    }
  }

  int count = 0;

 private:
  struct Staged {
    QString tmp;
    QString name;
  };

  void place(const Staged& s) {
    std::error_code error;
    std::filesystem::rename(s.tmp.toStdString(), _dst.filePath(s.name).toStdString(), error);
    if (error) {
      QFile::remove(s.tmp);
      throw std::runtime_error("cannot place image " + s.name.toStdString() + ": " +
                               error.message());
    }
  }

  void discard() {
    for (const Staged& s : _staged) QFile::remove(s.tmp);
    _staged.clear();
  }

  static bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    if (fa.size() != fb.size()) return false;
    while (!fa.atEnd())
      if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    return true;
  }

  QDir _dst;
  std::vector<Staged> _staged;
};

}  // namespace

bool catalogueEmpty(Db& db) {
  QSqlQuery q = db.exec("SELECT COUNT(*) FROM questions");
  return q.next() && q.value(0).toLongLong() == 0;
}

LoadReport storeBank(Db& db, const Bank& bank, const std::filesystem::path& imagesDir,
                     std::int64_t nowMs) {
  LoadReport report;
  ImagePlacement images(bank, imagesDir);
  report.images = images.count;
  db.write([&] {
    QSet<QString> catIds, subIds, qIds;
    std::vector<SearchDocument> docs;
    // The app lists topics and subtopics by sort, highest first: the first of the file gets the
    // highest value.
    int catSort = int(bank.categories.size());
    for (const BankCategory& c : bank.categories) {
      catIds.insert(c.id);
      db.exec(
          "INSERT INTO categories (id, name, sort) VALUES (?, ?, ?)"
          " ON CONFLICT (id) DO UPDATE SET name = excluded.name, sort = excluded.sort",
          {c.id, c.name, catSort--});
      ++report.categories;
      int subSort = int(c.subcategories.size());
      for (const BankSubcategory& s : c.subcategories) {
        subIds.insert(s.id);
        db.exec(
            "INSERT INTO subcategories (id, category_id, name, sort, subjects) VALUES (?, ?, ?, ?, "
            "?)"
            " ON CONFLICT (id) DO UPDATE SET category_id = excluded.category_id, name = "
            "excluded.name,"
            " sort = excluded.sort, subjects = excluded.subjects",
            {s.id, s.category_id, s.name, subSort--, jsonText(s.subjects)});
        ++report.subcategories;
      }
    }
    for (const BankQuestion& q : bank.questions) {
      qIds.insert(q.id);
      db.exec(
          "INSERT INTO questions (id, ref, category_id, subcategory_id, subject, stem, question, "
          "options,"
          " answer, explanation, option_notes, learning_points, refs, talmere, under_review, "
          "image, credit,"
          " reviewed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
          " ON CONFLICT (id) DO UPDATE SET ref = excluded.ref, category_id = excluded.category_id,"
          " subcategory_id = excluded.subcategory_id, subject = excluded.subject, stem = "
          "excluded.stem,"
          " question = excluded.question, options = excluded.options, answer = excluded.answer,"
          " explanation = excluded.explanation, option_notes = excluded.option_notes,"
          " learning_points = excluded.learning_points, refs = excluded.refs, talmere = "
          "excluded.talmere,"
          " under_review = excluded.under_review, image = excluded.image, credit = excluded.credit,"
          " reviewed_at = excluded.reviewed_at",
          {q.id, QString::number(q.ref), q.category_id, q.subcategory_id, opt(q.subject), q.stem,
           q.question, jsonText(q.options), q.answer, text(q.explanation), jsonText(q.option_notes),
           jsonText(q.learning_points), QString::fromStdString(q.references.dump()),
           q.talmere ? 1 : 0, q.under_review ? 1 : 0, opt(q.image), opt(q.credit),
           q.reviewed_at ? QVariant(q.reviewed_at->toString(Qt::ISODate)) : qvNull()});
      docs.push_back(
          searchDocument(q.id, q.stem, q.question, q.options, q.explanation, q.learning_points));
      ++report.questions;
    }
    // The whole index is rebuilt, so it holds exactly the new bank's text.
    searchIndex(db).replaceAll(db, docs);
    // What the new bank no longer holds stops being served; answers stay in the history.
    auto removeMissing = [&](const char* select, const char* del, const QSet<QString>& keep) {
      QStringList gone;
      QSqlQuery r = db.exec(select);
      while (r.next())
        if (!keep.contains(r.value(0).toString())) gone << r.value(0).toString();
      for (const QString& id : gone) db.exec(del, {id});
      return int(gone.size());
    };
    report.removed =
        removeMissing("SELECT id FROM questions", "DELETE FROM questions WHERE id = ?", qIds);
    removeMissing("SELECT id FROM subcategories", "DELETE FROM subcategories WHERE id = ?", subIds);
    removeMissing("SELECT id FROM categories", "DELETE FROM categories WHERE id = ?", catIds);

    db.exec("DELETE FROM qb_mock_formats");
    int sort = 0;
    for (const MockFormat& f : bank.formats)
      db.exec(
          "INSERT INTO qb_mock_formats (code, name, description, questions, minutes, sort)"
          " VALUES (?, ?, ?, ?, ?, ?)",
          {text(f.code), text(f.name), text(f.description), f.questions, f.minutes, sort++});
    db.exec(
        "INSERT INTO qb_bank (id, name, sample, notice, loaded_at) VALUES (1, ?, ?, ?, ?)"
        " ON CONFLICT (id) DO UPDATE SET name = excluded.name, sample = excluded.sample,"
        " notice = excluded.notice, loaded_at = excluded.loaded_at",
        {text(bank.name), bank.sample ? 1 : 0, text(bank.notice), qlonglong(nowMs)});
    // Figures count the questions now in the bank.
    rebuildSummaries(db);
  });
  images.finish();
  return report;
}

LoadReport importBank(Db& db, const std::filesystem::path& folder,
                      const std::filesystem::path& imagesDir, std::int64_t nowMs) {
  QList<BankProblem> problems;
  const Bank bank = readBank(QString::fromStdString(folder.string()), problems);
  if (!problems.isEmpty()) {
    std::string text = std::to_string(problems.size()) +
                       (problems.size() == 1 ? " problem" : " problems") + " in " +
                       folder.string() + ":";
    for (const BankProblem& p : problems) text += "\n  " + p.toString().toStdString();
    throw std::runtime_error(text);
  }
  return storeBank(db, bank, imagesDir, nowMs);
}

}  // namespace corvane::backend::qbank
