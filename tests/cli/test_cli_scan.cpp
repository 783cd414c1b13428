/*
 * Starts the command line program as a child process and compares its exit code, its output lines
 * and the files it leaves behind. initTestCase builds one shows tree with two show folders, of
 * which only the first gets a checksum file. The tests that scan successfully each write an empty
 * catalog of their own, so their listing numbers start at 1. The shows tree and formats.ini are
 * shared, so a test that alters a show has to restore it for the others.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include "CliProcess.h"
#include "FlacFixtures.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "scan/ChecksumVerifier.h"

// tapeshelf-cli scan and verify, run as a process over show folders made at run time.
class CliScanTest : public QObject {
    Q_OBJECT

    CliFolder cli_;  // formats.ini knows FLAC and MP3

    CliResult run(const QStringList& arguments) { return cli_.run(arguments); }
    QString file(const QString& name) const { return cli_.path(name); }

    // Creates the parent folders first, so a caller can name show and disc folders that do not
    // exist yet. It returns void because a failing QVERIFY leaves its function with a plain
    // return.
    static void Flac(const QString& path, unsigned seed) {
        QDir().mkpath(QFileInfo(path).path());
        TestFlac flac;
        flac.seed = seed;
        QVERIFY(WriteTestFlac(path, flac));
    }

    QString emptyCatalog(const QString& name) {
        return cli_.write(name, "<?xml version=\"1.0\"?><Catalog/>");
    }

    // Null stands for a failed load, which lets QVERIFY test the result directly. On success it is
    // the caller's own document, which the caller still owns.
    static CatalogDocument* Load(CatalogDocument& document, const QString& path) {
        return document.load(path) ? &document : nullptr;
    }

  private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(cli_.cli));
        const QString shows = file("shows");
        Flac(shows + "/gd1977-05-08.sbd.miller.flac16/d1/t01.flac", 1);
        Flac(shows + "/gd1977-05-08.sbd.miller.flac16/d2/t01.flac", 2);
        // Covers the two files of this show only. The other show stays without checksums, which is
        // where verify's two unchecked files come from.
        QVERIFY(WriteFfpForFolder(shows + "/gd1977-05-08.sbd.miller.flac16", nullptr, nullptr));
        Flac(shows + "/ph1995-12-31.aud.flac16/t01.flac", 3);
        Flac(shows + "/ph1995-12-31.aud.flac16/t02.flac", 4);
    }

    void scanAddsOnceAndDryRunChangesNothing() {
        const QString catalog = emptyCatalog("scan.xml");
        const QString shows = file("shows");
        CliResult result = run({"scan", shows, catalog, "--dry-run"});
        QCOMPARE(result.code, 0);
        QVERIFY(result.out[0].startsWith("would add (new): 1977-05-08 ("));
        // The first two lines are left out here and the rest must match whole, so a dry run over
        // these shows prints exactly six lines.
        QCOMPARE(result.out.mid(2),
                 QStringList({"dry run: " + catalog + " and formats.ini were not changed",
                              "added: 2", "skipped: 0", "new formats: 0"}));
        // Compared byte for byte, so even saving the same empty catalog in another layout would
        // fail.
        QCOMPARE(ReadFileBytes(catalog), QByteArray("<?xml version=\"1.0\"?><Catalog/>"));

        result = run({"scan", shows, catalog});
        QCOMPARE(result.code, 0);
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err.join('\n')));
        // The order matters as well as the text: the gd folder becomes listing 1 and the ph folder
        // listing 2, the numbers verify reports later.
        QCOMPARE(result.out,
                 QStringList({
                     "added 1: 1977-05-08 - (1, SBD) (miller) (" + shows +
                         "/gd1977-05-08.sbd.miller.flac16)",
                     "added 2: 1995-12-31 - (1, AUD) (" + shows + "/ph1995-12-31.aud.flac16)",
                     "added: 2",
                     "skipped: 0",
                     "new formats: 0",
                 }));
        CatalogDocument document;
        QVERIFY(Load(document, catalog));
        QCOMPARE(document.listings().size(), 2);
        QCOMPARE(AttributeText(document.findItem("1"), "Stored"),
                 shows + "/gd1977-05-08.sbd.miller.flac16");
        QCOMPARE(AttributeText(document.findItem("1"), "DateAdded"),
                 QDate::currentDate().toString(Qt::ISODate));

        result = run({"scan", shows, catalog});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QStringList({"added: 0", "skipped: 2", "new formats: 0"}));
    }

    void scanAddsUnknownFormatsUnclassified() {
        const QString other = file("other/Band 2001-02-03 The Club");
        QDir().mkpath(other);
        QFile ogg(other + "/01.ogg");
        QVERIFY(ogg.open(QIODevice::WriteOnly));
        // Starts like an Ogg file but holds no audio, so the scan must list the folder without
        // decoding it.
        ogg.write("OggS not really");
        ogg.close();
        const QString catalog = emptyCatalog("other.xml");
        const CliResult result = run({"scan", file("other"), catalog});
        QCOMPARE(result.code, 0);
        // Date and venue come from the folder name; the word before the date does not appear in
        // the printed listing.
        QCOMPARE(result.out, QStringList({"added 1: 2001-02-03 - The Club (" + other + ")",
                                          "new format, added unclassified: OGG", "added: 1",
                                          "skipped: 0", "new formats: 1"}));
        QVERIFY(ReadFileBytes(file("formats.ini")).contains("OGG=Unclassified"));
    }

    void helpNamesBothCommands() {
        for (const QString command : {"scan", "verify"}) {
            const CliResult result = run({command, "--help"});
            QCOMPARE(result.code, 0);
            // value(0) yields an empty string when nothing was printed, so the check fails instead
            // of indexing past the end.
            QVERIFY(result.out.value(0).startsWith("Usage: tapeshelf-cli " + command + " "));
        }
        const CliResult overview = run({"--help"});
        QCOMPARE(overview.out.filter("  tapeshelf-cli scan ROOT CATALOG.xml [--dry-run]").size(),
                 1);
        QCOMPARE(
            overview.out.filter("  tapeshelf-cli verify CATALOG.xml [--deep] [--record]").size(),
            1);
    }

    void scanRefusesWhatIsNoFolderOrCatalog() {
        // A path that does not exist gives code 1 and one line on the error output; leaving out
        // the catalog argument gives code 2.
        CliResult result = run({"scan", file("nowhere"), emptyCatalog("x.xml")});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QStringList({file("nowhere") + ": no such folder"}));
        result = run({"scan", file("shows"), file("none.xml")});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QStringList({file("none.xml") + ": no such file"}));
        result = run({"scan", file("shows")});
        QCOMPARE(result.code, 2);
    }

    void verifyReportsFailuresAndRecordsPasses() {
        const QString catalog = emptyCatalog("verify.xml");
        QCOMPARE(run({"scan", file("shows"), catalog}).code, 0);
        CliResult result = run({"verify", catalog});
        QCOMPARE(result.code, 0);  // unchecked files are no failure
        QCOMPARE(result.out, QStringList({"ok: 2", "failed: 0", "missing: 0", "unchecked: 2"}));

        // The second show gets a checksum file: one line wrong, one file gone.
        const QString phish = file("shows/ph1995-12-31.aud.flac16");
        QFile md5(phish + "/ph.md5");
        QVERIFY(md5.open(QIODevice::WriteOnly));
        // Both md5sum notations are used, the asterisk and the two spaces. The digest in capitals
        // must be reported in small letters, and t02.flac is not named, so it stays unchecked.
        md5.write(QByteArray(32, 'A') + " *t01.flac\r\n" + QByteArray(32, 'b') + "  t03.flac\r\n");
        md5.close();
        result = run({"verify", catalog, "--deep", "--record"});
        QCOMPARE(result.code, 3);
        // One mismatch, one missing file, the count of recorded listings and four totals make
        // seven lines.
        QCOMPARE(result.out.size(), 7);
        const QString mismatch = "mismatch: " + phish + "/t01.flac (listing 2): ph.md5: expected " +
                                 QString(32, 'a') + ", found ";
        QVERIFY2(result.out[0].startsWith(mismatch), qPrintable(result.out[0]));
        QVERIFY(result.out[0].endsWith("; decoding: OK"));
        QCOMPARE(result.out[1], "missing: " + phish + "/t03.flac (listing 2): ph.md5: missing");
        QCOMPARE(result.out[2], "verified listings recorded: 1");
        QCOMPARE(result.out.mid(3),
                 QStringList({"ok: 2", "failed: 1", "missing: 1", "unchecked: 1"}));
        CatalogDocument document;
        QVERIFY(Load(document, catalog));
        // Only listing 1 passed in full and gets today's date; listing 2 had failures, so it must
        // not carry the attribute at all.
        QCOMPARE(AttributeText(document.findItem("1"), "Verified"),
                 QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(!document.findItem("2").attribute("Verified"));
        // Puts the shared show folder back as initTestCase left it.
        QVERIFY(QFile::remove(phish + "/ph.md5"));
    }
};

QTEST_GUILESS_MAIN(CliScanTest)
#include "test_cli_scan.moc"
