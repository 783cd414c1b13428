/*
 * Runs the command-line tool as a separate process and checks its exit code, its output lines and
 * its error lines. Each test makes a folder with a formats.ini and the fixture catalog, so that
 * one run cannot affect another. The tests cover the full output, a format the settings do not
 * name, and failures, which end with code 1 for a bad file and 2 for a bad command line.
 */
#include <QTest>

#include "cli/CliProcess.h"

// `tapeshelf-cli stats` run as a process over the fixture catalog, from a copy of the tool in
// a temporary program folder with its own formats.ini.
class StatsCliTest : public QObject {
    Q_OBJECT

    // The tool's folder with the fixture catalog and formats.ini of its own.
    struct Folder : CliFolder {
        // The settings are written before any run, and each test passes its own text, so the
        // classes of the formats can differ from test to test.
        explicit Folder(const QByteArray& formats) {
            write("formats.ini", formats);
            folder.copyFixture("statistics.xml");
        }
    };

    // Odd is given a class in small letters on purpose: the expected output has Lossless at 6,
    // which is FLAC 5 and SHN 1, and Odd as the one unclassified listing. The class names are thus
    // read with their capitals.
    static constexpr const char* kFormats =
        "[Formats]\r\nFLAC=Lossless\r\nSHN=Lossless\r\nMP3=Lossy\r\nCD=Lossy\r\nOdd=lossless\r\n";

  private slots:
    void printsEveryTableOfTheWholeCatalog() {
        Folder folder(kFormats);
        const CliResult result = folder.run({"stats", "statistics.xml"});
        QCOMPARE(result.code, 0);
        QVERIFY(result.err.isEmpty());
        // Each title stands in brackets on its own line, followed by its rows with a tab between
        // the cells. Gaps are not filled here: 1995 has no line between 1994 and 1996.
        const QStringList expected{"[Concerts per year]",
                                   "1994\t3",
                                   "1996\t1",
                                   "1997\t1",
                                   "2001\t1",
                                   "2005\t1",
                                   "Undated\t1",
                                   "[Types]",
                                   "Concert\t8",
                                   "Album\t1",
                                   "Bootleg\t1",
                                   "Interview\t1",
                                   "Outtakes\t1",
                                   "Soundboard\t1",
                                   "Video\t1",
                                   "[Format classes]",
                                   "Lossless\t6",
                                   "Lossy\t3",
                                   "Unclassified\t1",
                                   "No format\t3",
                                   "Wrong date\t1",
                                   "[Formats]",
                                   "FLAC\t5",
                                   "MP3\t2",
                                   "CD\t1",
                                   "Odd\t1",
                                   "SHN\t1",
                                   "[Added per month]",
                                   "2003-04\t2",
                                   "2004-01\t2",
                                   "2004-02\t1",
                                   "2004-12\t1",
                                   "No date added\t7",
                                   "Unreadable date added\t1",
                                   "[Top venues]",
                                   "Fillmore\t3",
                                   "Winterland\t2",
                                   "Budokan\t1",
                                   "fillmore\t1",
                                   "Radio City\t1",
                                   "[Top seeders]",
                                   "jdoe\t3",
                                   "shnfan\t1",
                                   "tapehead\t1",
                                   "[Top sources]",
                                   "SBD\t3",
                                   "AUD\t1",
                                   "[Need lossless per decade]",
                                   "1990s\t2\t4\t50.0%",
                                   "2000s\t1\t1\t100.0%"};
        QCOMPARE(result.out, expected);
    }

    // Nobody is asked about a format formats.ini does not name: it counts as unclassified,
    // and formats.ini stays as it was.
    void anUnknownFormatIsUnclassified() {
        // CD and Odd are both left out. Compared with the full settings, CD moves from Lossy, 3 to
        // 2, to Unclassified, 1 to 2, and the five classes still add up to 14.
        const QByteArray formats = "[Formats]\r\nFLAC=Lossless\r\nSHN=Lossless\r\nMP3=Lossy\r\n";
        Folder folder(formats);
        const CliResult result = folder.run({"stats", "statistics.xml"});
        QCOMPARE(result.code, 0);
        // Starting one past the title takes the five rows of this table alone. Without the title
        // indexOf gives -1, and the comparison fails on the first five lines of the output.
        const qsizetype classes = result.out.indexOf("[Format classes]");
        QCOMPARE(result.out.mid(classes + 1, 5),
                 (QStringList{"Lossless\t6", "Lossy\t2", "Unclassified\t2", "No format\t3",
                              "Wrong date\t1"}));
        QCOMPARE(folder.read("formats.ini"), formats);
    }

    void failuresAreSaidOnOneLine() {
        Folder folder(kFormats);
        // Well-formed XML, but XML names are case-sensitive, so this root is not the Catalog
        // element and the file is refused.
        folder.write("other.xml", "<catalog/>");
        const CliResult missing = folder.run({"stats", "none.xml"});
        QCOMPARE(missing.code, 1);
        QCOMPARE(missing.err, QStringList{"none.xml: no such file"});
        QVERIFY(missing.out.isEmpty());

        const CliResult other = folder.run({"stats", "other.xml"});
        QCOMPARE(other.code, 1);
        // The size is checked first because err[0] needs an entry; value(0) further down gives an
        // empty text on an empty list and simply fails the check.
        QCOMPARE(other.err.size(), 1);
        QVERIFY(other.err[0].startsWith("other.xml: "));

        const CliResult usage = folder.run({"stats"});
        QCOMPARE(usage.code, 2);
        QVERIFY(usage.err.value(0).startsWith("tapeshelf-cli stats: missing CATALOG.xml"));
    }
};

QTEST_GUILESS_MAIN(StatsCliTest)
#include "test_stats_cli.moc"
