#include "qbank/search_index.h"

#include <QSet>
#include <nlohmann/json.hpp>

#include "core/db.h"

namespace corvane::backend::qbank {

namespace {

// Words too common to tell questions apart; PostgreSQL's English configuration drops them too,
// so leaving them out of the query keeps both stores alike.
const QSet<QString>& stopWords() {
  static const QSet<QString> words = [] {
    QSet<QString> s;
    for (const char* w :
         {"a",     "an",   "and",   "are",  "as",   "at",    "be",   "by",   "for",  "from",
          "has",   "have", "he",    "her",  "his",  "if",    "in",   "into", "is",   "it",
          "its",   "of",   "on",    "or",   "she",  "so",    "than", "that", "the",  "their",
          "them",  "then", "there", "they", "this", "to",    "was",  "were", "what", "when",
          "which", "who",  "whom",  "will", "with", "would", "you",  "your"})
      s.insert(QString::fromLatin1(w));
    return s;
  }();
  return words;
}

QString withoutDiacritics(const QString& word) {
  const QString decomposed = word.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) out += c;
  return out;
}

QStringList textsOf(const QVariant& jsonArray) {
  QStringList out;
  const auto a = nlohmann::json::parse(jsonArray.toString().toStdString(), nullptr, false);
  if (a.is_array())
    for (const auto& v : a)
      if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
  return out;
}

// The questions of the catalogue that have no entry in qb_search_docs (both stores keep one row
// per indexed question there).
std::vector<SearchDocument> unindexed(Db& db) {
  std::vector<SearchDocument> missing;
  QSqlQuery r = db.exec(
      "SELECT q.id, q.stem, q.question, q.options, q.explanation, q.learning_points"
      " FROM questions q LEFT JOIN qb_search_docs d ON d.question_id = q.id"
      " WHERE d.question_id IS NULL");
  while (r.next())
    missing.push_back(searchDocument(r.value(0).toString(), r.value(1).toString(),
                                     r.value(2).toString(), textsOf(r.value(3)),
                                     r.value(4).toString(), textsOf(r.value(5))));
  r.finish();
  return missing;
}

// The text as the words searchTerms() would cut from it, common words kept (each store drops
// its own): case-folded, without diacritics, compatibility forms made plain ("m²" is "m2",
// "PaCO₂" is "paco2"), so that both stores see the words a query is cut into.
QString words(const QString& text) { return searchWords(text).join(QLatin1Char(' ')); }

// SQLite: an FTS5 table, one column per part, its rows tied to questions through qb_search_docs
// (FTS5 rows are keyed by an integer, questions by their text id).
class SqliteSearchIndex final : public SearchIndex {
 public:
  void createTables(Db& db) override {
    db.exec(
        "CREATE TABLE qb_search_docs ("
        " doc INTEGER PRIMARY KEY,"
        " question_id TEXT NOT NULL UNIQUE REFERENCES questions(id) ON DELETE CASCADE)");
    db.exec(
        "CREATE VIRTUAL TABLE qb_search_text USING fts5(lead, options, explanation,"
        " tokenize = 'porter unicode61 remove_diacritics 2')");
    addMissing(db);
  }

  void replaceAll(Db& db, const std::vector<SearchDocument>& docs) override {
    db.exec("DELETE FROM qb_search_text");
    db.exec("DELETE FROM qb_search_docs");
    for (const SearchDocument& d : docs) insert(db, d);
  }

  void addMissing(Db& db) override {
    for (const SearchDocument& d : unindexed(db)) insert(db, d);
  }

  std::vector<QString> search(Db& db, const QStringList& terms, int limit) override {
    std::vector<QString> ids;
    if (terms.isEmpty() || limit <= 0) return ids;
    // Each term is a quoted FTS5 string, so no word can act as an operator (AND, NEAR, *, ^).
    QStringList quoted;
    for (QString t : terms)
      quoted << QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                    QLatin1Char('"');
    QSqlQuery r = db.exec(
        "SELECT d.question_id FROM qb_search_text s"
        " JOIN qb_search_docs d ON d.doc = s.rowid"
        " JOIN questions q ON q.id = d.question_id"
        " WHERE qb_search_text MATCH ?"
        " ORDER BY bm25(qb_search_text, 10.0, 4.0, 1.0), CAST(q.ref AS INTEGER), q.id"
        " LIMIT ?",
        {quoted.join(QLatin1Char(' ')), limit});
    while (r.next()) ids.push_back(r.value(0).toString());
    return ids;
  }

 private:
  static void insert(Db& db, const SearchDocument& d) {
    db.exec("INSERT INTO qb_search_docs (question_id) VALUES (?)", {d.questionId});
    db.exec(
        "INSERT INTO qb_search_text (rowid, lead, options, explanation)"
        " SELECT doc, ?, ?, ? FROM qb_search_docs WHERE question_id = ?",
        {words(d.lead), words(d.options), words(d.explanation), d.questionId});
  }
};

// PostgreSQL: one row per question holding its weighted tsvector (lead A, options B,
// explanation C), under a GIN index. The text given to to_tsvector is words() of it, as on
// SQLite ("3.5" is "3" and "5" on both, "Ménétrier" is "menetrier"), so no extension is needed.
class PostgresSearchIndex final : public SearchIndex {
 public:
  void createTables(Db& db) override {
    db.exec(
        "CREATE TABLE qb_search_docs ("
        " question_id TEXT PRIMARY KEY REFERENCES questions(id) ON DELETE CASCADE,"
        " doc tsvector NOT NULL)");
    db.exec("CREATE INDEX qb_search_docs_doc ON qb_search_docs USING GIN (doc)");
    addMissing(db);
  }

  void replaceAll(Db& db, const std::vector<SearchDocument>& docs) override {
    db.exec("DELETE FROM qb_search_docs");
    for (const SearchDocument& d : docs) insert(db, d);
  }

  void addMissing(Db& db) override {
    for (const SearchDocument& d : unindexed(db)) insert(db, d);
  }

  std::vector<QString> search(Db& db, const QStringList& terms, int limit) override {
    std::vector<QString> ids;
    if (terms.isEmpty() || limit <= 0) return ids;
    // plainto_tsquery reads its text as plain words joined by AND, never as query syntax; the
    // terms hold only letters and digits anyway. Weights are {D, C, B, A}, as bm25's 10/4/1.
    // Ties go by the question's number as SQLite's CAST reads it (leading digits, else 0).
    QSqlQuery r = db.exec(
        "SELECT d.question_id FROM qb_search_docs d"
        " JOIN questions q ON q.id = d.question_id,"
        " plainto_tsquery('english', ?) query"
        " WHERE d.doc @@ query"
        " ORDER BY ts_rank(ARRAY[0.0, 0.1, 0.4, 1.0]::float4[], d.doc, query) DESC,"
        " COALESCE(substring(q.ref from '^[0-9]{1,9}')::integer, 0), q.id"
        " LIMIT ?",
        {terms.join(QLatin1Char(' ')), limit});
    while (r.next()) ids.push_back(r.value(0).toString());
    return ids;
  }

 private:
  static void insert(Db& db, const SearchDocument& d) {
    // Another process may index the same question at the same moment (addMissing on a search).
    db.exec(
        "INSERT INTO qb_search_docs (question_id, doc) VALUES (?,"
        " setweight(to_tsvector('english', ?), 'A') ||"
        " setweight(to_tsvector('english', ?), 'B') ||"
        " setweight(to_tsvector('english', ?), 'C'))"
        " ON CONFLICT (question_id) DO NOTHING",
        {d.questionId, words(d.lead), words(d.options), words(d.explanation)});
  }
};

}  // namespace

SearchIndex& searchIndex(Db& db) {
  static SqliteSearchIndex sqlite;
  static PostgresSearchIndex postgres;
  if (db.isSqlite()) return sqlite;
  return postgres;
}

QStringList searchWords(const QString& text) {
  QStringList words;
  QString word;
  auto flush = [&] {
    if (word.isEmpty()) return;
    const QString w = withoutDiacritics(word.toCaseFolded());
    word.clear();
    if (!w.isEmpty()) words << w;
  };
  for (const QChar c : text) {
    // Letters with their accents and digits make words; anything else ends one.
    if (c.isLetterOrNumber() || c.isMark())
      word += c;
    else
      flush();
  }
  flush();
  return words;
}

QStringList searchTerms(const QString& query) {
  QStringList terms;
  for (const QString& w : searchWords(query)) {
    if (stopWords().contains(w) || terms.contains(w)) continue;
    if (terms.size() == kMaxSearchTerms) break;
    terms << w;
  }
  return terms;
}

SearchDocument searchDocument(const QString& id, const QString& stem, const QString& question,
                              const QStringList& options, const QString& explanation,
                              const QStringList& learningPoints) {
  return {id, stem + QLatin1Char('\n') + question, options.join(QLatin1Char('\n')),
          (QStringList{explanation} + learningPoints).join(QLatin1Char('\n'))};
}

}  // namespace corvane::backend::qbank
