/*
 * Runs the real command-line tool as a child process and judges it by its exit code, its two
 * output streams and the files it leaves behind. Each test makes its own CliFolder, writes the
 * input files there, runs one or more commands and reads the results back, partly through the
 * program's own catalog and CSV code. The exit codes form a contract: 0 for done, 1 for work that
 * failed, 2 for a command line that was not understood. Most tests start from the five listings of
 * kCatalog, so the expected counts depend on its contents.
 */
#include <QFile>
#include <QProcess>
#include <QTest>

#include "CliProcess.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "csv/CsvExport.h"

// tapeshelf-cli as its users meet it: a process with arguments, exit codes, messages on
// standard error and summary lines on standard output.
class CliTest : public QObject {
    Q_OBJECT

    static constexpr const char* kCatalog =
        "<?xml version=\"1.0\"?><Catalog>"
        "<Item ID=\"1\" Type=\"Concert\" Year=\"1977\" Month=\"5\" Day=\"8\" Venue=\"Barton Hall\" "
        "Source=\"SBD\" Format=\"FLAC\"/>"
        "<Item ID=\"2\" Type=\"Album\" Year=\"1971\" Venue=\"Paper Lighthouse\" Format=\"MP3\"/>"
        "<Item ID=\"3\" Type=\"Concert\" Year=\"1972\" Venue=\"Wrong Hall\" WrongDate=\"1\" "
        "Format=\"FLAC\"/>"
        "<Item ID=\"4\" Type=\"Concert\" Year=\"1972\" Venue=\"Abbey\"/>"
        "<Item ID=\"5\" Type=\"Concert\" Year=\"1972\" Venue=\"Acme Hall\" Format=\"Reel\"/>"
        "</Catalog>";

  private slots:
    // The files named in these rows are not in the folder. The expected errors are about the
    // arguments, so those have to be judged before a missing file is reported.
    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("first");  // the first line of standard error
        QTest::newRow("nothing") << QStringList{} << 2 << "Usage: tapeshelf-cli COMMAND";
        QTest::newRow("unknown command")
            << QStringList{"frobnicate"} << 2 << "tapeshelf-cli: no command \"frobnicate\"";
        QTest::newRow("missing argument") << QStringList{"export-csv", "a.xml"} << 2
                                          << "tapeshelf-cli export-csv: missing OUT.csv";
        QTest::newRow("argument too many")
            << QStringList{"export-html", "a.xml", "b.html", "c"} << 2
            << "tapeshelf-cli export-html: one argument too many: \"c\"";
        // Both file names are given, so the unknown option is the one thing wrong with this
        // command line.
        QTest::newRow("unknown option") << QStringList{"import-csv", "a.csv", "b.xml", "--fast"}
                                        << 2 << "tapeshelf-cli import-csv: no option \"--fast\"";
        QTest::newRow("option without its value")
            << QStringList{"import-csv", "a.csv", "b.xml", "--delimiter"} << 2
            << "tapeshelf-cli import-csv: --delimiter needs a value";
        QTest::newRow("wrong delimiter")
            << QStringList{"import-csv", "a.csv", "b.xml", "--delimiter", "|"} << 2
            << "tapeshelf-cli import-csv: the delimiter is \",\", \";\" or \"tab\"";
    }
    void usage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, first);
        CliFolder folder;
        const CliResult result = folder.run(arguments);
        QCOMPARE(result.code, code);
        // Checked before first() is called below, which must not be used on an empty list.
        QVERIFY(!result.err.isEmpty());
        // Compared by its beginning, so the tool may say more on the same line.
        QVERIFY2(result.err.first().startsWith(first), qPrintable(result.err.first()));
        QVERIFY(result.out.isEmpty());
    }

    void helpForEachCommand() {
        CliFolder folder;
        const QStringList commands{"export-csv", "import-csv", "export-html", "compare",
                                   "trade-list", "scan",       "verify",      "stats"};
        for (const QString& command : commands) {
            // The arguments a command needs are left out on purpose: --help wins over them and
            // gives exit code 0 with the text on standard output, where a usage error gives 2 and
            // writes to standard error.
            const CliResult result = folder.run({command, "--help"});
            QCOMPARE(result.code, 0);
            // value(0) yields an empty string when there is no output, so the check fails instead
            // of crashing. The blank after the command keeps a longer name from passing.
            QVERIFY(result.out.value(0).startsWith("Usage: tapeshelf-cli " + command + " "));
            QVERIFY(result.err.isEmpty());
        }
        const CliResult overview = folder.run({"--help"});
        QCOMPARE(overview.code, 0);
        // Two blanks before the name pick out the indented command lines; a line starting "Usage:
        // tapeshelf-cli" has one blank there and is not counted. A command added to the tool's
        // list has to be added to commands above too, or the sizes differ.
        QCOMPARE(overview.out.filter("  tapeshelf-cli ").size(), commands.size());
    }

    void exportCsv() {
        CliFolder folder;
        folder.write("cat.xml", kCatalog);
        const CliResult all = folder.run({"export-csv", "cat.xml", "all.csv"});
        QCOMPARE(all.code, 0);
        QCOMPARE(all.out, QStringList{"listings written to all.csv: 5"});
        CatalogDocument document;
        QVERIFY(document.load(folder.path("cat.xml")));
        // The expected bytes come from the exporter itself, run on the same catalog. This shows
        // that the command writes exactly what the exporter gives, while the CSV layout is not
        // pinned here.
        QCOMPARE(folder.read("all.csv"), CsvExportBytes(document.listings()));

        // The listings the window shows, in its order: years, then albums; by name in each.
        folder.write("tapeshelf.ini", "[Settings]\r\nWrongDate=False\r\n");
        // With --shown the settings file counts: WrongDate=False leaves out listing 3, so four of
        // the five remain.
        const CliResult shown = folder.run({"export-csv", "cat.xml", "shown.csv", "--shown"});
        QCOMPARE(shown.code, 0);
        QCOMPARE(shown.out, QStringList{"listings written to shown.csv: 4"});
        QStringList ids;
        // mid(1, 4) steps over the header row and takes the four listings; the text before the
        // first comma is the ID.
        for (const QByteArray& line : folder.read("shown.csv").split('\n').mid(1, 4))
            ids << QString::fromUtf8(line.left(line.indexOf(',')));
        // 1972 comes first, with Abbey (4) before Acme Hall (5), then 1977 (1). The album (2) is
        // last although its year, 1971, is the earliest.
        QCOMPARE(ids, (QStringList{"4", "5", "1", "2"}));
        QCOMPARE(folder.read("tapeshelf.ini"), QByteArray("[Settings]\r\nWrongDate=False\r\n"));
    }

    // A message that ends in a colon and a blank stands for a line whose reason is not spelled out
    // here; errors() then asks that some reason follows.
    void errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");  // the one line on standard error
        QTest::newRow("no catalog")
            << QStringList{"export-csv", "none.xml", "out.csv"} << "none.xml: no such file";
        // Well-formed XML, but its root is spelled catalog in lower case, and the name is
        // case-sensitive.
        QTest::newRow("not a catalog")
            << QStringList{"export-html", "other.xml", "out.html"}
            << "other.xml: This file does not appear to be a valid catalog file. Please try "
               "another file.";
        QTest::newRow("not XML") << QStringList{"export-csv", "broken.xml", "out.csv"}
                                 << "broken.xml: Error loading concert data!";
        QTest::newRow("output not writable")
            << QStringList{"export-csv", "cat.xml", "missing/out.csv"} << "missing/out.csv: ";
        QTest::newRow("binary input") << QStringList{"import-csv", "binary.csv", "cat.xml"}
                                      << "binary.csv: The file is not a CSV file.";
        QTest::newRow("no field named")
            << QStringList{"import-csv", "names.csv", "cat.xml"}
            << "names.csv: no column of its header row names a field of a listing";
        // errors() writes no in.csv, so this row tests an input that cannot be opened.
        QTest::newRow("missing input")
            << QStringList{"import-csv", "in.csv", "cat.xml"} << "in.csv: ";
    }
    void errors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        CliFolder folder;
        folder.write("cat.xml", kCatalog);
        folder.write("other.xml", "<catalog/>");
        folder.write("broken.xml", "<Catalog>");
        // The length is passed because the data holds zero bytes; without it the array would end
        // at the first of them.
        folder.write("binary.csv", QByteArray("\x1f\x8b\x08\0\0\0\0\0", 8));
        folder.write("names.csv", "Rating,Price\n1,2\n");
        const CliResult result = folder.run(arguments);
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err.size(), 1);
        QVERIFY2(result.err[0].startsWith(message), qPrintable(result.err[0]));
        // For "missing/out.csv: " the line must be longer than the expected text, so a bare file
        // name with no reason fails. For the other messages the second half is already true.
        QVERIFY(result.err[0].size() > message.size() || !message.endsWith(": "));
        // Several rows name cat.xml as the catalog to import into; a failed import must leave it
        // byte for byte as it was.
        QCOMPARE(folder.read("cat.xml"), QByteArray(kCatalog));
    }

    void importCsv() {
        CliFolder folder;
        folder.write("cat.xml", kCatalog);
        const QByteArray formats = folder.read("formats.ini");
        // The delimiter is not given on the command line, so the tool has to find the semicolon
        // itself. Of the three rows one is a duplicate, one is new and brings the unknown format
        // DAT, and one has an unreadable date but is still imported: 2 imported, 1 skipped, 1
        // problem, 1 new format.
        folder.write("in.csv",
                     "Date;Venue;Source;Media\n"
                     "08/05/77;barton hall;sbd;FLAC\n"  // 8 May 1977: catalogued already
                     "05/08/77;Barton Hall;AUD;DAT\n"   // 5 August
                     "tomorrow;Winterland;;\n");
        const QStringList arguments{"import-csv", "in.csv", "cat.xml", "--day-first"};

        const CliResult dry = folder.run(arguments + QStringList{"--dry-run"});
        QCOMPARE(dry.code, 0);
        // The last four lines are the summary. A dry run has to count just as the real run below
        // does, while both files stay untouched.
        QCOMPARE(dry.out.mid(dry.out.size() - 4),
                 (QStringList{"imported: 2", "skipped as duplicates: 1", "read with problems: 1",
                              "new formats: 1"}));
        QCOMPARE(folder.read("cat.xml"), QByteArray(kCatalog));
        QCOMPARE(folder.read("formats.ini"), formats);

        const CliResult result = folder.run(arguments);
        QCOMPARE(result.code, 0);
        QVERIFY(result.err.isEmpty());
        // The header is row 1, so "tomorrow" stands in row 4. A date that cannot be read is a
        // remark on standard output and not an error: the exit code stays 0.
        QCOMPARE(result.out, (QStringList{"in.csv, row 4: the date \"tomorrow\" cannot be read",
                                          "new format, added unclassified: DAT", "imported: 2",
                                          "skipped as duplicates: 1", "read with problems: 1",
                                          "new formats: 1"}));
        CatalogDocument document;
        QVERIFY(document.load(folder.path("cat.xml")));
        // Five listings were there and two were added.
        QCOMPARE(document.listings().size(), 7);
        // New listings go to the end, so index 5 is the first one added, and it takes the ID after
        // the highest one, 5.
        const pugi::xml_node added = document.listings()[5];
        QCOMPARE(AttributeText(added, "ID"), QString("6"));
        // 05/08/77 read with the day first is 5 August; month first would give month 5 and day 8.
        QCOMPARE(AttributeText(added, "Month"), QString("8"));
        QCOMPARE(AttributeText(added, "Day"), QString("5"));
        QCOMPARE(AttributeText(added, "Format"), QString("DAT"));
        QVERIFY(!AttributeText(added, "DateAdded").isEmpty());
        // Winterland came without a readable date and is kept without a year.
        QCOMPARE(AttributeText(document.listings()[6], "Year"), QString());
        QVERIFY(folder.read("formats.ini").contains("DAT=Unclassified"));

        // The same file again: every row is catalogued now (a row skipped has no problems).
        const CliResult again = folder.run(arguments);
        QCOMPARE(again.code, 0);
        // The undated Winterland row is a duplicate too, as a missing date matches a missing date.
        // DAT is no longer new because the run before wrote it to formats.ini.
        QCOMPARE(again.out.mid(again.out.size() - 4),
                 (QStringList{"imported: 0", "skipped as duplicates: 3", "read with problems: 0",
                              "new formats: 0"}));
    }

    void importWithDelimiter() {
        CliFolder folder;
        folder.write("cat.xml", "<Catalog/>");
        // The venue holds a comma on purpose: it must survive once tabs are the delimiter.
        folder.write("in.tsv", "Venue\tCity\nHall, A\tParis\n");
        const CliResult chosen =
            folder.run({"import-csv", "in.tsv", "cat.xml", "--delimiter", ","});
        QCOMPARE(chosen.code, 1);  // read with commas the header names no field
        QCOMPARE(folder.read("cat.xml"), QByteArray("<Catalog/>"));
        // Also checks the form with an equals sign, and the word tab standing for the character.
        const CliResult tab = folder.run({"import-csv", "in.tsv", "cat.xml", "--delimiter=tab"});
        QCOMPARE(tab.code, 0);
        CatalogDocument document;
        QVERIFY(document.load(folder.path("cat.xml")));
        // The city is joined to the venue with a comma and a blank. On an empty list value(0)
        // gives a null node, so the comparison fails without a crash.
        QCOMPARE(AttributeText(document.listings().value(0), "Venue"), QString("Hall, A, Paris"));
    }

    void exportHtml() {
        CliFolder folder;
        folder.write("cat.xml", kCatalog);
        const QByteArray formats = folder.read("formats.ini");
        const CliResult result =
            folder.run({"export-html", "cat.xml", "page.html", "--format", "--notes"});
        QCOMPARE(result.code, 0);
        // No format (4) and a wrong date (3) stay out, as on the window's page.
        QCOMPARE(result.out, QStringList{"listings written to page.html: 3"});
        const QByteArray page = folder.read("page.html");
        QVERIFY(page.contains("Barton Hall"));
        // Acme Hall's format, Reel, is not in formats.ini; having some format is enough to get on
        // the page.
        QVERIFY(page.contains("Acme Hall"));
        QVERIFY(!page.contains("Wrong Hall"));
        QVERIFY(!page.contains("Abbey"));
        // The title is the catalog's file name without its extension.
        QVERIFY(page.contains("<title>cat</title>"));
        // Reading never writes formats.ini, not even for a format it has not met.
        QCOMPARE(folder.read("formats.ini"), formats);
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
