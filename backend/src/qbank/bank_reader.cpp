#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <set>

#include "qbank/bank.h"

namespace corvane::backend::qbank {

using nlohmann::json;

// The location is added only when a path is known, so a file-level problem reads e.g. "questions/:
// holds no question files (*.json)", while a field problem reads "file: where: message".
QString BankProblem::toString() const {
  QString s = file;
  if (!where.isEmpty()) s += QStringLiteral(": ") + where;
  return s + QStringLiteral(": ") + message;
}

bool isSafeFileName(const QString& name) {
  // The first character must be a letter or digit, so ".hidden" or "-x" fail, and the total length
  // is 1 to 128. Slashes and backslashes are not in the class, so a name cannot name a subfolder;
  // the extra ".." test also rejects a name like "a..b".
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
  return re.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Reports problems of one file; paths are built by the caller.
class Checker {
 public:
  // Keeps a reference to the caller's list, so a Checker must not outlive it; every problem it
  // records carries this Checker's file name.
  Checker(QString file, QList<BankProblem>& out) : _file(std::move(file)), _out(out) {}

  void problem(const QString& where, const QString& message) {
    _out.append({_file, where, message});
  }

  static QString join(const QString& path, const char* key) {
    // An empty path gives the bare key, so top-level members are reported as "name" rather than
    // ".name".
    return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
  }

  // A required, non-blank text.
  std::optional<QString> text(const json& obj, const QString& path, const char* key,
                              bool required = true) {
    // A null value counts as missing, and an optional absent value is silent. Whitespace-only text
    // is rejected, but the returned value keeps its original spacing.
    const QString where = join(path, key);
    if (!obj.contains(key) || obj[key].is_null()) {
      if (required) problem(where, QStringLiteral("missing"));
      return std::nullopt;
    }
    if (!obj[key].is_string()) {
      problem(where, QStringLiteral("must be a text"));
      return std::nullopt;
    }
    const QString v = q(obj[key].get<std::string>());
    if (v.trimmed().isEmpty()) {
      problem(where, QStringLiteral("must not be empty"));
      return std::nullopt;
    }
    return v;
  }

  // Floats such as 5.0 are rejected as not whole. The range test runs on the long long before
  // narrowing, so 3000000000 is reported as out of range instead of wrapping into an int.
  std::optional<int> integer(const json& obj, const QString& path, const char* key, int min,
                             int max, bool required = true) {
    const QString where = join(path, key);
    if (!obj.contains(key) || obj[key].is_null()) {
      if (required) problem(where, QStringLiteral("missing"));
      return std::nullopt;
    }
    const json& v = obj[key];
    if (!v.is_number_integer()) {
      problem(where, QStringLiteral("must be a whole number"));
      return std::nullopt;
    }
    const auto n = v.get<long long>();
    if (n < min || n > max) {
      problem(where, QStringLiteral("must be between %1 and %2, not %3").arg(min).arg(max).arg(n));
      return std::nullopt;
    }
    return int(n);
  }

  bool boolean(const json& obj, const QString& path, const char* key) {
    // Absent or null means false with no problem; "true" as a text or 1 is reported and also
    // yields false.
    if (!obj.contains(key) || obj[key].is_null()) return false;
    if (!obj[key].is_boolean()) {
      problem(join(path, key), QStringLiteral("must be true or false"));
      return false;
    }
    return obj[key].get<bool>();
  }

  // An array of non-empty texts.
  std::optional<QStringList> texts(const json& obj, const QString& path, const char* key) {
    // Always required. Every bad element is reported with its index, but one bad element makes the
    // whole result nullopt, so callers fall back to an empty list; an empty array passes.
    const QString where = join(path, key);
    if (!obj.contains(key) || obj[key].is_null()) {
      problem(where, QStringLiteral("missing"));
      return std::nullopt;
    }
    if (!obj[key].is_array()) {
      problem(where, QStringLiteral("must be a list of texts"));
      return std::nullopt;
    }
    QStringList out;
    bool ok = true;
    int i = 0;
    for (const json& e : obj[key]) {
      const QString at = QStringLiteral("%1[%2]").arg(where).arg(i++);
      if (!e.is_string()) {
        problem(at, QStringLiteral("must be a text"));
        ok = false;
      } else if (q(e.get<std::string>()).trimmed().isEmpty()) {
        problem(at, QStringLiteral("must not be empty"));
        ok = false;
      } else {
        out << q(e.get<std::string>());
      }
    }
    return ok ? std::optional<QStringList>(out) : std::nullopt;
  }

  void unknownKeys(const json& obj, const QString& path, const std::set<std::string>& known) {
    // Callers check is_object first, so this loop only walks object members; every key outside
    // known is reported once.
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (!known.count(it.key()))
        problem(join(path, it.key().c_str()), QStringLiteral("unknown member"));
  }

 private:
  QString _file;
  QList<BankProblem>& _out;
};

std::optional<json> readJsonFile(const QString& folder, const QString& rel,
                                 QList<BankProblem>& problems) {
  // An unreadable file gets a problem with no path, and the caller skips it.
  QFile f(QDir(folder).filePath(rel));
  if (!f.open(QIODevice::ReadOnly)) {
    problems.append({rel, {}, QStringLiteral("cannot be read: %1").arg(f.errorString())});
    return std::nullopt;
  }
  const QByteArray bytes = f.readAll();
  try {
    return json::parse(bytes.constData(), bytes.constData() + bytes.size());
  } catch (const json::parse_error& e) {
    // Turn the byte offset into a line and column an editor can jump to.
    const qsizetype at = qBound<qsizetype>(0, qsizetype(e.byte) - 1, bytes.size());
    const QByteArray head = bytes.left(at);
    const int line = int(head.count('\n')) + 1;
    const int col = int(at - (head.lastIndexOf('\n') + 1)) + 1;
    problems.append({rel, QStringLiteral("line %1, column %2").arg(line).arg(col),
                     QStringLiteral("not valid JSON")});
    return std::nullopt;
  }
}

bool isHttpUrl(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^https?://[^\\s/$.?#][^\\s]*$"));
  return re.match(s).hasMatch();
}

// The paper formats of a bank, or of the setting that replaces them.
QList<MockFormat> readFormats(Checker& c, const json& formats) {
  // Paths always start with "mock_formats", whichever caller supplied the list.
  QList<MockFormat> out;
  // A non-list or empty list gives one problem and no formats. Non-object entries are skipped, but
  // object entries are appended even when fields failed, keeping blank or zero defaults.
  if (!formats.is_array() || formats.empty()) {
    c.problem(QStringLiteral("mock_formats"),
              QStringLiteral("must be a list of at least one format"));
  } else {
    QSet<QString> codes;
    static const QRegularExpression codeRe(QStringLiteral("^[a-z0-9_-]{1,32}$"));
    for (size_t i = 0; i < formats.size(); ++i) {
      const QString p = QStringLiteral("mock_formats[%1]").arg(i);
      const json& f = formats[i];
      if (!f.is_object()) {
        c.problem(p, QStringLiteral("must be an object"));
        continue;
      }
      c.unknownKeys(f, p, {"code", "name", "description", "questions", "minutes"});
      MockFormat m;
      m.code = c.text(f, p, "code").value_or(QString());
      // The duplicate test runs only for codes that match the pattern, so a malformed code is
      // reported once, not twice.
      if (!m.code.isEmpty() && !codeRe.match(m.code).hasMatch())
        c.problem(p + QStringLiteral(".code"),
                  QStringLiteral("use lower-case letters, digits, '-' or '_' only"));
      else if (!m.code.isEmpty() && codes.contains(m.code))
        c.problem(p + QStringLiteral(".code"), QStringLiteral("\"%1\" is used twice").arg(m.code));
      // A missing code inserts an empty string, which is harmless because both tests above ignore
      // empty codes.
      codes.insert(m.code);
      m.name = c.text(f, p, "name").value_or(QString());
      m.description = c.text(f, p, "description", false).value_or(QString());
      m.questions = c.integer(f, p, "questions", 1, 500).value_or(0);
      m.minutes = c.integer(f, p, "minutes", 1, 600).value_or(0);
      out.append(m);
    }
  }
  return out;
}

}  // namespace

// The empty file name makes where carry the whole location; only the first problem is returned,
// e.g. "mock_formats[0].minutes: must be between 1 and 600, not 0".
QString mockFormatsProblem(const json& formats) {
  QList<BankProblem> problems;
  Checker c(QString(), problems);
  readFormats(c, formats);
  if (problems.isEmpty()) return {};
  return problems.first().where + QStringLiteral(": ") + problems.first().message;
}

Bank readBank(const QString& folder, QList<BankProblem>& problems) {
  Bank bank;
  bank.folder = folder;
  const QString bankFile = QStringLiteral("bank.json");
  const auto root = readJsonFile(folder, bankFile, problems);
  // Holds pointers into bank.categories. It is filled only after every category is appended,
  // because appending can move elements, and bank.categories must not change while questions are
  // read.
  QHash<QString, const BankSubcategory*> subById;
  if (root) {
    Checker c(bankFile, problems);
    if (!root->is_object()) {
      c.problem({}, QStringLiteral("must be a JSON object"));
    } else {
      c.unknownKeys(*root, {}, {"name", "sample", "notice", "mock_formats", "categories"});
      bank.name = c.text(*root, {}, "name").value_or(QString());
      bank.sample = c.boolean(*root, {}, "sample");
      bank.notice = c.text(*root, {}, "notice", false).value_or(QString());

      // A missing member defaults to JSON null, which readFormats reports as not being a list.
      bank.formats = readFormats(c, root->value("mock_formats", json()));

      const json cats = root->value("categories", json());
      if (!cats.is_array() || cats.empty()) {
        c.problem(QStringLiteral("categories"),
                  QStringLiteral("must be a list of at least one category"));
      } else {
        // Category and subcategory ids share one set, so a subcategory may not reuse any
        // category's id either.
        QSet<QString> ids;
        for (size_t i = 0; i < cats.size(); ++i) {
          const QString p = QStringLiteral("categories[%1]").arg(i);
          const json& cj = cats[i];
          if (!cj.is_object()) {
            c.problem(p, QStringLiteral("must be an object"));
            continue;
          }
          // "sort" is accepted from older banks and ignored: the order of the file counts.
          c.unknownKeys(cj, p, {"id", "name", "sort", "subcategories"});
          BankCategory cat;
          cat.id = c.text(cj, p, "id").value_or(QString());
          if (!cat.id.isEmpty() && ids.contains(cat.id))
            c.problem(p + QStringLiteral(".id"),
                      QStringLiteral("\"%1\" is used twice").arg(cat.id));
          ids.insert(cat.id);
          cat.name = c.text(cj, p, "name").value_or(QString());
          const json subs = cj.value("subcategories", json());
          if (!subs.is_array() || subs.empty()) {
            c.problem(p + QStringLiteral(".subcategories"),
                      QStringLiteral("must be a list of at least one subcategory"));
          } else {
            for (size_t k = 0; k < subs.size(); ++k) {
              const QString sp = QStringLiteral("%1.subcategories[%2]").arg(p).arg(k);
              const json& sj = subs[k];
              if (!sj.is_object()) {
                c.problem(sp, QStringLiteral("must be an object"));
                continue;
              }
              c.unknownKeys(sj, sp, {"id", "name", "sort", "subjects"});
              BankSubcategory sub;
              sub.id = c.text(sj, sp, "id").value_or(QString());
              if (!sub.id.isEmpty() && ids.contains(sub.id))
                c.problem(sp + QStringLiteral(".id"),
                          QStringLiteral("\"%1\" is used twice").arg(sub.id));
              ids.insert(sub.id);
              sub.category_id = cat.id;
              sub.name = c.text(sj, sp, "name").value_or(QString());
              // Subjects are optional; they go through texts only when present and non-null, which
              // would otherwise report them as missing. removeDuplicates both drops the repeats
              // and signals the problem.
              if (sj.contains("subjects") && !sj["subjects"].is_null()) {
                sub.subjects = c.texts(sj, sp, "subjects").value_or(QStringList());
                if (sub.subjects.removeDuplicates() > 0)
                  c.problem(sp + QStringLiteral(".subjects"),
                            QStringLiteral("a subject is listed twice"));
              }
              cat.subcategories.append(sub);
            }
          }
          bank.categories.append(cat);
        }
      }
    }
  }
  for (const auto& cat : bank.categories)
    for (const auto& sub : cat.subcategories)
      if (!sub.id.isEmpty()) subById.insert(sub.id, &sub);

  // Questions: every *.json under questions/, in name order so reports are stable.
  const QDir qdir(QDir(folder).filePath(QStringLiteral("questions")));
  // entryList of a missing folder is empty, so both a missing and an empty questions/ give the
  // single problem below.
  const QStringList files = qdir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
  if (!qdir.exists() || files.isEmpty())
    problems.append(
        {QStringLiteral("questions/"), {}, QStringLiteral("holds no question files (*.json)")});
  const QDir images(QDir(folder).filePath(QStringLiteral("images")));
  // idPlace maps a question id to the file that first used it, and refPlace maps a ref to that
  // question's id. Files are read in name order, so a clash is reported on the later file, naming
  // the earlier one.
  QHash<QString, QString> idPlace;
  QHash<int, QString> refPlace;
  for (const QString& name : files) {
    const QString rel = QStringLiteral("questions/") + name;
    const auto doc = readJsonFile(folder, rel, problems);
    if (!doc) continue;
    Checker c(rel, problems);
    // A file of the wrong shape is skipped whole after one problem.
    if (!doc->is_object() || !doc->contains("questions") || !(*doc)["questions"].is_array()) {
      c.problem({}, QStringLiteral("must be an object with a \"questions\" list"));
      continue;
    }
    c.unknownKeys(*doc, {}, {"questions"});
    const json& list = (*doc)["questions"];
    for (size_t i = 0; i < list.size(); ++i) {
      const json& qj = list[i];
      QString p = QStringLiteral("questions[%1]").arg(i);
      if (!qj.is_object()) {
        c.problem(p, QStringLiteral("must be an object"));
        continue;
      }
      // The id is added to the path whenever it is a string, even if it fails later checks, so
      // each later message names the question.
      if (qj.contains("id") && qj["id"].is_string())
        p += QStringLiteral(" (%1)").arg(q(qj["id"].get<std::string>()));
      c.unknownKeys(
          qj, p,
          {"id", "ref", "subcategory_id", "category_id", "subject", "stem", "question", "options",
           "answer", "explanation", "option_notes", "learning_points", "references", "talmere",
           "under_review", "difficulty", "reviewed_at", "image", "credit"});
      BankQuestion bq;
      bq.id = c.text(qj, p, "id").value_or(QString());
      if (!bq.id.isEmpty()) {
        if (idPlace.contains(bq.id))
          c.problem(p + QStringLiteral(".id"),
                    QStringLiteral("\"%1\" is also used in %2").arg(bq.id, idPlace[bq.id]));
        else
          idPlace.insert(bq.id, rel);
      }
      // Only a valid ref is recorded, so an out-of-range ref never causes a clash report.
      if (const auto ref = c.integer(qj, p, "ref", 1, 99999999)) {
        bq.ref = *ref;
        if (refPlace.contains(bq.ref))
          c.problem(p + QStringLiteral(".ref"),
                    QStringLiteral("%1 is also used by %2").arg(bq.ref).arg(refPlace[bq.ref]));
        else
          refPlace.insert(bq.ref, bq.id);
      }
      const BankSubcategory* sub = nullptr;
      // category_id is taken from the resolved subcategory; the file's own category_id is optional
      // and only compared with it.
      if (const auto sid = c.text(qj, p, "subcategory_id")) {
        bq.subcategory_id = *sid;
        sub = subById.value(*sid, nullptr);
        if (!sub)
          c.problem(p + QStringLiteral(".subcategory_id"),
                    QStringLiteral("\"%1\" is not a subcategory of bank.json").arg(*sid));
        else
          bq.category_id = sub->category_id;
      }
      if (const auto cid = c.text(qj, p, "category_id", false);
          cid && sub && *cid != sub->category_id)
        c.problem(p + QStringLiteral(".category_id"),
                  QStringLiteral("\"%1\" does not hold subcategory \"%2\"").arg(*cid, sub->id));
      // Checked only when the subcategory resolved; a subcategory without a subjects list rejects
      // any subject.
      if (const auto subj = c.text(qj, p, "subject", false)) {
        bq.subject = *subj;
        if (sub && !sub->subjects.contains(*subj))
          c.problem(p + QStringLiteral(".subject"),
                    QStringLiteral("\"%1\" is not a subject of \"%2\"").arg(*subj, sub->id));
      }
      bq.stem = c.text(qj, p, "stem").value_or(QString());
      bq.question = c.text(qj, p, "question").value_or(QString());
      if (const auto opts = c.texts(qj, p, "options")) {
        bq.options = *opts;
        // The duplicate test compares exact text and runs only when the count is right.
        if (opts->size() != kOptionCount)
          c.problem(p + QStringLiteral(".options"),
                    QStringLiteral("needs exactly %1 options, found %2")
                        .arg(kOptionCount)
                        .arg(opts->size()));
        else if (QSet<QString>(opts->begin(), opts->end()).size() != opts->size())
          c.problem(p + QStringLiteral(".options"), QStringLiteral("two options are the same"));
      }
      // A 0-based index into the five options; a bad or missing answer leaves 0.
      bq.answer = c.integer(qj, p, "answer", 0, kOptionCount - 1).value_or(0);
      bq.explanation = c.text(qj, p, "explanation").value_or(QString());
      if (const auto notes = c.texts(qj, p, "option_notes")) {
        bq.option_notes = *notes;
        if (notes->size() != kOptionCount)
          c.problem(p + QStringLiteral(".option_notes"),
                    QStringLiteral("needs one note per option (%1), found %2")
                        .arg(kOptionCount)
                        .arg(notes->size()));
      }
      bq.learning_points = c.texts(qj, p, "learning_points").value_or(QStringList());
      // An empty list passes. Each reference is rebuilt from its valid text fields only; url and
      // pmid are kept even when their format is reported.
      if (!qj.contains("references") || !qj["references"].is_array()) {
        c.problem(p + QStringLiteral(".references"), QStringLiteral("must be a list"));
      } else {
        const json& refs = qj["references"];
        for (size_t k = 0; k < refs.size(); ++k) {
          const QString rp = QStringLiteral("%1.references[%2]").arg(p).arg(k);
          const json& r = refs[k];
          if (!r.is_object()) {
            c.problem(rp, QStringLiteral("must be an object"));
            continue;
          }
          c.unknownKeys(r, rp, {"citation", "url", "pmid"});
          json out = json::object();
          if (const auto cit = c.text(r, rp, "citation")) out["citation"] = cit->toStdString();
          if (const auto url = c.text(r, rp, "url", false)) {
            if (!isHttpUrl(*url))
              c.problem(rp + QStringLiteral(".url"), QStringLiteral("must be an http(s) address"));
            out["url"] = url->toStdString();
          }
          if (const auto pmid = c.text(r, rp, "pmid", false)) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
            if (!digits.match(*pmid).hasMatch())
              c.problem(rp + QStringLiteral(".pmid"),
                        QStringLiteral("must be a PubMed number (digits)"));
            out["pmid"] = pmid->toStdString();
          }
          bq.references.push_back(out);
        }
      }
      bq.talmere = c.boolean(qj, p, "talmere");
      bq.under_review = c.boolean(qj, p, "under_review");
      // Optional; stays unset when absent or outside 1 to 5.
      bq.difficulty = c.integer(qj, p, "difficulty", 1, 5, false);
      if (const auto rev = c.text(qj, p, "reviewed_at", false)) {
        // Only the first ten characters are kept as the date; longer text must also parse whole as
        // an ISO date-time, or it is reported.
        QDate d = QDate::fromString(rev->left(10), Qt::ISODate);
        if (!d.isValid() ||
            (rev->size() > 10 && !QDateTime::fromString(*rev, Qt::ISODate).isValid()))
          c.problem(p + QStringLiteral(".reviewed_at"),
                    QStringLiteral("must be a date (YYYY-MM-DD)"));
        else
          bq.reviewed_at = d;
      }
      // The credit check runs even when the image name fails, so a question with an image needs a
      // credit, and a credit without an image is reported in the branch below. bq.image is set
      // only when the file exists.
      if (const auto img = c.text(qj, p, "image", false)) {
        if (!isSafeFileName(*img))
          c.problem(p + QStringLiteral(".image"),
                    QStringLiteral("must be a plain file name inside images/"));
        else if (!QFileInfo(images.filePath(*img)).isFile())
          c.problem(p + QStringLiteral(".image"),
                    QStringLiteral("images/%1 does not exist").arg(*img));
        else
          bq.image = *img;
        bq.credit = c.text(qj, p, "credit", false);
        if (!bq.credit)
          c.problem(p + QStringLiteral(".credit"),
                    QStringLiteral("a question with an image needs a credit line"));
      } else if (c.text(qj, p, "credit", false)) {
        c.problem(p + QStringLiteral(".credit"), QStringLiteral("a credit line without an image"));
      }
      // Every object question is appended, problems or not, so callers must check problems before
      // using the Bank.
      bank.questions.append(bq);
    }
  }
  return bank;
}

}  // namespace corvane::backend::qbank
