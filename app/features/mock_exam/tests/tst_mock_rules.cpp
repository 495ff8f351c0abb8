// The fixed rules of the mock pages: the clock, the minutes used, navigator cells, the submit
// dialog's lines, the per-topic breakdown, review rows, and the tab's rows and bars.
#include <QTest>

#include "features/mock_exam/mock_rules.h"

using namespace mock_rules;

namespace {

// Builds a question with five options and a fixed prompt; the topic is optional, so a test can
// leave it out and have it found through the subtopic instead.
Question question(const QString& id, const QString& sub, std::optional<QString> cat = {}) {
  Question q;
  q.id = id;
  q.subcategory_id = sub;
  q.category_id = std::move(cat);
  q.question = QStringLiteral("Which is right?");
  q.options = {"A", "B", "C", "D", "E"};
  return q;
}

// Only the answer index is set; reviewRows passes -1 here for its no-pack case but then hands over
// no pointer to the pack at all.
AnswerPack pack(int answer) {
  AnswerPack p;
  p.answer = answer;
  return p;
}

// Every summary shares one name and one fixed time, so the subtitles in recentRows differ only by
// the blank count.
MockSummary summary(int score, int total, int unanswered = 0) {
  MockSummary m;
  m.name = QStringLiteral("Mini paper");
  m.score = score;
  m.total = total;
  m.unanswered = unanswered;
  m.at = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
  return m;
}

}  // namespace

class TstMockRules : public QObject {
  Q_OBJECT

 private slots:
  // Under an hour the text is mm:ss, and from an hour on it is h:mm:ss. Milliseconds are dropped,
  // not rounded: 3 600 999 ms still reads 1:00:00 and 299 999 ms reads 04:59. Urgent starts below
  // five minutes: 300 000 ms is not urgent, while 299 999 ms and zero are.
  void clock_data() {
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("urgent");
    QTest::addRow("an hour") << qint64(3600'000) << "1:00:00" << false;
    QTest::addRow("a second less") << qint64(3599'000) << "59:59" << false;
    QTest::addRow("part of a second over the hour") << qint64(3600'999) << "1:00:00" << false;
    QTest::addRow("five seconds") << qint64(5'000) << "00:05" << true;
    QTest::addRow("nine minutes five") << qint64(545'000) << "09:05" << false;
    QTest::addRow("one and a half hours") << qint64(5400'000) << "1:30:00" << false;
    QTest::addRow("five minutes") << qint64(300'000) << "05:00" << false;
    QTest::addRow("just under five minutes") << qint64(299'999) << "04:59" << true;
    QTest::addRow("nothing") << qint64(0) << "00:00" << true;
  }
  void clock() {
    QFETCH(qint64, leftMs);
    QFETCH(QString, text);
    QFETCH(bool, urgent);
    QCOMPARE(clockText(leftMs), text);
    QCOMPARE(clockUrgent(leftMs), urgent);
  }

  // Used time is the format length minus what is left, in whole seconds. With 10 minutes and 30
  // 999 ms left, 30 s counts as left, so 600 − 30 = 570 s = 9.5 minutes. More time left than the
  // format holds gives 0, not a negative.
  void minutesUsed_data() {
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<double>("used");
    QTest::addRow("time-up") << qint64(60) << qint64(0) << 60.0;
    QTest::addRow("half a minute left") << qint64(10) << qint64(30'999) << 9.5;
    QTest::addRow("untouched") << qint64(10) << qint64(600'000) << 0.0;
    QTest::addRow("more left than the format (clamped)") << qint64(10) << qint64(900'000) << 0.0;
  }
  void minutesUsed() {
    QFETCH(qint64, minutes);
    QFETCH(qint64, leftMs);
    QFETCH(double, used);
    QCOMPARE(mock_rules::minutesUsed(minutes, leftMs), used);
  }

  // Times sent to the service are kept between 0 and 3 600 000 ms: a negative becomes 0 and two
  // hours become one.
  void sentTimesAreClamped() {
    QCOMPARE(sentMs(-5), qint64(0));
    QCOMPARE(sentMs(1234), qint64(1234));
    QCOMPARE(sentMs(7'200'000), qint64(3'600'000));
  }

  void navigatorCells_data() {
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<double>("width");
    // Alpha 128 is a fraction of about 0.502, which is why the fill's alpha is later compared with
    // a tolerance instead of exactly.
    const QColor halfGold = QColor::fromRgba(qRgba(0xD4, 0xA6, 0x4A, 128));
    const QColor white(Qt::white), maroon(0xFF5C011D), rose(0xFFB5636F), gold(0xFFD4A64A);
    // The border width is 2.2 when a cell is flagged or on screen. The on-screen maroon border
    // wins over the flagged rose one. Answering only changes the fill, and a flag adds ⚑ to the
    // number.
    QTest::addRow("plain") << false << false << false << "7" << white << gold << 1.0;
    QTest::addRow("answered") << true << false << false << "7" << halfGold << gold << 1.0;
    QTest::addRow("flagged") << false << true << false << "7\u2691" << white << rose << 2.2;
    QTest::addRow("on screen") << true << false << true << "7" << halfGold << maroon << 2.2;
    QTest::addRow("on screen and flagged")
        << false << true << true << "7\u2691" << white << maroon << 2.2;
  }
  void navigatorCells() {
    QFETCH(bool, answered);
    QFETCH(bool, flagged);
    QFETCH(bool, current);
    QFETCH(QString, label);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    QFETCH(double, width);
    const CellLook look = cellLook(7, answered, flagged, current);
    QCOMPARE(look.label, label);
    // Colour and transparency are checked apart, so a rounding difference in alpha does not fail
    // the row.
    QCOMPARE(look.fill.rgb(), fill.rgb());
    QVERIFY(qAbs(look.fill.alphaF() - fill.alphaF()) < 0.01);
    QCOMPARE(look.border, border);
    QCOMPARE(look.borderWidth, width);
    // The heading takes the counts in the order answered, total, flagged.
    QCOMPARE(navigatorHeading(3, 5, 1), QStringLiteral("Answered 3 of 5 · flagged 1"));
  }

  // A count of zero drops its line completely, so the list length varies from two to five lines.
  void submitDialog_data() {
    QTest::addColumn<int>("unanswered");
    QTest::addColumn<int>("flagged");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("all answered, none flagged")
        << 0 << 0
        << QStringList{"Answered: 5 of 5", "Time left: 04:10",
                       "You cannot change answers after submitting."};
    QTest::addRow("unanswered and flagged")
        << 2 << 1
        << QStringList{"Answered: 3 of 5", "Not answered: 2", "Flagged to come back to: 1",
                       "Time left: 04:10", "You cannot change answers after submitting."};
    QTest::addRow("nothing answered")
        << 5 << 0
        << QStringList{"Answered: 0 of 5", "Not answered: 5", "Time left: 04:10",
                       "You cannot change answers after submitting."};
    QTest::addRow("flagged only") << 0 << 3
                                  << QStringList{"Answered: 5 of 5", "Flagged to come back to: 3",
                                                 "Time left: 04:10",
                                                 "You cannot change answers after submitting."};
  }
  void submitDialog() {
    QFETCH(int, unanswered);
    QFETCH(int, flagged);
    QFETCH(QStringList, lines);
    // The total is fixed at 5 and the time text at 04:10, so only the two counts change between
    // rows.
    const auto got = submitLines(5, unanswered, flagged, QStringLiteral("04:10"));
    QStringList texts;
    for (const auto& l : got) {
      texts << l.text;
      // Only "Not answered" is emphasised; only the closing sentence stands apart.
      QCOMPARE(l.emphasis, l.text.startsWith(QLatin1String("Not answered")));
      QCOMPARE(l.gapBefore, l.text.startsWith(QLatin1String("You cannot")));
    }
    QCOMPARE(texts, lines);
    QCOMPARE(kSubmitTitle, QStringLiteral("Submit your paper?"));
  }

  void topicBreakdownOfAFixturePaper() {
    // Topic A: five questions, three right (0.6: maroon). Topic B (through its subtopic): two
    // of five right (0.4: rose). Two questions with no known topic share one "Other" row; a
    // named topic that is not in the catalogue is a row of its own, also "Other".
    QList<Question> paper;
    // These five questions name their topic directly, so no lookup is needed for them.
    for (int i = 0; i < 5; ++i) paper << question(QStringLiteral("a%1").arg(i), "sa", "cat-a");
    // These five name no topic, so theirs comes from the subtopic through categoryOf.
    for (int i = 0; i < 5; ++i) paper << question(QStringLiteral("b%1").arg(i), "sb");
    paper << question("x1", "unknown-sub") << question("x2", "unknown-sub");
    paper << question("z1", "sz", "cat-gone");
    // Moves b0 from index 5 to index 1, giving a0, b0, a1, a2, …; the expected rows follow the
    // order in which each topic first occurs.
    paper.move(5, 1);  // B first occurs second

    QHash<QString, AnswerPack> results;
    // Every question's pack has answer 1, so choosing option 1 is right and any other choice is
    // wrong.
    for (const Question& q : paper) results.insert(q.id, pack(1));
    results.remove("x2");  // a question the marking does not cover never counts as right
    // Traced through: a0–a2 are right, a3 is wrong and a4 is blank, giving 3 of 5. b0 and b1 are
    // right, b2 and b3 are wrong and b4 is blank, giving 2 of 5. x1 has no choice and x2 no pack,
    // giving 0 of 2. z1 is right, giving 1 of 1.
    QHash<QString, int> answers{{"a0", 1}, {"a1", 1}, {"a2", 1}, {"a3", 0},  // a4 blank
                                {"b0", 1}, {"b1", 1}, {"b2", 2}, {"b3", 3}, {"x2", 1}, {"z1", 1}};
    // Only "sb" resolves, so the two "unknown-sub" questions end up with no topic and share the
    // empty key.
    const auto categoryOf = [](const QString& sub) -> std::optional<QString> {
      if (sub == "sb") return QStringLiteral("cat-b");
      return std::nullopt;
    };
    // "cat-gone" gets no name, so its row is labelled "Other" but keeps its own key, separate from
    // the empty-key row.
    const auto nameOf = [](const QString& id) -> std::optional<QString> {
      if (id == "cat-a") return QStringLiteral("Anatomy");
      if (id == "cat-b") return QStringLiteral("Physiology");
      return std::nullopt;
    };
    const auto rows = topicBreakdown(paper, answers, results, categoryOf, nameOf);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].label, QStringLiteral("Anatomy"));
    QCOMPARE(rows[0].trailing(), QStringLiteral("3 of 5"));
    QCOMPARE(rows[0].colour(), QColor(0xFF5C011D));
    QCOMPARE(rows[1].label, QStringLiteral("Physiology"));
    QCOMPARE(rows[1].trailing(), QStringLiteral("2 of 5"));
    QCOMPARE(rows[1].value(), 0.4);
    QCOMPARE(rows[1].colour(), QColor(0xFFB5636F));
    QCOMPARE(rows[2].key, QString());
    QCOMPARE(rows[2].label, QStringLiteral("Other"));
    QCOMPARE(rows[2].trailing(), QStringLiteral("0 of 2"));
    QCOMPARE(rows[3].key, QStringLiteral("cat-gone"));
    QCOMPARE(rows[3].label, QStringLiteral("Other"));
    QCOMPARE(rows[3].trailing(), QStringLiteral("1 of 1"));
  }

  void reviewRows_data() {
    // Rows use -1 as a sentinel, which reviewRows turns into an empty optional or a null pack
    // pointer.
    QTest::addColumn<int>("chosen");  // -1: not answered
    QTest::addColumn<int>("answer");  // -1: no pack
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("subtitle");
    QTest::addRow("right") << 1 << 1 << int(RowMark::Right) << "You: B · answer B";
    QTest::addRow("wrong") << 0 << 3 << int(RowMark::Wrong) << "You: A · answer D";
    QTest::addRow("blank") << -1 << 1 << int(RowMark::NotAnswered) << "Not answered · answer B";
    // With no pack, a choice counts as Wrong and the answer is shown as an en dash.
    QTest::addRow("not marked") << 2 << -1 << int(RowMark::Wrong) << "You: C · answer \u2013";
  }
  void reviewRows() {
    QFETCH(int, chosen);
    QFETCH(int, answer);
    QFETCH(int, mark);
    QFETCH(QString, subtitle);
    const AnswerPack p = pack(answer);
    const std::optional<int> c = chosen >= 0 ? std::optional(chosen) : std::nullopt;
    const AnswerPack* pp = answer >= 0 ? &p : nullptr;
    QCOMPARE(int(rowMark(c, pp)), mark);
    QCOMPARE(reviewSubtitle(c, pp), subtitle);
    // The index is zero-based: 4 is shown as "5.".
    QCOMPARE(reviewTitle(4, "Which nerve?"), QStringLiteral("5. Which nerve?"));
  }

  void resultTexts() {
    QCOMPARE(scoreText(3, 5), QStringLiteral("3 / 5"));
    QCOMPARE(share(0, 0), 0.0);
    // 44.5 minutes shows as 45, so halves round up, and a zero total gives a share of 0 instead of
    // dividing by zero.
    QCOMPARE(minutesUsedText(44.5, 60), QStringLiteral("45 of 60 minutes used"));
    QCOMPARE(minutesUsedText(60, 60), QStringLiteral("60 of 60 minutes used"));
  }

  void formatTexts() {
    // The fields in order are id, name, description, questions, minutes. An empty description
    // leaves its part out of the subtitle.
    MockFormat f{"mini", "Mini paper", "", 50, 75};
    QCOMPARE(formatSubtitle(f), QStringLiteral("50 questions · 75 minutes"));
    f.description = QStringLiteral("Mixed topics");
    QCOMPARE(formatSubtitle(f), QStringLiteral("50 questions · 75 minutes · Mixed topics"));
    // Seconds per question are minutes × 60 ÷ questions, rounded: 75 × 60 / 50 = 90, 10 × 60 / 3 =
    // 200, 60 / 40 = 1.5 → 2, and zero questions gives 0s.
    QCOMPARE(perQuestionText(75, 50), QStringLiteral("90s"));
    QCOMPARE(perQuestionText(10, 3), QStringLiteral("200s"));
    QCOMPARE(perQuestionText(1, 40), QStringLiteral("2s"));  // 1.5 rounds up
    QCOMPARE(perQuestionText(10, 0), QStringLiteral("0s"));
    QCOMPARE(kRules.size(), 5);
  }

  void recentRows() {
    // 2 / 3 is 66.7%, shown as 67%. A zero total shows 0% instead of failing.
    QCOMPARE(recentTitle(summary(2, 3)), QStringLiteral("2 / 3  ·  67%"));
    QCOMPARE(recentTitle(summary(0, 0)), QStringLiteral("0 / 0  ·  0%"));
    QCOMPARE(recentSubtitle(summary(1, 8, 0)), QStringLiteral("Mini paper · 5 Mar 2026"));
    // The blank count is added only when it is above zero.
    QCOMPARE(recentSubtitle(summary(1, 8, 3)),
             QStringLiteral("Mini paper · 5 Mar 2026 · 3 left blank"));
  }

  void percentages_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    // 100 / 8 = 12.5, which becomes 13.
    QTest::addRow("12.5 rounds away from zero") << 1 << 8 << 13;
    // Exact halves that a floating-point share puts just below the half.
    QTest::addRow("69 of 120") << 69 << 120 << 58;
    QTest::addRow("23 of 40") << 23 << 40 << 58;
    QTest::addRow("29 of 200") << 29 << 200 << 15;
    QTest::addRow("115 of 200") << 115 << 200 << 58;
    QTest::addRow("no questions") << 0 << 0 << 0;
  }
  void percentages() {
    QFETCH(int, score);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(mock_rules::percent(score, total), percent);
    // The row title says the same as the results page and the performance chart.
    QCOMPARE(recentTitle(summary(score, total)),
             QStringLiteral("%1 / %2  ·  %3%").arg(score).arg(total).arg(percent));
  }

  void bars_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("values");
    // Entry i scores i of 20 (the list runs newest first): the bars run from the oldest shown to
    // the newest.
    QTest::addRow("one") << 1 << QList<int>{0};
    // With i of 20 the bar is 5i percent. Entry 0 is the newest, so two entries give 5 then 0.
    QTest::addRow("two") << 2 << QList<int>{5, 0};
    // Of fifteen entries only indices 0–11 are kept (the newest twelve), reversed to 55 … 0;
    // entries 12–14 are dropped.
    QTest::addRow("fifteen: the newest twelve, oldest first")
        << 15 << QList<int>{55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 0};
  }
  void bars() {
    QFETCH(int, entries);
    QFETCH(QList<int>, values);
    QList<MockSummary> mocks;
    for (int i = 0; i < entries; ++i) mocks << summary(i, 20);
    QCOMPARE(barValues(mocks), values);
    // A summary with no questions draws a bar of 0 instead of dividing by zero.
    QCOMPARE(barValues({summary(0, 0)}), QList<int>{0});
  }
};

QTEST_GUILESS_MAIN(TstMockRules)
#include "tst_mock_rules.moc"
