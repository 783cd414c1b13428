/*
 * Builds a WordFilter from typed text and checks which display names it accepts. The table test
 * makes a new filter for each row, while the last test keeps one filter and passes it several
 * names in turn, since matching must not depend on earlier calls.
 */
#include <QTest>

#include "search/WordFilter.h"

// The filter box's words against display names: every word, anywhere, without regard to
// letter case or accents.
class WordFilterTest : public QObject {
    Q_OBJECT
  private slots:
    void namesHoldingEveryWordMatch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        const QString show = QStringLiteral("1977-05-08 Barton Hall, Cornell University");
        QTest::newRow("nothing typed") << "" << show << true;
        // Blanks and tabs only separate words, so this text holds no word and rules out no name.
        QTest::newRow("blanks only") << "  \t " << show << true;
        QTest::newRow("one word, other case") << "BARTON" << show << true;
        QTest::newRow("part of a word") << "ornel" << show << true;
        QTest::newRow("words in another order") << "cornell  barton" << show << true;
        // The first word is found and the second is not, which is enough to reject the name.
        QTest::newRow("one word missing") << "barton fillmore" << show << false;
        QTest::newRow("one letter") << "z" << show << false;
        QTest::newRow("digits") << "05-08" << show << true;
        // Accents are dropped on both sides, so it makes no difference which of the two texts
        // carries them.
        QTest::newRow("accent typed, none in the name")
            << "Zürich" << QStringLiteral("1990 Hallenstadion, Zurich") << true;
        QTest::newRow("no accent typed, one in the name")
            << "zurich" << QStringLiteral("1990 Hallenstadion, Z\u00fcrich") << true;
        QTest::newRow("accented capital")
            << QStringLiteral("\u00e9cole") << QStringLiteral("1968 \u00c9cole Normale") << true;
        // Here the accent is a combining character of its own after the plain e, and it must be
        // dropped just like the one built into a single letter.
        QTest::newRow("decomposed accent in the name")
            << "cafe" << QStringLiteral("1971 Cafe\u0301 au Go Go") << true;
        // Unicode does not decompose this letter into an O and a mark, so removing accents leaves
        // it unchanged.
        QTest::newRow("other letters stay apart") << "o" << QStringLiteral("\u00d8resund") << false;
    }
    void namesHoldingEveryWordMatch() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        const WordFilter filter(typed);
        QCOMPARE(filter.matches(name), matches);
        QCOMPARE(filter.isEmpty(), typed.trimmed().isEmpty());
    }

    // The filter is used for name after name: what one name left behind never counts.
    void namesOneAfterAnother() {
        const WordFilter filter(QStringLiteral("hall"));
        QVERIFY(filter.matches(QStringLiteral("1977 Barton Hall, Cornell University")));
        // "ha" is shorter than the word sought. It would match only if text of the longer name
        // before it were still being read.
        QVERIFY(!filter.matches(QStringLiteral("ha")));
        QVERIFY(!filter.matches(QStringLiteral("1990 Z\u00fcrich")));
        QVERIFY(filter.matches(QStringLiteral("Hall")));
    }
};

QTEST_GUILESS_MAIN(WordFilterTest)
#include "test_word_filter.moc"
