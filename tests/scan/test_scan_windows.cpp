/*
 * Tests the three windows of the scan on their own, then the commands that join them over a
 * catalog. Preview and results are filled directly and read back through their grids, found by
 * object name; the progress window is given small jobs to run. The last test wires
 * ShowScanCommands to a document, a history, a format registry and a fixed clock, and plays a
 * whole session: add, scan again, verify, undo. ScriptedDialogs answers each dialog in the order
 * queued, so the script must be complete before the command is called.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include "FlacFixtures.h"
#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "scan/ChecksumVerifier.h"
#include "scan/FolderWork.h"
#include "scan/ShowScanCommands.h"
#include "scan/frmScanPreview.h"
#include "scan/frmScanProgress.h"
#include "scan/frmVerifyResults.h"
#include "session/CatalogHistory.h"

namespace {

void Flac(const QString& path, unsigned seed) {
    QDir().mkpath(QFileInfo(path).path());
    TestFlac flac;
    flac.seed = seed;
    QVERIFY(WriteTestFlac(path, flac));
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A misspelt name or a wrong type shows up as a warning with the control's name, and the caller
// gets null.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qWarning("no control %s", name);
    return child;
}

// Reads the rows in the order now shown, so after a sort it tells the new order. Each cell of the
// column must hold an item.
QStringList Column(QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Listing ID and old path are filled in for every kind of match, so the kind alone has to decide
// what the preview says about the catalog.
ScanCandidate Candidate(const QString& folder, ScanMatch match, bool ticked) {
    ScanCandidate candidate;
    candidate.show.folder = folder;
    candidate.show.date = {1977, 5, 8};
    candidate.show.venue = QStringLiteral("Barton Hall");
    candidate.show.format = QStringLiteral("FLAC");
    candidate.show.trackCount = 3;
    candidate.show.unread = QStringList{QStringLiteral("source")};
    candidate.match = match;
    candidate.ticked = ticked;
    candidate.listingId = QStringLiteral("9");
    candidate.storedBefore = QStringLiteral("/old/place");
    return candidate;
}

}  // namespace

// The scan's preview, its progress window and the verification's results, and the two
// commands that string them together over a catalog.
class ScanWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    // Four candidates give three rows, since a show already in the catalog has nothing to tick and
    // is merely counted in the summary. From there on rows and candidates differ by one: row 1 is
    // candidate 2, row 2 is candidate 3.
    void previewListsWhatWouldChangeWithTicks() {
        frmScanPreview preview("/shows",
                               {Candidate("/shows/a", ScanMatch::New, true),
                                Candidate("/shows/b", ScanMatch::AlreadyCatalogued, false),
                                Candidate("/shows/c", ScanMatch::Moved, true),
                                Candidate("/shows/d", ScanMatch::SameRecording, false)});
        QTableWidget* grid = Child<QTableWidget>(preview, "grdShows");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(Column(grid, frmScanPreview::colFolder),
                 QStringList({"/shows/a", "/shows/c", "/shows/d"}));
        QCOMPARE(grid->item(0, frmScanPreview::colDate)->text(), "1977-05-08");
        QCOMPARE(grid->item(0, frmScanPreview::colVenue)->text(), "Barton Hall");
        QCOMPARE(grid->item(0, frmScanPreview::colTracks)->text(), "3");
        QCOMPARE(grid->item(0, frmScanPreview::colNotRead)->text(), "source");
        QVERIFY(
            grid->item(1, frmScanPreview::colCatalog)->text().startsWith("moved from /old/place"));
        QVERIFY(grid->item(2, frmScanPreview::colCatalog)->text().contains("listing 9"));
        QCOMPARE(grid->item(2, frmScanPreview::colTick)->checkState(), Qt::Unchecked);
        QVERIFY(Child<QLabel>(preview, "lblSummary")->text().contains("1 already in the catalog"));

        QPushButton* add = Child<QPushButton>(preview, "cmdAdd");
        // With no tick left there is nothing to add, so the button goes grey; a single tick brings
        // it back.
        QTest::mouseClick(Child<QPushButton>(preview, "cmdTickNone"), Qt::LeftButton);
        QVERIFY(!add->isEnabled());
        grid->item(2, frmScanPreview::colTick)->setCheckState(Qt::Checked);
        QVERIFY(add->isEnabled());
        // Returns the full list in its first order, including the show without a row, with the
        // ticks taken from the grid: row 2 was ticked, so entry 3 is.
        const QVector<ScanCandidate> chosen = preview.candidates();
        QCOMPARE(chosen.size(), 4);
        QVERIFY(!chosen[0].ticked && !chosen[2].ticked && chosen[3].ticked);
        QTest::mouseClick(Child<QPushButton>(preview, "cmdTickAll"), Qt::LeftButton);
        QVERIFY(preview.candidates()[0].ticked);
    }

    void progressRunsTheWorkAndCancels() {
        WorkProgress progress;
        // Atomic because the job runs on another thread than the test that reads the count.
        std::atomic_int steps{0};
        frmScanProgress done("Working", progress, [&] {
            progress.setTotal(3);
            for (int i = 0; i < 3; ++i)
                progress.stepDone();
            ++steps;
        });
        done.show();
        // Waits while handling events, which the window needs to take notice of the finished job.
        QVERIFY(QTest::qWaitFor([&] { return done.workFinished(); }));
        QCOMPARE(done.result(), int(QDialog::Accepted));
        QCOMPARE(Child<QProgressBar>(done, "prgProgress")->value(), 3);
        QCOMPARE(steps.load(), 1);

        // Declared before the window that uses it, so it is destroyed after it; the job refers to
        // it until the end.
        WorkProgress endless;
        // Ends only once the progress object is cancelled. If the click on Cancel did not get
        // through to it, the wait below would time out.
        frmScanProgress cancelled("Working", endless, [&] {
            while (!endless.cancelled())
                QThread::msleep(5);
        });
        cancelled.show();
        QTest::qWait(50);
        QVERIFY(!cancelled.workFinished());
        QTest::mouseClick(Child<QPushButton>(cancelled, "cmdCancel"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return cancelled.workFinished(); }));
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QVERIFY(endless.cancelled());
    }

    void resultsPutFailuresFirstSortAndExport() {
        QTemporaryDir dir;
        const QString good = dir.filePath("good"), bad = dir.filePath("bad");
        Flac(good + "/t01.flac", 1);
        Flac(bad + "/t01.flac", 2);
        Flac(bad + "/t02.flac", 3);
        QVERIFY(WriteFfpForFolder(good, nullptr, nullptr));
        // One line for each kind of trouble: 32 times "a" has the form of an MD5 but is not that
        // of t01.flac, gone.flac does not exist, and t02.flac is left out of the list.
        Write(bad + "/bad.md5",
              QByteArray(32, 'a') + " *t01.flac\n" + QByteArray(32, 'b') + " *gone.flac\n");
        // The good show goes in first, so the order expected below has to come from the window.
        QVector<ListingVerification> results{{{"1", "Good show", good}, VerifyFolder(good)},
                                             {{"2", "Bad show", bad}, VerifyFolder(bad)}};
        ScriptedDialogs dialogs;
        frmVerifyResults window(dialogs, results, dir.path());
        window.show();
        QTableWidget* grid = Child<QTableWidget>(window, "grdResults");
        QCOMPARE(Column(grid, frmVerifyResults::colResult),
                 QStringList({"mismatch", "missing", "not listed", "OK"}));
        QCOMPARE(Column(grid, frmVerifyResults::colListing),
                 QStringList({"Bad show", "Bad show", "Bad show", "Good show"}));
        QVERIFY(Child<QLabel>(window, "lblTotals")
                    ->text()
                    .contains("ok: 1, failed: 1, missing: 1, unchecked: 1"));
        // By character codes capitals come before small letters, and "OK" would not end up first
        // here; the column sorts by another order than that.
        grid->sortItems(frmVerifyResults::colResult, Qt::DescendingOrder);
        QCOMPARE(Column(grid, frmVerifyResults::colResult).first(), "OK");
        grid->sortItems(frmVerifyResults::colFile, Qt::AscendingOrder);
        QCOMPARE(Column(grid, frmVerifyResults::colFile).first(), "gone.flac");

        // The good folder has its fingerprints; the bad one can get them.
        QPushButton* writeFfp = Child<QPushButton>(window, "cmdWriteFfp");
        // The row is looked up afresh because the sorting above has moved the listings about.
        grid->selectRow(Column(grid, frmVerifyResults::colListing).indexOf("Good show"));
        QVERIFY(!writeFfp->isEnabled());
        grid->selectRow(Column(grid, frmVerifyResults::colListing).indexOf("Bad show"));
        // This folder has an .md5 file but no .ffp, and it is the fingerprints that count for the
        // button.
        QVERIFY(writeFfp->isEnabled());
        dialogs.answerMessage(MsgAnswer::OK);
        QTest::mouseClick(writeFfp, Qt::LeftButton);
        QCOMPARE(dialogs.last().text, "Wrote " + QDir::toNativeSeparators(bad + "/bad.ffp"));
        QCOMPARE(dialogs.last().title, "Write Fingerprints");
        QCOMPARE(dialogs.last().icon, MsgIcon::Information);
        QVERIFY(QFile::exists(bad + "/bad.ffp"));
        // Now that the file exists, the same selection no longer offers to write it.
        QVERIFY(!writeFfp->isEnabled());

        const QString exported = dir.filePath("results.txt");
        dialogs.answerSaveFile(exported);
        QTest::mouseClick(Child<QPushButton>(window, "cmdExport"), Qt::LeftButton);
        QCOMPARE(dialogs.last().kind, ScriptedDialogs::Kind::SaveFile);
        const QByteArray text = ReadFileBytes(exported);
        // The grid is sorted by file at this point, with the missing gone.flac on top, yet the
        // export still begins with the mismatch: it keeps its own order. The totals are those of
        // the first check, as writing fingerprints verifies nothing.
        QVERIFY(text.startsWith("mismatch\tBad show\t"));
        QVERIFY(text.endsWith("ok: 1, failed: 1, missing: 1, unchecked: 1\r\n"));
        QVERIFY2(dialogs.failures().isEmpty(), qPrintable(dialogs.failures().join('\n')));
    }

    void addingFromAFolderAndVerifyingAreOneStepEach() {
        ProgramFolder program;
        // Knows FLAC alone, so the APE file below makes the command ask whether that format is
        // lossless.
        program.write("formats.ini", "[Formats]\r\nFLAC=Lossless\r\n");
        QTemporaryDir shows;
        const QString dead = shows.filePath("gd1977-05-08.sbd.miller.flac16");
        // Both tracks have the same file name and differ only by disc folder, so the fingerprints
        // must tell them apart by path.
        Flac(dead + "/d1/t01.flac", 1);
        Flac(dead + "/d2/t01.flac", 2);
        QVERIFY(WriteFfpForFolder(dead, nullptr, nullptr));
        Write(shows.filePath("ph1995-12-31.aud") + "/t01.ape", "MAC not really");

        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        formats.LoadFormats(program.path());
        CatalogDocument document;
        QVERIFY(document.loadBytes("<Catalog><Item ID='4' Type='Album'/></Catalog>"));
        CatalogHistory history([&]() -> CatalogDocument& { return document; });
        FixedClock clock(QDate(2026, 12, 18));
        QStringList changed;
        // Holds pointers and references to the locals above, which must therefore outlive the
        // commands made from it.
        ScanCommandsContext context;
        context.dialogs = &dialogs;
        context.document = [&]() -> CatalogDocument& { return document; };
        context.formats = &formats;
        context.clock = &clock;
        context.history = [&] { return &history; };
        // Both callbacks feed the same list, which is cleared before the verification to keep its
        // IDs apart from those added.
        context.added = [&](const QStringList& ids) { changed << ids; };
        context.changed = [&](const QStringList& ids) { changed << ids; };
        context.programFolder = program.path();
        ShowScanCommands commands(context);

        // In the order the command asks: folder, progress, preview, and last the question about
        // the new format.
        dialogs.answerOpenFile(shows.path())
            .driveModal("frmScanProgress", WaitForWork)
            .driveModal("frmScanPreview",
                        [](QDialog& dialog) {
                            QTest::mouseClick(Child<QPushButton>(dialog, "cmdAdd"), Qt::LeftButton);
                            return dialog.result();
                        })
            .answerMessage(MsgAnswer::No);  // APE is new: lossy
        commands.AddShowsFromFolder();
        QVERIFY2(dialogs.failures().isEmpty(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY(dialogs.asked()[0].request.folderOnly);
        QCOMPARE(dialogs.last().text,
                 "Detected a new format type: APE\r\nIs this a lossless format?");
        QCOMPARE(changed, QStringList({"5", "6"}));
        QCOMPARE(document.listings().size(), 3);
        // Two listings were added, yet a single Undo has to take back both.
        QCOMPARE(history.stack().count(), 1);
        QCOMPARE(history.stack().undoText(), "Add Shows From Folder");
        QCOMPARE(AttributeText(document.findItem("5"), "Stored"), QDir::toNativeSeparators(dead));
        // The answer No has reached the registry.
        QCOMPARE(formats.GetLosslessFlag("APE"), 2);

        // A second scan finds everything catalogued and says so.
        dialogs.clear();
        // No preview is queued: with nothing new to show, the command must go straight from the
        // progress window to its message.
        dialogs.answerOpenFile(shows.path())
            .driveModal("frmScanProgress", WaitForWork)
            .answerMessage(MsgAnswer::OK);
        commands.AddShowsFromFolder();
        QCOMPARE(dialogs.last().text, "Every show in " + QDir::toNativeSeparators(shows.path()) +
                                          " is in the catalog already.");
        QCOMPARE(dialogs.last().icon, MsgIcon::Information);
        QCOMPARE(document.listings().size(), 3);

        dialogs.clear();
        changed.clear();
        QStringList shownResults;
        // Yes answers the question with three buttons checked below, which comes before the work
        // starts.
        dialogs.answerMessage(MsgAnswer::Yes)
            .driveModal("frmScanProgress", WaitForWork)
            .driveModal("frmVerifyResults", [&](QDialog& dialog) {
                shownResults =
                    Column(Child<QTableWidget>(dialog, "grdResults"), frmVerifyResults::colResult);
                return int(QDialog::Accepted);
            });
        // No IDs and true stand for the whole catalog. Listing 4 has no folder, so the three rows
        // come from the APE file and the two FLAC tracks.
        commands.VerifyChecksums({}, true);
        QVERIFY2(dialogs.failures().isEmpty(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(dialogs.asked()[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(shownResults, QStringList({"no checksum file", "OK", "OK"}));
        // Only listing 5 passed. Listing 6 has no checksum file, so it gets no date and is not
        // reported as changed.
        QCOMPARE(changed, QStringList({"5"}));
        QCOMPARE(AttributeText(document.findItem("5"), "Verified"), "2026-12-18");
        QCOMPARE(history.stack().count(), 2);
        // Steps come back last first: this one removes the date, the next both added listings,
        // which leaves listing 4 alone.
        history.stack().undo();
        QVERIFY(!document.findItem("5").attribute("Verified"));
        history.stack().undo();
        QCOMPARE(document.listings().size(), 1);

        dialogs.clear();
        dialogs.answerMessage(MsgAnswer::OK);
        // Asks for this one listing, which has no folder, so the message comes at once and no
        // progress window is queued.
        commands.VerifyChecksums({"4"}, false);
        QCOMPARE(dialogs.last().text, "The listing's \"Stored in\" names no folder that exists.");
        QVERIFY2(dialogs.failures().isEmpty(), qPrintable(dialogs.failures().join('\n')));
    }
};

// The windows under test are widgets, so the test needs a full QApplication.
QTEST_MAIN(ScanWindowsTest)
#include "test_scan_windows.moc"
