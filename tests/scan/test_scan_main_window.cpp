/*
 * Drives the real main window through its menu entries for adding shows from a folder and
 * verifying their checksums. MainWindowFixture supplies the window, a clock and scripted dialogs;
 * answers are queued before an action is triggered, because the dialogs open and close inside
 * trigger(). The tests then read the results from the tree, the panel, the document and the undo
 * stack.
 */
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "FlacFixtures.h"
#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "scan/ChecksumVerifier.h"
#include "scan/frmScanProgress.h"

namespace {

// Handed to driveModal for the preview. The click closes the dialog as a user's would, and the
// result it leaves behind is passed on.
int ClickAdd(QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdAdd"), Qt::LeftButton);
    return dialog.result();
}

}  // namespace

// The menu entries of shows on disk in the main window: where they are, what they change in
// the tree and the panel, and that each is one step of Undo.
class ScanMainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void entriesStandWhereTheUserLooks() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog("<Item ID='1' Year='1990'/>");
        const QList<QAction*> file = Find<QMenu>(w, "mnuFile")->actions();
        const int add = file.indexOf(Find<QAction>(w, "mnuFileAddShowsFromFolder"));
        // Guards the lookup at add - 1 below: indexOf gives -1 for a missing entry, and 0 would
        // leave nothing before it.
        QVERIFY(add > 0);
        QCOMPARE(file[add - 1], Find<QMenu>(w, "mnuFileImport")->menuAction());
        QCOMPARE(file[add]->text(), "Add Shows From &Folder...");
        QVERIFY(file[add]->isEnabled());
        QCOMPARE(Find<QAction>(w, "mnuEditVerifyChecksums")->text(), "&Verify Checksums");
        QCOMPARE(Find<QAction>(w, "mnuViewVerifyAllChecksums")->text(), "Verify &All Checksums...");
        QVERIFY(Find<QMenu>(w, "mnuEdit")
                    ->actions()
                    .contains(Find<QAction>(w, "mnuEditVerifyChecksums")));
        QVERIFY(Find<QMenu>(w, "mnuView")
                    ->actions()
                    .contains(Find<QAction>(w, "mnuViewVerifyAllChecksums")));
    }

    void addedShowsAppearAndVerifiedIsShown() {
        MainWindowFixture f;
        QTemporaryDir shows;
        const QString folder = shows.filePath("gd1977-05-08.sbd.miller.flac16");
        QDir().mkpath(folder);
        for (unsigned t = 1; t <= 2; ++t) {
            TestFlac flac;
            flac.seed = t;
            QVERIFY(WriteTestFlac(folder + QString("/t0%1.flac").arg(t), flac));
        }
        // Written before the scan, so that the verification further down has something to check
        // the two tracks against.
        QVERIFY(WriteFfpForFolder(folder, nullptr, nullptr));
        frmMain& w = f.openCatalog("<Item ID='1' Type='Concert' Year='1990' Venue='Hall'/>");

        f.dialogs.answerOpenFile(shows.path())
            .driveModal("frmScanProgress", WaitForWork)
            .driveModal("frmScanPreview", ClickAdd);
        Find<QAction>(w, "mnuFileAddShowsFromFolder")->trigger();
        QVERIFY2(f.dialogs.failures().isEmpty(), qPrintable(f.dialogs.failures().join('\n')));
        // The catalog began with listing 1, so the new show becomes 2 and its tree node "s2".
        QVERIFY(FindNode(w, "s2"));
        QCOMPARE(AttributeText(w.session().document().findItem("2"), "Stored"),
                 QDir::toNativeSeparators(folder));
        QVERIFY(w.session().isModified());
        QCOMPARE(w.session().history().stack().undoText(), "Add Shows From Folder");

        SelectNode(w, "s2");
        // Having a fingerprint file is not enough: the date stays empty until a verification has
        // passed.
        QCOMPARE(Find<QLabel>(w, "lblVerified")->text(), "");
        // Emitted by hand, as the menu is never opened here, so that whatever updates the entries
        // on opening runs before the state is read.
        Find<QMenu>(w, "mnuEdit")->aboutToShow();
        QVERIFY(Find<QAction>(w, "mnuEditVerifyChecksums")->isEnabled());
        f.dialogs.driveModal("frmScanProgress", WaitForWork)
            .driveModal("frmVerifyResults", [](QDialog&) { return int(QDialog::Accepted); });
        Find<QAction>(w, "mnuEditVerifyChecksums")->trigger();
        QVERIFY2(f.dialogs.failures().isEmpty(), qPrintable(f.dialogs.failures().join('\n')));
        // The expected day comes from the fixture's clock, not from the system.
        QCOMPARE(Find<QLabel>(w, "lblVerified")->text(), f.clock.today().toString(Qt::ISODate));
        QCOMPARE(w.session().history().stack().undoText(), "Verify Checksums");

        // Nothing to verify for the listing without a folder.
        SelectNode(w, "s1");
        // Listing 1 has never been verified, so the date shown for listing 2 must not linger in
        // the panel.
        QCOMPARE(Find<QLabel>(w, "lblVerified")->text(), "");
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuEditVerifyChecksums")->trigger();
        QCOMPARE(f.dialogs.last().text, "The listing's \"Stored in\" names no folder that exists.");
        QCOMPARE(f.dialogs.last().title, "Verify Checksums");
        QVERIFY2(f.dialogs.failures().isEmpty(), qPrintable(f.dialogs.failures().join('\n')));
    }
};

// Creates a full QApplication, which widgets cannot do without.
QTEST_MAIN(ScanMainWindowTest)
#include "test_scan_main_window.moc"
