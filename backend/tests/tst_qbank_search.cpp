// Word search over the bank on the store's text index: how a query becomes words, stems, word
// order, case and diacritics, ranking by where the words stand, hostile queries, the index after
// a new import, and the shipped bank's topic order.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/db.h"
#include "core/migrations.h"
#include "qbank/search_index.h"
#include "qbank_fixture.h"

using namespace qbank_test;
using nlohmann::json;

namespace {

// The fixture bank with texts to search: a1-3 has a perforated ulcer in its stem, a2-1 speaks
// of perforation only in its explanation, a2-2 names a disease with accents, b1-1 an inguinal
// hernia (and "50%" in an option), b1-2 a superscript and a subscript.
qb::Bank searchBank(const QString& folder) {
  qb::Bank bank = fixtureBank(folder);
  bank.questions[2].stem = QStringLiteral("A man of 60 has a perforated peptic ulcer.");
  bank.questions[4].explanation =
      QStringLiteral("Perforation of a peptic ulcer is excluded by the erect chest film.");
  bank.questions[5].stem = QStringLiteral("A woman has Ménétrier disease of the stomach.");
  bank.questions[6].learning_points = {QStringLiteral("Sigmoid volvulus is decompressed first.")};
  bank.questions[8].stem = QStringLiteral("A man with a BMI of 32 kg/m² has a PaCO₂ of 6.2 kPa.");
  return bank;
}

void store(BankServer& b, const qb::Bank& bank) {
  qb::storeBank(b.srv.server().db(), bank, qb::QbankConfig::from(b.srv.server()).imagesDir, day0());
}

QStringList hits(const User& u, const std::string& query) {
  QStringList out;
  // The reply is kept: a loop over a member of a temporary would outlive it.
  const json reply = u.call({{"action", "search"}, {"query", query}});
  for (const auto& q : reply["questions"])
    out << QString::fromStdString(q["id"].get<std::string>());
  return out;
}

}  // namespace

class TestQbankSearch : public QObject {
  Q_OBJECT

 private slots:
  // ---- from a query to words ------------------------------------------------------------
  void terms_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("terms");
    QTest::addRow("case folded") << "Inguinal HERNIA" << QStringList{"inguinal", "hernia"};
    QTest::addRow("diacritics dropped") << "Ménétrier  CAFÉ" << QStringList{"menetrier", "cafe"};
    QTest::addRow("common words left out")
        << "the rule of nines in a burn" << QStringList{"rule", "nines", "burn"};
    QTest::addRow("operators are words or nothing")
        << "hernia AND NOT mesh OR NEAR(a b)" << QStringList{"hernia", "not", "mesh", "near", "b"};
    QTest::addRow("punctuation separates")
        << "\"hern*\" -mesh ^stem {lead}: (x" << QStringList{"hern", "mesh", "stem", "lead", "x"};
    QTest::addRow("each word once") << "ulcer Ulcer ULCER" << QStringList{"ulcer"};
    QTest::addRow("digits are words") << "50% of 3.5 kg" << QStringList{"50", "3", "5", "kg"};
    QTest::addRow("nothing left") << "*** %%% \"\" the" << QStringList{};
    QTest::addRow("at most twelve")
        << "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14"
        << QStringList{"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10", "w11", "w12"};
  }
  void terms() {
    QFETCH(QString, query);
    QFETCH(QStringList, terms);
    QCOMPARE(qb::searchTerms(query), terms);
  }

  // ---- searching ------------------------------------------------------------------------
  // expected: the hits in rank order.
  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("any case") << "inguinal hernia" << QStringList{"b1-1"};
    QTest::addRow("words in any order") << "HERNIA reducible" << QStringList{"b1-1"};
    QTest::addRow("option text") << "mesh repair" << QStringList{"b1-1"};
    QTest::addRow("every word must match") << "hernia femoral" << QStringList{};
    QTest::addRow("number in an option") << "50%" << QStringList{"b1-1"};
    QTest::addRow("a stem finds other forms") << "perforated" << QStringList{"a1-3", "a2-1"};
    QTest::addRow("plural finds singular") << "ulcers perforations" << QStringList{"a1-3", "a2-1"};
    QTest::addRow("lead-in above explanation")
        << "perforation peptic ulcer" << QStringList{"a1-3", "a2-1"};
    QTest::addRow("diacritics ignored in the text") << "menetrier" << QStringList{"a2-2"};
    QTest::addRow("diacritics ignored in the query") << "MÉNÉTRIER" << QStringList{"a2-2"};
    QTest::addRow("learning points") << "volvulus" << QStringList{"a2-3"};
    // A query is cut into plain words ("m²" is "m2"); the text is cut the same way.
    QTest::addRow("superscript in the text") << "kg/m2" << QStringList{"b1-2"};
    QTest::addRow("superscript in both") << "32 kg/m²" << QStringList{"b1-2"};
    QTest::addRow("subscript in the text") << "paco2" << QStringList{"b1-2"};
    QTest::addRow("answers are not searched for their notes") << "n3 n3" << QStringList{};
    // Hostile queries: answered, and never read as syntax.
    QTest::addRow("unbalanced quote") << "\"hernia" << QStringList{"b1-1"};
    QTest::addRow("star is no wildcard") << "hern*" << QStringList{};
    QTest::addRow("minus is no NOT") << "hernia -mesh" << QStringList{"b1-1"};
    QTest::addRow("OR is no operator") << "hernia OR femoral" << QStringList{};
    QTest::addRow("NEAR is a word") << "NEAR(hernia mesh)" << QStringList{};
    QTest::addRow("unbalanced brackets") << "(hernia))" << QStringList{"b1-1"};
    QTest::addRow("column filter") << "options: mesh" << QStringList{};
    QTest::addRow("caret") << "^hernia" << QStringList{"b1-1"};
    QTest::addRow("sql") << "'; DROP TABLE questions; --" << QStringList{};
    QTest::addRow("only punctuation") << "*** %%%" << QStringList{};
    QTest::addRow("only common words") << "the and of" << QStringList{};
    QTest::addRow("200 characters")
        << QStringLiteral("hernia ") + QString(193, QLatin1Char('x')) << QStringList{};
    QTest::addRow("longer than 200: its beginning")
        << QStringLiteral("reducible hernia ") + QString(300, QLatin1Char(' ')) +
               QStringLiteral("femoral")
        << QStringList{"b1-1"};
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    BankServer b;
    store(b, searchBank(b.bankDir.path()));
    User u = newUser(b.srv, "a@example.com");
    const auto r = u.raw({{"action", "search"}, {"query", query.toStdString()}});
    QCOMPARE(r.status, 200);
    QCOMPARE(hits(u, query.toStdString()), expected);
    const json reply = u.call({{"action", "search"}, {"query", query.toStdString()}});
    for (const auto& q : reply["questions"]) QVERIFY(!q.contains("answer"));
    // Nothing was harmed: the catalogue is all there and search still works.
    QCOMPARE(hits(u, "inguinal"), QStringList{"b1-1"});
  }

  // A store whose index still holds the texts as written (SQLite before the words were made
  // plain) is indexed again when the server starts on it.
  void anIndexOfTextsAsWrittenIsRebuilt() {
    BankServer b;
    store(b, searchBank(b.bankDir.path()));
    User u = newUser(b.srv, "a@example.com");
    corvane::backend::Db& db = b.srv.server().db();
    if (db.isSqlite()) {
      db.exec(
          "UPDATE qb_search_text SET lead = ? WHERE rowid ="
          " (SELECT doc FROM qb_search_docs WHERE question_id = 'b1-2')",
          {QStringLiteral("A man with a BMI of 32 kg/m² has a PaCO₂ of 6.2 kPa.")});
      QCOMPARE(hits(u, "paco2"), QStringList{});
    }
    db.exec("DELETE FROM schema_migrations WHERE version = 190");
    corvane::backend::applyMigrations(db, b.srv.server().registry().migrations());
    QCOMPARE(hits(u, "paco2"), QStringList{"b1-2"});
    QCOMPARE(hits(u, "inguinal hernia"), QStringList{"b1-1"});
  }

  void atMostTwentyBestFirst() {
    BankServer b;
    qb::Bank bank = searchBank(b.bankDir.path());
    for (int i = 0; i < 30; ++i) {
      qb::BankQuestion q = bank.questions[3];
      q.id = QStringLiteral("x-%1").arg(i, 2, 10, QLatin1Char('0'));
      q.ref = 1000 + i;
      q.stem = QStringLiteral("Unrelated stem.");
      q.explanation = QStringLiteral("A perforated viscus, mentioned in passing.");
      bank.questions.append(q);
    }
    store(b, bank);
    User u = newUser(b.srv, "a@example.com");
    const QStringList found = hits(u, "perforated");
    QCOMPARE(found.size(), 20);
    QCOMPARE(found.first(), QStringLiteral("a1-3"));  // the one hit in a stem leads
  }

  void indexFollowsANewImport() {
    BankServer b;
    qb::Bank bank = searchBank(b.bankDir.path());
    store(b, bank);
    User u = newUser(b.srv, "a@example.com");
    QCOMPARE(hits(u, "hernia"), QStringList{"b1-1"});
    // b1-1 loses its hernia, a2-2 leaves the bank, a new question gains one, an explanation
    // changes.
    bank.questions[7].stem = QStringLiteral("A man has a lump in the groin.");
    bank.questions.removeAt(5);
    qb::BankQuestion fresh = bank.questions[0];
    fresh.id = QStringLiteral("n-1");
    fresh.ref = 999;
    fresh.talmere = false;
    fresh.stem = QStringLiteral("A child has an umbilical hernia.");
    bank.questions.append(fresh);
    bank.questions[4].explanation = QStringLiteral("Think of intussusception.");  // a2-1
    store(b, bank);
    QCOMPARE(hits(u, "hernia"), QStringList{"n-1"});
    QCOMPARE(hits(u, "groin lump"), QStringList{"b1-1"});
    QCOMPARE(hits(u, "menetrier"), QStringList{});
    QCOMPARE(hits(u, "intussusception"), QStringList{"a2-1"});
    QCOMPARE(hits(u, "perforation"), QStringList{"a1-3"});
    // The same bank again leaves one entry per question.
    store(b, bank);
    QCOMPARE(hits(u, "hernia"), QStringList{"n-1"});
    QSqlQuery q = b.srv.server().db().exec("SELECT COUNT(*) FROM qb_search_docs");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), int(bank.questions.size()));
  }

  void questionsWrittenDirectlyAreFound() {
    // The core fixture catalogue is written without the bank loader.
    TestServer srv(TestServerOptions{.confirmEmail = false});
    User u = newUser(srv, "a@example.com");
    QCOMPARE(hits(u, "fixture stem 4"), QStringList{"q4"});
    QCOMPARE(hits(u, "stem fixture").size(), 6);
  }

  // ---- the shipped bank ------------------------------------------------------------------
  void shippedBankKeepsTheOrderOfItsFile() {
    BankServer b({}, false);
    qb::importBank(b.srv.server().db(), CORVANE_SAMPLE_BANK_DIR,
                   qb::QbankConfig::from(b.srv.server()).imagesDir, day0());
    QFile file(QStringLiteral(CORVANE_SAMPLE_BANK_DIR "/bank.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray topics = QJsonDocument::fromJson(file.readAll())["categories"].toArray();
    QVERIFY(topics.size() >= 8);
    User u = newUser(b.srv, "a@example.com");
    // As the app asks: highest sort first.
    const auto cats =
        b.srv.call("GET", "/rest/v1/categories?select=id,name,sort&order=sort.desc.nullslast",
                   std::nullopt, u.s.accessToken);
    QCOMPARE(cats.status, 200);
    QCOMPARE(cats.json.size(), std::size_t(topics.size()));
    QCOMPARE(cats.json.front()["name"].get<std::string>(), std::string("Perioperative care"));
    QCOMPARE(cats.json.back()["name"].get<std::string>(),
             std::string("Urology, orthopaedics and paediatrics"));
    for (qsizetype i = 0; i < topics.size(); ++i)
      QCOMPARE(QString::fromStdString(cats.json[i]["id"].get<std::string>()),
               topics[i]["id"].toString());
    // Subtopics too, within each topic.
    const auto subs = b.srv.call(
        "GET",
        "/rest/v1/subcategories?select=id,category_id,name,sort,subjects&order=sort.desc.nullslast",
        std::nullopt, u.s.accessToken);
    QCOMPARE(subs.status, 200);
    for (const QJsonValue t : topics) {
      QStringList inFile, served;
      for (const QJsonValue s : t["subcategories"].toArray()) inFile << s["id"].toString();
      for (const auto& s : subs.json)
        if (s["category_id"].get<std::string>() == t["id"].toString().toStdString())
          served << QString::fromStdString(s["id"].get<std::string>());
      QCOMPARE(served, inFile);
    }
  }
};

QTEST_GUILESS_MAIN(TestQbankSearch)
#include "tst_qbank_search.moc"
