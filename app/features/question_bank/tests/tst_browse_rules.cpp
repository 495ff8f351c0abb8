// The question bank pages' rules as tables: every practice set these pages and the revision
// pages start (its title and the request the service receives), the topic page's choice and
// labels, custom practice's topic and subtopic choice, the bank's texts and the search rule.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "browse_rules.h"
#include "data/bank.h"
#include "practice_starts.h"

// Needed for addColumn<PracticeStart> and QFETCH in the data-driven test below.
Q_DECLARE_METATYPE(PracticeStart)

namespace {

// Serialises the request to compact JSON text, so a failed comparison prints the whole request.
QString requestOf(const PracticeFilter& f) {
  return QString::fromUtf8(
      QJsonDocument(RemoteBank::practiceRequest(f)).toJson(QJsonDocument::Compact));
}

// The request as the service receives it, from a compact JSON text.
QString request(const char* json) {
  // Parsing and re-serialising the expected literal puts it in the same compact form as requestOf.
  // The two sides can then be compared as text.
  return QString::fromUtf8(QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact));
}

// kTopic is the topic that every topic-page row starts from.
const Category kTopic{QStringLiteral("c1"), QStringLiteral("Anatomy")};

// A fixed map from topic to subtopics: c1 has three, c2 has two and any other topic has none.
// starts::custom uses it to expand chosen topics.
QStringList subsOf(const QString& topic) {
  if (topic == u"c1") return {"s1", "s2", "s3"};
  if (topic == u"c2") return {"s4", "s5"};
  return {};
}

starts::CustomChoice choice(QStringList topics, QStringList subtopics) {
  // Only topics and subtopics are set here. The other fields keep their defaults, which the
  // "nothing chosen" row shows are the filter "all", limit 20, talmere false and no images key.
  starts::CustomChoice c;
  c.topics = std::move(topics);
  c.subtopics = std::move(subtopics);
  return c;
}

}  // namespace

class TestBrowseRules : public QObject {
  Q_OBJECT

 private slots:
  void everySetThesePagesStart_data() {
    QTest::addColumn<PracticeStart>("start");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sent");

    // The limits differ between rows: start revision and weak topics ask for 20, due, flagged and
    // bookmarks ask for 50, and the incorrect pages ask for 30.
    QTest::addRow("revision: start revision")
        << starts::startRevision() << "Revision"
        << request(R"({"action":"practice","talmere":false,"filter":"revision","limit":20})");
    QTest::addRow("revision: due for revision")
        << starts::dueForRevision() << "Due for revision"
        << request(R"({"action":"practice","talmere":false,"filter":"review","limit":50})");
    QTest::addRow("revision: flagged questions")
        << starts::flagged() << "Flagged"
        << request(R"({"action":"practice","talmere":false,"filter":"flagged","limit":50})");
    QTest::addRow("revision: a weak topic")
        << starts::weakSubtopic("s2", "Thorax") << "Thorax"
        << request(
               R"({"action":"practice","subcategories":["s2"],"talmere":false,"filter":"wrong","limit":20})");
    QTest::addRow("incorrect: practise all")
        << starts::allIncorrect() << "Incorrect questions"
        << request(R"({"action":"practice","talmere":false,"filter":"wrong","limit":30})");
    QTest::addRow("incorrect: one topic")
        << starts::incorrectInTopic("c2", "Surgery") << "Surgery"
        << request(
               R"({"action":"practice","categories":["c2"],"talmere":false,"filter":"wrong","limit":30})");
    QTest::addRow("bookmarks")
        << starts::bookmarks() << "Bookmarks"
        << request(R"({"action":"practice","talmere":false,"filter":"bookmarked","limit":50})");
    // With no subtopic chosen and no name given, the title is the topic's name and the whole topic
    // is sent as a category.
    QTest::addRow("topic: start with none chosen")
        << starts::category(kTopic, {}, {}, "unseen") << "Anatomy"
        << request(
               R"({"action":"practice","categories":["c1"],"talmere":false,"filter":"unseen","limit":20})");
    QTest::addRow("topic: one subtopic chosen")
        << starts::category(kTopic, {"s2"}, "Thorax", "all") << "Thorax"
        << request(
               R"({"action":"practice","subcategories":["s2"],"talmere":false,"filter":"all","limit":20})");
    QTest::addRow("topic: several, in the order chosen")
        << starts::category(kTopic, {"s3", "s1"}, {}, "wrong") << "Anatomy"
        << request(
               R"({"action":"practice","subcategories":["s3","s1"],"talmere":false,"filter":"wrong","limit":20})");
    QTest::addRow("topic: a subject chip")
        << starts::subject("s1", "Shoulder", "flagged") << "Shoulder"
        << request(
               R"({"action":"practice","subcategories":["s1"],"subject":"Shoulder","talmere":false,"filter":"flagged","limit":20})");
    QTest::addRow("custom: nothing chosen")
        << starts::custom(choice({}, {}), subsOf) << "Custom practice"
        << request(R"({"action":"practice","talmere":false,"filter":"all","limit":20})");
    QTest::addRow("custom: topics only, in the order chosen")
        << starts::custom(choice({"c2", "c1"}, {}), subsOf) << "Custom practice"
        << request(
               R"({"action":"practice","categories":["c2","c1"],"talmere":false,"filter":"all","limit":20})");
    QTest::addRow("custom: subtopics only")
        << starts::custom(choice({}, {"s5", "s2"}), subsOf) << "Custom practice"
        << request(
               R"({"action":"practice","subcategories":["s5","s2"],"talmere":false,"filter":"all","limit":20})");
    // A chosen topic mixed with subtopics turns everything into subcategories: the chosen s4
    // first, then c1's s1, s2 and s3.
    QTest::addRow("custom: a topic and another topic's subtopic")
        << starts::custom(choice({"c1"}, {"s4"}), subsOf) << "Custom practice"
        << request(
               R"({"action":"practice","subcategories":["s4","s1","s2","s3"],"talmere":false,"filter":"all","limit":20})");
    {
      starts::CustomChoice c = choice({"c2"}, {"s1"});
      c.filter = "unseen";
      c.talmere = true;
      c.images = true;
      c.length = 50;
      // s1 comes first and c2 expands to s4 and s5 after it. Every field set on c is sent:
      // talmere, images true, unseen and 50.
      QTest::addRow("custom: high yield, images only, 50")
          << starts::custom(c, subsOf) << "Custom practice"
          << request(
                 R"({"action":"practice","subcategories":["s1","s4","s5"],"talmere":true,"images":true,"filter":"unseen","limit":50})");
      // Reassigning c brings every field back to its default before the second row is built, so
      // only images, length and filter differ from the "nothing chosen" row.
      c = choice({}, {});
      c.images = false;
      c.length = 10;
      c.filter = "bookmarked";
      QTest::addRow("custom: text only, 10")
          << starts::custom(c, subsOf) << "Custom practice"
          << request(
                 R"({"action":"practice","talmere":false,"images":false,"filter":"bookmarked","limit":10})");
    }
    QTest::addRow("search")
        << starts::search("perforated ulcer") << "\u201Cperforated ulcer\u201D"
        << request(R"({"action":"practice","talmere":false,"filter":"all","limit":20})");
  }
  void everySetThesePagesStart() {
    QFETCH(PracticeStart, start);
    QFETCH(QString, title);
    QFETCH(QString, sent);
    QCOMPARE(start.title, title);
    QCOMPARE(requestOf(start.filter), sent);
  }

  // ---- topic page ------------------------------------------------------------------------
  void topicLabels_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("start");
    QTest::addRow("none") << 0 << "Tap subtopics to choose, or start with all"
                          << "Start \u00B7 all of Anatomy";
    QTest::addRow("one") << 1 << "1 selected"
                         << "Start \u00B7 1 subtopic";
    QTest::addRow("two") << 2 << "2 selected"
                         << "Start \u00B7 2 subtopics";
  }
  void topicLabels() {
    QFETCH(int, chosen);
    QFETCH(QString, status);
    QFETCH(QString, start);
    // The status and the start label depend only on how many subtopics are chosen, and the label
    // names the topic only when none are chosen.
    QCOMPARE(browse::categoryStatus(chosen), status);
    QCOMPARE(browse::categoryStartLabel("Anatomy", chosen), start);
  }

  void topicChoiceKeepsItsOrder_data() {
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QStringList>("chosen");
    QTest::addRow("in the order tapped")
        << QStringList{"s3", "s1", "s2"} << QStringList{"s3", "s1", "s2"};
    QTest::addRow("untick from the middle")
        << QStringList{"s3", "s1", "s2", "s1"} << QStringList{"s3", "s2"};
    QTest::addRow("ticked again goes last")
        << QStringList{"s3", "s1", "s3", "s3"} << QStringList{"s1", "s3"};
  }
  void topicChoiceKeepsItsOrder() {
    QFETCH(QStringList, taps);
    QFETCH(QStringList, chosen);
    QStringList c;
    // toggled returns a new list, removing the id if it is present and appending it otherwise.
    for (const QString& t : taps) c = browse::toggled(c, t);
    QCOMPARE(c, chosen);
  }

  // ---- custom practice -------------------------------------------------------------------
  // taps: "t:<topic>" or "s:<subtopic>"; refused: the taps that changed nothing.
  void customChoice_data() {
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("subtopics");
    QTest::addColumn<QStringList>("refused");
    QTest::addRow("subtopics in order")
        << QStringList{"s:s2", "s:s1"} << QStringList{} << QStringList{"s2", "s1"} << QStringList{};
    QTest::addRow("a chosen topic clears its subtopics")
        << QStringList{"s:s2", "s:s4", "t:c1"} << QStringList{"c1"} << QStringList{"s4"}
        << QStringList{};
    QTest::addRow("unticking it leaves none of them")
        << QStringList{"s:s2", "t:c1", "t:c1"} << QStringList{} << QStringList{} << QStringList{};
    QTest::addRow("subtopics of a chosen topic are locked")
        << QStringList{"t:c1", "s:s2", "s:s4"} << QStringList{"c1"} << QStringList{"s4"}
        << QStringList{"s2"};
    QTest::addRow("unlocked again once the topic is unticked")
        << QStringList{"t:c1", "t:c1", "s:s2"} << QStringList{} << QStringList{"s2"}
        << QStringList{};
  }
  void customChoice() {
    QFETCH(QStringList, taps);
    QFETCH(QStringList, topics);
    QFETCH(QStringList, subtopics);
    QFETCH(QStringList, refused);
    starts::CustomChoice c;
    QStringList wasRefused;
    for (const QString& tap : taps) {
      // Drops the two-character prefix, "t:" or "s:", to leave the id.
      const QString id = tap.mid(2);
      if (tap.startsWith("t:")) {
        browse::toggleTopic(c, id, subsOf(id));
      } else {
        // The owning topic is looked up from subsOf; any id not in c1 is taken as c2's.
        const QString topic = subsOf("c1").contains(id) ? "c1" : "c2";
        // toggleSubtopic returns false when it changes nothing, as for a subtopic locked by its
        // chosen topic.
        if (!browse::toggleSubtopic(c, id, topic)) wasRefused << id;
      }
    }
    QCOMPARE(c.topics, topics);
    QCOMPARE(c.subtopics, subtopics);
    QCOMPARE(wasRefused, refused);
    // A subtopic is ticked through its topic as well.
    for (const QString& s : subsOf("c1"))
      QCOMPARE(browse::subtopicTicked(c, s, "c1"), topics.contains("c1") || subtopics.contains(s));
  }

  void customTexts_data() {
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("subtopics");
    QTest::addColumn<QString>("line");
    QTest::addRow("nothing") << QStringList{} << QStringList{}
                             << "None chosen: questions come from every topic.";
    QTest::addRow("one topic") << QStringList{"c1"} << QStringList{} << "1 chosen";
    // One topic and two subtopics are counted as 3 chosen; subtopics are not counted through their
    // topic.
    QTest::addRow("topics and subtopics")
        << QStringList{"c1"} << QStringList{"s4", "s5"} << "3 chosen";
  }
  void customTexts() {
    QFETCH(QStringList, topics);
    QFETCH(QStringList, subtopics);
    QFETCH(QString, line);
    QCOMPARE(browse::customChosenLine(choice(topics, subtopics)), line);
  }

  void customLengthsAndKinds() {
    QCOMPARE(browse::customLengths(), (QList<int>{10, 20, 30, 50}));
    for (int n : browse::customLengths())
      QCOMPARE(browse::customStartLabel(n), QStringLiteral("Start %1 questions").arg(n));
    // Kind and images map both ways: "both" has no value, "images" is true and "text" is false.
    // kindOf must give back the same kind for each.
    QCOMPARE(browse::imagesFor("both"), std::nullopt);
    QCOMPARE(browse::imagesFor("images"), std::optional<bool>(true));
    QCOMPARE(browse::imagesFor("text"), std::optional<bool>(false));
    for (const QString k : {"both", "images", "text"})
      QCOMPARE(browse::kindOf(browse::imagesFor(k)), k);
  }

  // ---- bank page --------------------------------------------------------------------------
  void bankTexts() {
    QCOMPARE(browse::bankHeader(std::nullopt), "Choose a topic.");
    Analytics a;
    a.available = 12345;
    a.unique_attempted = 1000;
    // Counts are grouped by thousands with commas.
    QCOMPARE(browse::bankHeader(a), "12,345 questions available to you \u00B7 1,000 done");
    QCOMPARE(browse::areaTrailing(std::nullopt), "");
    QCOMPARE(browse::areaFraction(std::nullopt), 0.0);
    AreaStat s;
    s.available = 2000;
    s.attempted = 1500;
    s.accuracy = 0.125;
    // 1,500 of 2,000 gives the fraction 0.75, and an accuracy of 0.125 is shown as 13%.
    QCOMPARE(browse::areaTrailing(s), "1,500 of 2,000 \u00B7 13% right");
    QCOMPARE(browse::areaFraction(s), 0.75);
    s.accuracy.reset();
    // With no accuracy the percentage is replaced by an en dash.
    QCOMPARE(browse::areaTrailing(s), "1,500 of 2,000 \u00B7 \u2013 right");
  }

  // ---- search ----------------------------------------------------------------------------
  void searchQuery_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // "" for none
    QTest::addRow("two letters") << "ab"
                                 << "";
    QTest::addRow("two letters in spaces") << "   ab \t"
                                           << "";
    QTest::addRow("blank") << "      "
                           << "";
    QTest::addRow("three letters") << "abc"
                                   << "abc";
    QTest::addRow("trimmed") << "  burns fluid  "
                             << "burns fluid";
    // Trimmed to "a b", which is three characters counting the inner space, so it is sent.
    QTest::addRow("inner space counts") << " a b "
                                        << "a b";
  }
  void searchQuery() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    // A refused query gives no value, which value_or turns into "" to match the table.
    QCOMPARE(browse::searchQuery(typed).value_or(QString()), sent);
  }
};

// These rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBrowseRules)
#include "tst_browse_rules.moc"
