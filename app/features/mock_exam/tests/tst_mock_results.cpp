// The results page and the review of a marked paper: a paper of the fixture catalogue marked by
// the real local backend with known answers, its header, tiles, per-topic breakdown and review
// rows, and the review opening each question with its answer pack. Also the rules page.
#include <QSignalSpy>
#include <QTest>

#include "features/mock_exam/mock_page_controller.h"
#include "features/mock_exam/mock_results_controller.h"
#include "live_backend.h"

namespace {

// Builds server options whose settings tweak configures exactly one mock format (code "all", 6
// questions, 9 minutes). The `format` member and the tab test's expectation of a single format
// both depend on these values matching.
corvane::backend::testing::TestServerOptions withFormats() {
  corvane::backend::testing::TestServerOptions o;
  o.tweak = [](corvane::backend::Settings& s) {
    s.raw["qbank_mock_formats"] =
        R"([{"code": "all", "name": "Whole bank", "description": "Every question", )"
        R"("questions": 6, "minutes": 9}])";
  };
  return o;
}

// Collects the value under `key` from each row map as text, keeping the rows' order. A row without
// that key yields an empty string.
QStringList texts(const QVariantList& rows, const char* key) {
  QStringList out;
  for (const QVariant& r : rows) out << r.toMap().value(key).toString();
  return out;
}

}  // namespace

class TstMockResults : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;
  // Mirrors the format configured in withFormats. The results controller reads the name and minute
  // limit from here, not from the server.
  MockFormat format{"all", "Whole bank", "Every question", 6, 9};
  MockPaper paper;
  MockResult result;
  QHash<QString, int> answers;

 private slots:
  // Runs once before every other slot, and all later tests share the paper, result and answers it
  // produces. The session must be open before startMock, and finishMock needs the paper id that
  // startMock returns.
  void initTestCase() {
    live = std::make_unique<LiveBackend>(QStringLiteral("ann@example.com"), withFormats());
    QCoro::waitFor(live->state->openSession());
    QCOMPARE(live->state->categories().size(), 3);
    paper = QCoro::waitFor(live->bank()->startMock("all"));
    QCOMPARE(paper.questions.size(), 6);
    // Known answers: q1, q2 and q6 right; q3 wrong; q4 and q5 left blank.
    QList<int> sent;
    for (const Question& q : paper.questions) {
      const int right = fixtureAnswer(q.id);
      int chosen = -1;
      // Questions other than q1, q2, q3 and q6 keep chosen at -1. They are sent as blanks and
      // never enter `answers`.
      if (q.id == "q1" || q.id == "q2" || q.id == "q6") chosen = right;
      // Takes the next of five options, wrapping around, so the choice always differs from the
      // right one. For example, right answer 4 gives (4+1)%5 = 0.
      if (q.id == "q3") chosen = (right + 1) % 5;
      // `answers` holds only the answered questions. The review tests rely on its absence to mean
      // blank, while `sent` keeps one entry per question in paper order.
      if (chosen >= 0) answers.insert(q.id, chosen);
      sent << chosen;
    }
    // Marks the paper with one choice per question and a time of 1000 for each question.
    result = QCoro::waitFor(
        live->bank()->finishMock(paper.id, sent, QList<qint64>(paper.questions.size(), 1000)));
  }

  void headerAndTiles() {
    MockResultsController c;
    c.setAppState(live->state.get());
    c.setFormat(QVariant::fromValue(format));
    c.setPaper(QVariant::fromValue(paper));
    c.setAnswers(mock_inputs::answersToVariant(answers));
    c.setResult(QVariant::fromValue(result));
    // 4.5 minutes is shown as "5 of 9 minutes used", so the text rounds rather than truncates.
    c.setMinutesUsed(4.5);
    QCOMPARE(c.formatName(), QStringLiteral("Whole bank"));
    // Three right (q1, q2, q6) out of six gives 3/6 = 50%. q3 counts as the one incorrect answer,
    // and q4 and q5 as the two unanswered.
    QCOMPARE(c.scoreText(), QStringLiteral("3 / 6"));
    QCOMPARE(c.percentText(), QStringLiteral("50%"));
    QCOMPARE(c.minutesText(), QStringLiteral("5 of 9 minutes used"));
    QCOMPARE(c.correct(), 3);
    QCOMPARE(c.incorrect(), 1);
    QCOMPARE(c.unanswered(), 2);
  }

  void perTopicBreakdown() {
    MockResultsController c;
    c.setAppState(live->state.get());
    c.setPaper(QVariant::fromValue(paper));
    c.setAnswers(mock_inputs::answersToVariant(answers));
    c.setResult(QVariant::fromValue(result));
    // q1–q5 are Anatomy (2 of 5 right: rose), q6 Physiology (1 of 1: maroon); in the order the
    // topics first occur in the paper.
    const QVariantList topics = c.topics();
    QCOMPARE(topics.size(), 2);
    QMap<QString, QVariantMap> byLabel;
    for (const QVariant& t : topics) byLabel.insert(t.toMap().value("label").toString(), t.toMap());
    QCOMPARE(byLabel.value("Anatomy").value("trailing").toString(), QStringLiteral("2 of 5"));
    // Anatomy's bar value is the fraction right: 2 of 5 gives 0.4.
    QCOMPARE(byLabel.value("Anatomy").value("value").toDouble(), 0.4);
    QCOMPARE(byLabel.value("Anatomy").value("colour").value<QColor>(), QColor(0xFFB5636F));
    QCOMPARE(byLabel.value("Physiology").value("trailing").toString(), QStringLiteral("1 of 1"));
    QCOMPARE(byLabel.value("Physiology").value("colour").value<QColor>(), QColor(0xFF5C011D));
    // The leading topic depends on which question the paper puts first. Only q6 is Physiology, so
    // any other first question means Anatomy leads.
    const QString first = paper.questions.first().id == "q6" ? "Physiology" : "Anatomy";
    QCOMPARE(topics.first().toMap().value("label").toString(), first);
  }

  void reviewRowsFollowThePaper() {
    MockResultsController c;
    c.setAppState(live->state.get());
    c.setPaper(QVariant::fromValue(paper));
    c.setAnswers(mock_inputs::answersToVariant(answers));
    c.setResult(QVariant::fromValue(result));
    const QVariantList rows = c.reviewRows();
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < rows.size(); ++i) {
      const QVariantMap row = rows[i].toMap();
      const Question& q = paper.questions[i];
      // Converts the correct option index to a letter, for example index 2 gives "C".
      const QString letter = QString(QChar('A' + fixtureAnswer(q.id)));
      QCOMPARE(row.value("title").toString(), QStringLiteral("%1. %2").arg(i + 1).arg(q.question));
      if (!answers.contains(q.id)) {
        QCOMPARE(row.value("mark").toString(), QStringLiteral("blank"));
        QCOMPARE(row.value("subtitle").toString(), "Not answered · answer " + letter);
      } else {
        const bool right = answers.value(q.id) == fixtureAnswer(q.id);
        QCOMPARE(row.value("mark").toString(), right ? QStringLiteral("right") : "wrong");
        QCOMPARE(row.value("subtitle").toString(),
                 "You: " + QString(QChar('A' + answers.value(q.id))) + " · answer " + letter);
      }
    }
  }

  void reviewOpensEachQuestionWithItsPack() {
    MockResultsController results;
    results.setPaper(QVariant::fromValue(paper));
    results.setAnswers(mock_inputs::answersToVariant(answers));
    results.setResult(QVariant::fromValue(result));
    for (int start = 0; start < paper.questions.size(); ++start) {
      // reviewInputs bundles the questions, answers, marking and start index. A fresh review
      // controller is built from that bundle for each starting question.
      const QVariantMap in = results.reviewInputs(start);
      MockReviewController r;
      r.setQuestions(in.value("questions"));
      r.setAnswers(in.value("answers"));
      r.setResults(in.value("results"));
      r.setStart(in.value("start").toInt());
      QCOMPARE(r.index(), start);
      QCOMPARE(r.count(), 6);
      const QString id = paper.questions[start].id;
      QCOMPARE(r.currentId(), id);
      // Unanswered questions are expected to report -1, the same default used for `answers`.
      QCOMPARE(r.currentChosen(), answers.value(id, -1));
      QVERIFY(r.currentPack().isValid());
      QCOMPARE(r.currentPack().value<AnswerPack>().answer, fixtureAnswer(id));
      QCOMPARE(r.canBack(), start > 0);
      // Only the last of the six questions (index 5) offers Close instead of Next.
      QCOMPARE(r.mainText(), start == 5 ? QStringLiteral("Close") : QStringLiteral("Next"));
    }
  }

  void reviewMovesAndCloses() {
    MockReviewController r;
    // No answers are set, so this checks navigation and packs alone.
    r.setQuestions(paper.questionList());
    r.setResults(result.resultMap());
    r.setStart(4);
    QSignalSpy closed(&r, &MockReviewController::closeRequested);
    // Up is not a navigation key here and reports unhandled.
    QVERIFY(!r.handleKey(Qt::Key_Up));
    QVERIFY(r.handleKey(Qt::Key_Right));
    QCOMPARE(r.index(), 5);
    // At the last question Right reports unhandled and emits nothing. Closing happens only through
    // activateMain.
    QVERIFY(!r.handleKey(Qt::Key_Right));  // Right never closes
    QCOMPARE(closed.count(), 0);
    r.activateMain();
    QCOMPARE(closed.count(), 1);
    QVERIFY(r.handleKey(Qt::Key_Left));
    QCOMPARE(r.index(), 4);
    // A question the marking lacks has no pack.
    r.setResults(QVariantMap{});
    QVERIFY(!r.currentPack().isValid());
  }

  void instructions() {
    MockInstructionsController c;
    c.setFormat(QVariant::fromValue(MockFormat{"x", "Full paper", "", 110, 165}));
    QCOMPARE(c.title(), QStringLiteral("Full paper"));
    QCOMPARE(c.questionsText(), QStringLiteral("110"));
    QCOMPARE(c.minutesText(), QStringLiteral("165"));
    // 165 minutes × 60 / 110 questions = 90 seconds per question.
    QCOMPARE(c.perQuestionText(), QStringLiteral("90s"));
    QCOMPARE(c.rules().size(), 5);
    QCOMPARE(c.rules().last(),
             QStringLiteral("Leaving the exam screen ends the paper; it cannot be resumed."));
  }

  void tabShowsFormatsAndRecentResults() {
    // The marking above is among the recent results once the figures are loaded.
    QCoro::waitFor(live->state->refresh());
    MockPageController tab;
    tab.setAppState(live->state.get());
    const QVariantList formats = tab.formats();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats[0].toMap().value("subtitle").toString(),
             QStringLiteral("6 questions · 9 minutes · Every question"));
    QVERIFY(tab.recentVisible());
    QVERIFY(!tab.barsVisible());  // one paper: a row, no bars
    // Title joins the score and percent from the same marking as headerAndTiles, 3/6 and 50%.
    QCOMPARE(texts(tab.recentRows(), "title"), QStringList{"3 / 6  ·  50%"});
    QVERIFY(
        texts(tab.recentRows(), "subtitle").first().startsWith(QStringLiteral("Whole bank · ")));
    QVERIFY(
        texts(tab.recentRows(), "subtitle").first().endsWith(QStringLiteral(" · 2 left blank")));
    QVERIFY(!tab.hasOpenPaper());
  }
};

// Runs the private slots in declaration order after initTestCase. The include of the generated moc
// file is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstMockResults)
#include "tst_mock_results.moc"
