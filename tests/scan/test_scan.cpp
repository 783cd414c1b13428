/*
 * Builds small collections of generated audio files in temporary folders and takes them through a
 * scan from end to end. ScanFolderTree turns a tree into shows, MatchWithCatalog compares these
 * with the listings of a CatalogDocument, and ApplyScan writes the ticked candidates into it.
 * Verification then goes from ListingsWithFolders through VerifyListings to RecordVerified and
 * VerifyReportText. The tests share one tree, made once before the first of them, and only read
 * it; a test that needs another state on disk makes a temporary folder of its own.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FlacFixtures.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "scan/ChecksumVerifier.h"
#include "scan/FlacStream.h"
#include "scan/FolderWork.h"
#include "scan/ListingVerification.h"
#include "scan/ScanToCatalog.h"
#include "scan/ShowFiles.h"
#include "scan/ShowReader.h"

namespace {

const char* const kDead = "gd1977-05-08.sbd.miller.12345.sbeok.flac16";
const char* const kPhish = "ph1995-12-31.aud.flac24";
const char* const kClub = "Artist 1980-01-02 The Club";
const char* const kNested = "misc/nested/gd1972-08-27.sbd.flac";

// A failed check returns from this helper only: the running test is marked as failed, but the
// caller carries on with its next line.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void Flac(const QString& path, unsigned seed, unsigned bits = 16) {
    QDir().mkpath(QFileInfo(path).path());
    TestFlac flac;
    flac.seed = seed;
    flac.bitsPerSample = bits;
    flac.frames = 8000 * 40;  // 40 seconds
    QVERIFY(WriteTestFlac(path, flac));
}

// A collection as traders keep one: a show in disc folders with an info file and its
// fingerprints, a 24-bit show, a free-form name with MP3s, one deeper down, and folders
// without audio.
void MakeCollection(const QString& root) {
    const QString dead = root + "/" + kDead;
    Flac(dead + "/d1/gd77-05-08d1t01.flac", 1);
    Flac(dead + "/d1/gd77-05-08d1t02.flac", 2);
    Flac(dead + "/CD 2/gd77-05-08d2t01.flac", 3);
    Write(dead + "/gd1977-05-08.txt",
          "Grateful Dead\r\nMay 8, 1977\r\nBarton Hall, Cornell University\r\nIthaca, NY\r\n\r\n"
          "Source: SBD > Reel > DAT\r\n\r\nd1t01 - New Minglewood Blues\r\nd1t02 - Loser\r\n"
          "d2t01 - Scarlet Begonias >\r\n");
    // Sorts before the real info file, so a scan that simply took the first text would find no
    // venue and no set list.
    Write(dead + "/gd1977-05-08.ffp.txt", "not an info file");
    QString error;
    // Has to follow the three tracks, since it takes the fingerprints of files already in the
    // folder.
    QVERIFY2(WriteFfpForFolder(dead, nullptr, &error), qPrintable(error));

    const QString phish = root + "/" + kPhish;
    Flac(phish + "/ph95-12-31t01.flac", 4, 24);
    Flac(phish + "/ph95-12-31t02.flac", 5, 24);
    // Bare line feeds, where the other info file has CR LF, and no source line: the "AUD" expected
    // later can only come from the folder name.
    Write(phish + "/info.txt", "Phish\n1995-12-31\nMadison Square Garden\n\n01 Runaway Jim\n");

    // Neither file holds audio and their extensions differ in case. Both still count as tracks,
    // while the length stays unread.
    Write(root + "/" + kClub + "/01 Intro.mp3", "ID3 not really audio");
    Write(root + "/" + kClub + "/02 Song.MP3", "ID3 not really audio");

    Flac(root + "/" + kNested + "/t01.flac", 6);
    QDir().mkpath(root + "/empty");
    Write(root + "/misc/readme.txt", "no audio here");
}

QVector<ScannedShow> Scan(const QString& root) {
    WorkProgress progress;
    return ScanFolderTree(root, progress, 3);
}

QStringList Names(const QVector<ScanCandidate>& candidates, ScanMatch match) {
    QStringList names;
    for (const ScanCandidate& candidate : candidates)
        if (candidate.match == match)
            names << QFileInfo(candidate.show.folder).fileName();
    return names;
}

// The slash before the name makes the whole folder name count and spares callers the root, which
// differs between tests. Without a match the node is empty, which pugixml treats as false.
pugi::xml_node ListingStoredIn(const CatalogDocument& document, const QString& name) {
    for (pugi::xml_node item : document.listings())
        if (AttributeText(item, "Stored").endsWith("/" + name))
            return item;
    return {};
}

}  // namespace

// Shows found in a folder tree, read, added to a catalog without ever duplicating or
// overwriting a listing, and their checksums verified.
class ScanTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;

  private slots:
    void initTestCase() {
        root_ = dir_.filePath("shows");
        MakeCollection(root_);
    }

    void walkFindsEachShowOnce() {
        const QVector<ShowFiles> shows = FindShowFolders(root_);
        QStringList folders;
        for (const ShowFiles& show : shows)
            folders << QDir(root_).relativeFilePath(show.folder);
        // Later tests rely on this order and take shows by index 0, 1 and 3. The folders "d1" and
        // "CD 2" are absent because their files belong to the show above them.
        QCOMPARE(folders, QStringList({kClub, kDead, kNested, kPhish}));
        const ShowFiles& dead = shows[1];
        QCOMPARE(dead.audio, QStringList({"CD 2/gd77-05-08d2t01.flac", "d1/gd77-05-08d1t01.flac",
                                          "d1/gd77-05-08d1t02.flac"}));
        QCOMPARE(dead.checksums, QStringList({QString(kDead) + ".ffp"}));
        // "gd1977-05-08.ffp.txt" goes by its last extension: it is a text, not a checksum file.
        QCOMPARE(dead.texts, QStringList({"gd1977-05-08.ffp.txt", "gd1977-05-08.txt"}));
    }

    // Qt Test runs discFolderNames once for each row. The names that pass have d, cd, disc or disk
    // in either case, then at most one space, underscore or hyphen, then one or two digits.
    void discFolderNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disc");
        for (const char* name : {"d1", "D2", "CD1", "cd 2", "Disc 2", "disc_3", "Disk-4", "d10"})
            QTest::newRow(name) << QString(name) << true;
        // These lack the prefix ("bonus", "1977") or the number ("d", "Disc"), have three digits
        // ("cd123"), start with something else ("gd77d1") or go on after the number ("Disc 2
        // extra").
        for (const char* name : {"bonus", "d", "Disc", "cd123", "1977", "gd77d1", "Disc 2 extra"})
            QTest::newRow(name) << QString(name) << false;
    }
    void discFolderNames() {
        QFETCH(QString, name);
        QTEST(IsDiscFolderName(name), "disc");
    }

    void scannedShowsCarryWhatTheyTell() {
        QVector<ScannedShow> shows = Scan(root_);
        QCOMPARE(shows.size(), 4);
        const ScannedShow& club = shows[0];
        QCOMPARE(club.date.toString(), "1980-01-02");
        QCOMPARE(club.venue, "The Club");
        QCOMPARE(club.format, "MP3");
        QCOMPARE(club.trackCount, 2);
        QCOMPARE(club.length, "");
        QCOMPARE(club.unread, QStringList({"source", "length", "info file"}));

        const ScannedShow& dead = shows[1];
        QCOMPARE(dead.date.toString(), "1977-05-08");
        // Joined from two lines of the info file, the hall and the town.
        QCOMPARE(dead.venue, "Barton Hall, Cornell University, Ithaca, NY");
        QCOMPARE(dead.source, "SBD");
        QCOMPARE(dead.seeder, "miller");
        QCOMPARE(dead.format, "FLAC");
        QCOMPARE(dead.length, "2");  // three files of 40 seconds
        QCOMPARE(dead.trackCount, 3);
        // Track numbers such as "d1t01 - " are cut off, while the closing ">" stays.
        QCOMPARE(dead.setList, "New Minglewood Blues\r\nLoser\r\nScarlet Begonias >");
        QCOMPARE(dead.notes, "etree show 12345\r\nSource: SBD > Reel > DAT");
        QVERIFY(dead.unread.isEmpty());

        const ScannedShow& phish = shows[3];
        QCOMPARE(phish.venue, "Madison Square Garden");
        QCOMPARE(phish.source, "AUD");
        // Two files of 40 seconds make 80, which counts as one minute and is not rounded up to
        // two.
        QCOMPARE(phish.length, "1");
    }

    void addingTwiceAddsNothingTheSecondTime() {
        CatalogDocument document;
        document.createEmptyCatalog();
        QVector<ScanCandidate> candidates = MatchWithCatalog(document, Scan(root_));
        QCOMPARE(Names(candidates, ScanMatch::New).size(), 4);
        const ScanApplied first = ApplyScan(document, candidates, QDate(2026, 12, 1));
        QCOMPARE(first.addedIds, QStringList({"1", "2", "3", "4"}));

        const pugi::xml_node dead = ListingStoredIn(document, kDead);
        QVERIFY(dead);
        QCOMPARE(AttributeText(dead, "Type"), "Concert");
        // Month and day are stored without leading zeros: "1977", "5" and "8" run together.
        QCOMPARE(
            AttributeText(dead, "Year") + AttributeText(dead, "Month") + AttributeText(dead, "Day"),
            "197758");
        QCOMPARE(AttributeText(dead, "Format"), "FLAC");
        QCOMPARE(AttributeText(dead, "DateAdded"), "2026-12-01");
        QCOMPARE(AttributeText(dead, "Length"), "2");
        QCOMPARE(AttributeText(dead, "Seeder"), "miller");
        QCOMPARE(AttributeText(dead, "Stored"), root_ + "/" + kDead);
        QCOMPARE(GetChildText("SetList", dead),
                 "New Minglewood Blues\r\nLoser\r\nScarlet Begonias >");
        // In the XML itself a line break is a backslash followed by n; GetChildText above turns it
        // back into CR LF.
        QCOMPARE(ElementText(dead.child("SetList")),
                 "New Minglewood Blues\\nLoser\\nScarlet Begonias >");
        // What the scan could not read leaves no attribute at all, not an empty one.
        QVERIFY(!ListingStoredIn(document, kClub).attribute("Source"));

        candidates = MatchWithCatalog(document, Scan(root_));
        QCOMPARE(Names(candidates, ScanMatch::AlreadyCatalogued).size(), 4);
        const ScanApplied second = ApplyScan(document, candidates, QDate(2026, 12, 2));
        QVERIFY(second.addedIds.isEmpty() && second.updatedIds.isEmpty());
        QCOMPARE(document.listings().size(), 4);
    }

    // Needs a tree of its own, because renaming the shared one would take it away from the other
    // tests.
    void movedTreeUpdatesOnlyTheStoredPath() {
        QTemporaryDir disk;
        const QString before = disk.filePath("old disk");
        const QString after = disk.filePath("new disk");
        MakeCollection(before);
        CatalogDocument document;
        document.createEmptyCatalog();
        ApplyScan(document, MatchWithCatalog(document, Scan(before)), QDate(2026, 12, 1));
        // What the user typed since stays as typed.
        pugi::xml_node dead = ListingStoredIn(document, kDead);
        // The scan reads a longer venue, with university and town, so an update that rewrote the
        // whole listing would show up below.
        SetAttributeText(dead, "Venue", "Barton Hall");
        SetAttributeText(dead, "Grade", "A+");

        // From here on the old paths lead nowhere. That sets these moves apart from the copy in
        // the next test, and they arrive ticked.
        QVERIFY(QDir().rename(before, after));
        QVector<ScanCandidate> candidates = MatchWithCatalog(document, Scan(after));
        QCOMPARE(Names(candidates, ScanMatch::Moved).size(), 4);
        for (const ScanCandidate& candidate : candidates)
            QVERIFY(candidate.ticked);
        const ScanApplied applied = ApplyScan(document, candidates, QDate(2026, 12, 2));
        QVERIFY(applied.addedIds.isEmpty());
        QCOMPARE(applied.updatedIds.size(), 4);
        QCOMPARE(document.listings().size(), 4);
        dead = ListingStoredIn(document, kDead);
        QCOMPARE(AttributeText(dead, "Stored"), after + "/" + kDead);
        QCOMPARE(AttributeText(dead, "Venue"), "Barton Hall");
        QCOMPARE(AttributeText(dead, "Grade"), "A+");
        QCOMPARE(AttributeText(dead, "DateAdded"), "2026-12-01");
    }

    void aCopyBesideTheOriginalIsNotTakenForAMove() {
        CatalogDocument document;
        QVERIFY(document.loadBytes(
            ("<Catalog><Item ID='7' Stored='" + root_ + "/" + kDead + "'/></Catalog>").toUtf8()));
        QTemporaryDir copy;
        // The listing has just an ID and a path, so the shared folder name is what links it to
        // this copy.
        Flac(copy.filePath(kDead) + "/t01.flac", 9);
        const QVector<ScanCandidate> candidates = MatchWithCatalog(document, Scan(copy.path()));
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates[0].match, ScanMatch::Moved);
        QCOMPARE(candidates[0].listingId, "7");
        // The original is still on disk, so the match is reported but left unticked, and ApplyScan
        // passes over it.
        QVERIFY(!candidates[0].ticked);
        QVERIFY(ApplyScan(document, candidates, QDate(2026, 1, 1)).updatedIds.isEmpty());
    }

    void storedPathsOfOtherSystemsAreRecognised() {
        CatalogDocument document;
        // The same folder in Windows form, with backslashes throughout and one at the end, where
        // the scan gives forward slashes and no closing one.
        QString windows = root_ + "/" + kPhish + "/";
        windows.replace('/', '\\');
        QVERIFY(document.loadBytes(
            ("<Catalog><Item ID='1' Stored='" + windows.toHtmlEscaped() + "'/></Catalog>")
                .toUtf8()));
        const QVector<ScanCandidate> candidates = MatchWithCatalog(document, Scan(root_));
        QCOMPARE(Names(candidates, ScanMatch::AlreadyCatalogued), QStringList({kPhish}));
    }

    void aTypedListingOfTheSameRecordingIsNotDuplicated() {
        CatalogDocument document;
        // Neither listing has a Stored path, so date, venue and source decide. The first lacks the
        // comma before "NY" and names no source, yet still passes as the same recording.
        QVERIFY(document.loadBytes(
            "<Catalog><Item ID='3' Year='1977' Month='5' Day='8' "
            "Venue='Barton Hall, Cornell University, Ithaca NY'/>"
            "<Item ID='4' Year='1995' Month='12' Day='31' Venue='Madison Square Garden' "
            "Source='SBD'/></Catalog>"));
        const QVector<ScanCandidate> candidates = MatchWithCatalog(document, Scan(root_));
        QCOMPARE(Names(candidates, ScanMatch::SameRecording), QStringList({kDead}));
        // The Phish listing is of another source: a recording of its own.
        QCOMPARE(Names(candidates, ScanMatch::New).size(), 3);
        for (const ScanCandidate& candidate : candidates)
            QCOMPARE(candidate.ticked, candidate.match == ScanMatch::New);
        // New IDs go on from the highest in the catalog, 4, and the unticked show uses none up.
        QCOMPARE(ApplyScan(document, candidates, QDate(2026, 1, 1)).addedIds,
                 QStringList({"5", "6", "7"}));
    }

    void cancelledScanReturnsWhatWasRead() {
        WorkProgress progress;
        progress.cancel();
        QVERIFY(ScanFolderTree(root_, progress).isEmpty());
    }

    void listingsAreVerifiedAndPassingOnesRecorded() {
        CatalogDocument document;
        document.createEmptyCatalog();
        ApplyScan(document, MatchWithCatalog(document, Scan(root_)), QDate(2026, 12, 1));
        pugi::xml_node gone = document.catalog().append_child("Item");
        SetAttributeText(gone, "ID", "99");
        SetAttributeText(gone, "Stored", root_ + "/no such folder");

        // Five listings give four targets: the one whose folder does not exist is left out, even
        // when asked for by ID as on the next line but one.
        const QVector<VerifyTarget> targets = ListingsWithFolders(document);
        QCOMPARE(targets.size(), 4);
        QCOMPARE(ListingsWithFolders(document, {"2", "99"}).size(), 1);
        WorkProgress progress;
        const QVector<ListingVerification> results = VerifyListings(targets, {}, progress, 2);
        // Progress counts listings, not files: four steps for eight files.
        QCOMPARE(progress.done(), 4);
        QCOMPARE(results.size(), 4);
        const VerifyCounts counts = CountFiles(results);
        QCOMPARE(counts.ok, 3);         // the fingerprinted show
        QCOMPARE(counts.unchecked, 5);  // the other shows have no checksum file
        QCOMPARE(counts.failed + counts.missing, 0);

        // Only a listing whose files were checked and passed gets the date. A show without a
        // checksum file is no failure, but it is not verified either.
        const QStringList recorded = RecordVerified(document, results, QDate(2026, 12, 3));
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(AttributeText(ListingStoredIn(document, kDead), "Verified"), "2026-12-03");
        QVERIFY(!ListingStoredIn(document, kPhish).attribute("Verified"));

        const QStringList report = VerifyReportText(results).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(report.size(), 9);
        // Eight file lines and the totals make nine. The five unchecked files come first, so the
        // three that passed stand at indexes 5 to 7.
        QVERIFY(report.first().startsWith("no checksum file\t"));
        QVERIFY(report[7].startsWith("OK\t"));
        QCOMPARE(report.last(), "ok: 3, failed: 0, missing: 0, unchecked: 5");
    }
};

// No window is opened here, so an application without a GUI is enough. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(ScanTest)
#include "test_scan.moc"
