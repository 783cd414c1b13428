/*
 * Tests the two commands that pick listings out of a catalog by comparison or by filter, and how
 * the tool treats a recovery file lying beside its data. Every test writes kMine as mine.xml into
 * a new CliFolder and runs the tool there. The four listings of kMine are chosen so that each
 * stands for a case: one shared with the other side, one lossy, one album and one with a wrong
 * date. Changing one of them changes the counts in several tests.
 */
#include <QTest>

#include <QDir>
#include <QFileInfo>

#include "CliProcess.h"
#include "session/BackupStore.h"
#include "session/RecoveryFile.h"

// tapeshelf-cli compare and trade-list, run as a process.
class CliCompareTest : public QObject {
    Q_OBJECT

    static constexpr const char* kMine =
        "<Catalog>"
        "<Item ID='1' Year='1977' Month='5' Day='8' Venue='Barton Hall' Format='FLAC'/>"
        "<Item ID='2' Year='1978' Venue='Only Mine' Format='MP3'/>"
        "<Item ID='3' Type='Album' Year='1970' Venue='Studio' Format='FLAC' Source='LP'/>"
        "<Item ID='4' Year='1972' Venue='Wrong' Format='FLAC' WrongDate='1'/>"
        "</Catalog>";
    // Listing 7 is written differently from listing 1 (05, 08, small letters, a full stop) and
    // must still match it. Its format, Reel, is not in formats.ini, which gives the check that the
    // file stays unchanged something to catch.
    static constexpr const char* kOther =
        "<Catalog>"
        "<Item ID='7' Year='1977' Month='05' Day='08' Venue='barton hall.' Format='Reel'/>"
        "<Item ID='8' Year='1990' Venue='Theirs'/>"
        "</Catalog>";

  private slots:
    // Each kind of other side; its file and formats.ini stay as they were.
    void compare_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("out");
        // One of my four listings is matched, which leaves three. The one with the wrong date is
        // among them: compare does not leave it out.
        QTest::newRow("catalog") << "other.xml" << QByteArray(kOther)
                                 << QStringList{"only in mine.xml: 3", "only in other.xml: 1",
                                                "in both: 1"};
        QTest::newRow("csv") << "other.csv"
                             << QByteArray("Date,Venue\r\n1977-05-08,Barton Hall\r\n1990,X\r\n")
                             << QStringList{"only in mine.xml: 3", "only in other.csv: 1",
                                            "in both: 1"};
        // The heading line holds no date and is counted as skipped. The catalog and CSV rows
        // expect no such line in the output.
        QTest::newRow("text list")
            << "list.txt" << QByteArray("My list\r\n1977-05-08 Barton Hall - SBD\r\n")
            << QStringList{"lines skipped: 1", "only in mine.xml: 3", "only in list.txt: 0",
                           "in both: 1"};
    }
    void compare() {
        QFETCH(QString, other);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, out);
        CliFolder folder;
        folder.write("mine.xml", kMine);
        folder.write(other, content);
        const QByteArray formats = folder.read("formats.ini");
        const CliResult result = folder.run({"compare", "mine.xml", other});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, out);
        QVERIFY(result.err.isEmpty());
        QCOMPARE(folder.read(other), content);
        QCOMPARE(folder.read("formats.ini"), formats);
    }

    void compareLists() {
        CliFolder folder;
        folder.write("mine.xml", kMine);
        folder.write("other.xml", kOther);
        CliResult result = folder.run({"compare", "mine.xml", "other.xml", "--list", "other"});
        QCOMPARE(result.code, 0);
        // One listing, then the three lines of counts.
        QCOMPARE(result.out.size(), 4);
        QVERIFY(result.out[0].contains("Theirs"));
        result = folder.run({"compare", "mine.xml", "other.xml", "--list", "both"});
        // The capitals show that a shared listing is printed as my catalog has it; the other side
        // writes "barton hall.".
        QVERIFY(result.out[0].contains("Barton Hall"));
        // An unknown list name is a usage error, 2, while the missing file below is failed work,
        // 1.
        result = folder.run({"compare", "mine.xml", "other.xml", "--list", "nobody"});
        QCOMPARE(result.code, 2);
        result = folder.run({"compare", "mine.xml", "missing.xml"});
        QCOMPARE(result.code, 1);
        QVERIFY(result.err.value(0).startsWith("missing.xml: "));
    }

    // The command line works without a person: a recovery file the window left is neither
    // taken, nor put aside as a No would put it; it waits for the window.
    void recoveryFileLeftForTheWindow() {
        CliFolder folder;
        const QString catalog = folder.write("mine.xml", kMine);
        // The program's own function works out the place, from the absolute path of the catalog,
        // so the file lies where the window would leave it.
        const QString recovery =
            RecoveryPath(BackupStore(folder.folder.path()), QFileInfo(catalog).absoluteFilePath());
        // Opening a QFile for writing does not create missing folders.
        QDir().mkpath(QFileInfo(recovery).path());
        QFile file(recovery);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Catalog><Item ID='9' Venue='Recovered'/></Catalog>");
        // Closing flushes the buffer; the tool is another process and sees only what has reached
        // the file.
        file.close();
        const CliResult result = folder.run({"export-csv", "mine.xml", "out.csv"});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QStringList{"listings written to out.csv: 4"});
        QVERIFY(!folder.read("out.csv").contains("Recovered"));
        // Same path and same bytes: the file was neither renamed, emptied nor removed.
        QCOMPARE(ReadFileBytes(recovery),
                 QByteArray("<Catalog><Item ID='9' Venue='Recovered'/></Catalog>"));
    }

    void tradeList() {
        CliFolder folder;
        folder.write("mine.xml", kMine);
        folder.write("tapeshelf.ini", "[TradeList]\r\nHeading=Anna, trades by mail\r\n");
        CliResult result = folder.run({"trade-list", "mine.xml", "offer.txt"});
        QCOMPARE(result.code, 0);
        // Without options the list takes listings 1 and 3: listing 2 is MP3, which formats.ini
        // calls lossy, and listing 4 has a wrong date.
        QCOMPARE(result.out, QStringList{"listings written to offer.txt: 2"});
        // Albums come before concerts, and concerts stand under their year. A field that is
        // missing leaves no empty place: Studio shows its source LP, Barton Hall goes straight to
        // the format.
        QCOMPARE(QString::fromUtf8(folder.read("offer.txt")),
                 QStringLiteral("Anna, trades by mail\r\n\r\nAlbums\r\n  1970 - Studio - LP - "
                                "FLAC\r\n\r\nConcerts 1977\r\n  1977-05-08 - Barton Hall - "
                                "FLAC\r\n\r\n"));
        // need-lossless turns the choice round and takes the lossy listing 2; --types then keeps
        // to concerts. The page is HTML though no option asks for it, the output name ending in
        // .html.
        result = folder.run({"trade-list", "mine.xml", "need.html", "--filter", "need-lossless",
                             "--types", "Concert"});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QStringList{"listings written to need.html: 1"});
        QVERIFY(folder.read("need.html").contains("<li>1978-?\?-?\? - Only Mine - MP3</li>"));
        // A filter name the tool does not know is a usage error, like an unknown list name in
        // compare.
        result = folder.run({"trade-list", "mine.xml", "x.txt", "--filter", "best"});
        QCOMPARE(result.code, 2);
    }
};

QTEST_GUILESS_MAIN(CliCompareTest)
#include "test_cli_compare.moc"
