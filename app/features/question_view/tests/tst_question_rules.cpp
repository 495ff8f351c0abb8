// What the question view shows: option verdicts and colours, the meta line, and the variants of
// the explanation card.
#include <QTest>
#include <QTimeZone>

#include "features/question_view/question_rules.h"

using namespace question_rules;
Q_DECLARE_METATYPE(question_rules::Verdict)

namespace {

const QColor kMaroon = QColor::fromRgba(0xFF5C011D);
const QColor kLightGold = QColor::fromRgba(0xFFF1D38A);
const QColor kCream = QColor::fromRgba(0xFFFBF6EC);

QColor tint(QRgb rgb, qreal a) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(a);
  return c;
}

AnswerPack packWithAnswer(int answer) {
  AnswerPack p;
  p.answer = answer;
  return p;
}

Question question(qint64 ref, std::optional<QString> subject, QString sub = "sub-1") {
  Question q;
  q.id = "q1";
  q.ref = ref;
  q.subcategory_id = sub;
  q.subject = subject;
  q.options = {"a", "b", "c", "d", "e"};
  return q;
}

}  // namespace

class TstQuestionRules : public QObject {
  Q_OBJECT
 private slots:
  void letters() {
    QCOMPARE(letter(0), QStringLiteral("A"));
    QCOMPARE(letter(4), QStringLiteral("E"));
    QCOMPARE(letter(5), QString());
    QCOMPARE(letter(-1), QString());
  }

  void verdicts_data() {
    QTest::addColumn<bool>("hasPack");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("chosen");           // -1: none
    QTest::addColumn<QList<int>>("verdicts");  // per option: 0 none, 1 right, 2 wrong
    QTest::addRow("no pack, chosen") << false << 0 << 2 << QList<int>{0, 0, 0, 0, 0};
    QTest::addRow("chosen right") << true << 2 << 2 << QList<int>{0, 0, 1, 0, 0};
    QTest::addRow("chosen wrong") << true << 1 << 3 << QList<int>{0, 1, 0, 2, 0};
    QTest::addRow("not answered in review") << true << 1 << -1 << QList<int>{0, 1, 0, 0, 0};
  }
  void verdicts() {
    QFETCH(bool, hasPack);
    QFETCH(int, answer);
    QFETCH(int, chosen);
    QFETCH(QList<int>, verdicts);
    const AnswerPack pack = packWithAnswer(answer);
    const std::optional<int> c = chosen >= 0 ? std::optional<int>(chosen) : std::nullopt;
    for (int i = 0; i < 5; ++i)
      QCOMPARE(int(verdictOf(i, hasPack ? &pack : nullptr, c)), verdicts[i]);
  }

  void colours_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("badge");
    QTest::addColumn<QColor>("badgeText");
    const QColor green = QColor::fromRgba(0xFF2E7D4F);
    const QColor red = QColor::fromRgba(0xFFB3261E);
    QTest::addRow("right, chosen") << true << Verdict::Right << green << 2.0
                                   << tint(0xFF2E7D4F, 0.08) << kMaroon << kLightGold;
    QTest::addRow("right, not chosen")
        << false << Verdict::Right << green << 2.0 << tint(0xFF2E7D4F, 0.08) << kCream << kMaroon;
    QTest::addRow("wrong, chosen")
        << true << Verdict::Wrong << red << 2.0 << tint(0xFFB3261E, 0.07) << kMaroon << kLightGold;
    QTest::addRow("chosen, no verdict") << true << Verdict::None << kMaroon << 2.0
                                        << tint(0xFF5C011D, 0.06) << kMaroon << kLightGold;
    QTest::addRow("plain") << false << Verdict::None << tint(0xFFD4A64A, 0.5) << 1.0
                           << QColor(Qt::white) << kCream << kMaroon;
  }
  void colours() {
    QFETCH(bool, chosen);
    QFETCH(Verdict, verdict);
    QFETCH(QColor, border);
    QFETCH(qreal, width);
    QFETCH(QColor, fill);
    QFETCH(QColor, badge);
    QFETCH(QColor, badgeText);
    const OptionLook look = optionLook(chosen, verdict);
    QCOMPARE(look.border.rgba(), border.rgba());
    QCOMPARE(look.borderWidth, width);
    QCOMPARE(look.fill.rgba(), fill.rgba());
    QCOMPARE(look.badgeFill.rgba(), badge.rgba());
    QCOMPARE(look.badgeText.rgba(), badgeText.rgba());
  }

  void metaLine_data() {
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("subject");  // "-": none
    QTest::addColumn<qint64>("ref");
    QTest::addColumn<QString>("line");
    QTest::addRow("all parts") << "sub-1"
                               << "Brachial plexus" << qint64(42)
                               << "Upper limb \u00B7 Brachial plexus \u00B7 Q42";
    QTest::addRow("core principles hidden")
        << "sub-1"
        << "Core principles" << qint64(7) << "Upper limb \u00B7 Q7";
    QTest::addRow("ref 0") << "sub-1"
                           << "Shoulder" << qint64(0) << "Upper limb \u00B7 Shoulder";
    QTest::addRow("no subject") << "sub-1"
                                << "-" << qint64(3) << "Upper limb \u00B7 Q3";
    QTest::addRow("unknown subtopic") << "sub-9"
                                      << "Shoulder" << qint64(3) << "Shoulder \u00B7 Q3";
    QTest::addRow("nothing left") << "sub-9"
                                  << "Core principles" << qint64(0) << "";
  }
  void metaLine() {
    QFETCH(QString, sub);
    QFETCH(QString, subject);
    QFETCH(qint64, ref);
    QFETCH(QString, line);
    const Question q =
        question(ref, subject == "-" ? std::nullopt : std::optional<QString>(subject), sub);
    const auto names = [](const QString& id) -> std::optional<QString> {
      if (id == "sub-1") return QStringLiteral("Upper limb");
      return std::nullopt;
    };
    QCOMPARE(question_rules::metaLine(q, names), line);
  }

  void pictureMaxHeight_data() {
    QTest::addColumn<double>("view");
    QTest::addColumn<double>("beside");
    QTest::addColumn<double>("cap");
    QTest::addRow("800x600 window, short stem") << 464.0 << 240.0 << 224.0;
    QTest::addRow("tall window: never above 420") << 1200.0 << 240.0 << 420.0;
    QTest::addRow("long stem: never below 160") << 464.0 << 400.0 << 160.0;
    QTest::addRow("more text than screen") << 464.0 << 900.0 << 160.0;
  }
  void pictureMaxHeight() {
    QFETCH(double, view);
    QFETCH(double, beside);
    QFETCH(double, cap);
    QCOMPARE(question_rules::pictureMaxHeight(view, beside), cap);
  }

  void header() { QCOMPARE(question_rules::header(3, 20), QStringLiteral("Question 3 of 20")); }

  void verdictLines_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    QTest::addRow("not answered") << 1 << -1 << "Not answered \u00B7 answer B"
                                  << int(VerdictLine::NotAnswered);
    QTest::addRow("correct") << 3 << 3 << "Correct" << int(VerdictLine::Correct);
    QTest::addRow("incorrect") << 0 << 4 << "Incorrect \u00B7 answer A"
                               << int(VerdictLine::Incorrect);
  }
  void verdictLines() {
    QFETCH(int, answer);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    QFETCH(int, tone);
    const VerdictLine v = verdictLine(packWithAnswer(answer),
                                      chosen >= 0 ? std::optional<int>(chosen) : std::nullopt);
    QCOMPARE(v.text, text);
    QCOMPARE(int(v.tone), tone);
  }

  void notes_data() {
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("letters");
    QTest::addRow("all blank: no heading") << QStringList{"", "  ", "\n\t"} << 5 << QStringList{};
    QTest::addRow("none") << QStringList{} << 5 << QStringList{};
    QTest::addRow("fewer notes than options")
        << QStringList{"n0", "n1", "n2"} << 5 << QStringList{"A", "B", "C"};
    QTest::addRow("blank ones skipped")
        << QStringList{"n0", " ", "n2"} << 5 << QStringList{"A", "C"};
    QTest::addRow("more notes than options")
        << QStringList{"n0", "n1", "n2", "n3"} << 2 << QStringList{"A", "B"};
    QTest::addRow("index 5 never shown")
        << QStringList{"0", "1", "2", "3", "4", "5"} << 6 << QStringList{"A", "B", "C", "D", "E"};
  }
  void notes() {
    QFETCH(QStringList, notes);
    QFETCH(int, options);
    QFETCH(QStringList, letters);
    AnswerPack pack = packWithAnswer(0);
    pack.option_notes = notes;
    QStringList got;
    for (const NoteRow& r : noteRows(pack, options)) got << r.letter;
    QCOMPARE(got, letters);
  }

  void noteKeptAsStoredAndAnswerMarked() {
    AnswerPack pack = packWithAnswer(1);
    pack.option_notes = {"  first  ", "second"};
    const auto rows = noteRows(pack, 5);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].text, QStringLiteral("  first  "));
    QVERIFY(!rows[0].isAnswer);
    QVERIFY(rows[1].isAnswer);
  }

  void references() {
    AnswerPack pack;
    pack.references = {
        Reference{"both", QStringLiteral("https://example.org/guide"), QStringLiteral("123")},
        Reference{"pmid only", std::nullopt, QStringLiteral("4567")},
        Reference{"neither", std::nullopt, std::nullopt},
    };
    const auto lines = referenceLines(pack, QStringLiteral("https://pubmed.example/"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].citation, QStringLiteral("both"));
    QCOMPARE(lines[0].link, QUrl("https://example.org/guide"));
    QCOMPARE(lines[1].link, QUrl("https://pubmed.example/4567/"));
    QVERIFY(lines[2].link.isEmpty());
  }

  void reviewed_data() {
    QTest::addColumn<QDateTime>("when");  // invalid and "absent" both show nothing
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("line");
    QTest::addRow("absent") << QDateTime() << false << "";
    QTest::addRow("invalid") << QDateTime() << true << "";
    QTest::addRow("a date") << QDateTime(QDate(2025, 3, 5), QTime(12, 0)) << true
                            << "Clinically reviewed 5 Mar 2025";
  }
  void reviewed() {
    QFETCH(QDateTime, when);
    QFETCH(bool, present);
    QFETCH(QString, line);
    AnswerPack pack;
    if (present) pack.reviewed_at = when;
    QCOMPARE(reviewedLine(pack), line);
  }

  void reviewedDateIsParsedLeniently() {
    // The record keeps no date for a text that is not one; the line is then left out.
    const AnswerPack bad =
        AnswerPack::fromJson(QJsonObject{{"answer", 0}, {"reviewed_at", "soon"}});
    QCOMPARE(reviewedLine(bad), QString());
    const AnswerPack good =
        AnswerPack::fromJson(QJsonObject{{"answer", 0}, {"reviewed_at", "2024-11-02T10:00:00"}});
    QCOMPARE(reviewedLine(good), QStringLiteral("Clinically reviewed 2 Nov 2024"));
  }
};

QTEST_GUILESS_MAIN(TstQuestionRules)
#include "tst_question_rules.moc"
