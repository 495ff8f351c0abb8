#pragma once
// Full-text search over the bank's questions, on the store's own text index.
//
// What a search means is fixed here, whatever the store: the query is only ever data. It is cut
// into words (letters and digits; everything else separates), case and diacritics are dropped,
// common English words are left out, and a question matches when it holds every remaining word
// in any order, each compared by its stem ("perforated" finds "perforation"). Hits are ranked by
// where the words stand: the stem and lead-in count most, then the options, then the
// explanation and learning points.
//
// The store carries out the match and the ranking:
//   SQLite      an FTS5 table (porter stemmer over unicode61 without diacritics), one column
//               per part, ranked with bm25 weighted by part;
//   PostgreSQL  a tsvector per question, setweight(to_tsvector('english', words(part)), A/B/C)
//               with a GIN index, matched with plainto_tsquery('english', terms) and ranked with
//               ts_rank over the same weights; the text is cut into words by searchWords()
//               first, so both stores split words alike.
// Both receive the words that searchTerms() gives, never the user's text. The stemmers differ a
// little (FTS5's Porter, PostgreSQL's Snowball English) and PostgreSQL leaves out a few more
// common words than the list here; neither changes what a search for a medical term finds.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace corvane::backend {
class Db;
}

namespace corvane::backend::qbank {

// The searchable text of one question.
struct SearchDocument {
  QString questionId;
  QString lead;         // stem and lead-in
  QString options;      // the five options
  QString explanation;  // explanation and learning points
};

class SearchIndex {
 public:
  virtual ~SearchIndex() = default;
  // Creates the index's tables and fills them from the catalogue (a schema migration).
  virtual void createTables(Db& db) = 0;
  // Replaces the whole index with these documents (a bank import), inside the caller's
  // transaction.
  virtual void replaceAll(Db& db, const std::vector<SearchDocument>& docs) = 0;
  // Adds the questions that are in the catalogue but not yet in the index (questions written by
  // other means than the bank loader).
  virtual void addMissing(Db& db) = 0;
  // Ids of the questions holding every term, best first, at most limit. No terms: no hits.
  virtual std::vector<QString> search(Db& db, const QStringList& terms, int limit) = 0;
};

// The index of the store behind db.
SearchIndex& searchIndex(Db& db);

// The words of a text: runs of letters and digits, case-folded, without diacritics, in order.
QStringList searchWords(const QString& text);

// The words a query asks for, in query order, each once: case-folded, without diacritics, common
// English words left out, at most kMaxSearchTerms.
QStringList searchTerms(const QString& query);
constexpr int kMaxSearchTerms = 12;

// The parts of a question as the index holds them.
SearchDocument searchDocument(const QString& id, const QString& stem, const QString& question,
                              const QStringList& options, const QString& explanation,
                              const QStringList& learningPoints);

}  // namespace corvane::backend::qbank
