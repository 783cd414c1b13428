/*
 * Compares the open catalog with a second file, and exports a trade list, through the main
 * window's own menu actions. The modal dialogs run inside `trigger()`, so a test first queues its
 * answers and dialog drivers in the order the dialogs will come, then triggers the action, and
 * then checks what was asked and what changed. Drivers that look at a dialog carry their findings
 * out in local variables for the test body to compare. Files on disk are compared byte by byte
 * where the comparison must leave them alone.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "catalog/CatalogDocument.h"
#include "compare/frmCompare.h"
#include "compare/frmTradeList.h"
#include "scan/frmScanProgress.h"

// File > Compare... and File > Export As > Trade List... from the main window.
class CompareWindowTest : public QObject {
    Q_OBJECT

    // The listings of the catalog the window opens.
    static constexpr const char* kMine =
        "<Item ID='1' Year='1977' Month='5' Day='8' Venue='Barton Hall' Format='MP3'/>"
        "<Item ID='2' Year='1978' Venue='Only Mine' Format='FLAC'/>";
    // Written to disk as it stands, so it has its own root element. Listing 7 pairs with listing 1
    // of kMine by date and venue although the ID and the format differ (FLAC against MP3), which
    // leaves one listing in each of the three tabs. Reel is missing from the formats.ini the tests
    // write, so adding listing 8 raises the question about a new format.
    static constexpr const char* kOther =
        "<Catalog>"
        "<Item ID='7' Year='1977' Month='5' Day='8' Venue='Barton Hall' Format='FLAC'/>"
        "<Item ID='8' Year='1990' Venue='Theirs' Format='Reel'/>"
        "</Catalog>";

  private slots:
    // The chosen listings of the other side become new listings, in one step that Undo
    // takes back; the other side's file and formats.ini are as they were.
    void addFromOtherAndUndo() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kMine, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        const QString other = f.folder.write("Other.xml", kOther);
        const QByteArray formats = ReadFileBytes(f.folder.file("formats.ini"));
        f.dialogs.answerOpenFile(other);
        QStringList tabs;
        bool untouched = false;
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        // The driver returns int, and QCOMPARE leaves its function without a value on failure, so
        // nothing is asserted in here: `tabs` and `untouched` are checked after the trigger.
        f.dialogs.driveModal("frmCompare", [&](QDialog& dialog) {
            auto* tabWidget = dialog.findChild<QTabWidget*>("tabs");
            for (int i = 0; i < tabWidget->count(); ++i)
                tabs << tabWidget->tabText(i);
            // Reading the other side asked nothing and wrote nothing.
            untouched = f.dialogs.count(ScriptedQuestions::Kind::Message) == 0 &&
                        ReadFileBytes(other) == kOther &&
                        ReadFileBytes(f.folder.file("formats.ini")) == formats;
            // Tab 1 is "Only in Other", and its single row is listing 8.
            tabWidget->setCurrentIndex(1);
            auto* list = dialog.findChild<QTreeView*>("lstOnlyOther");
            list->selectionModel()->select(list->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // The new listing's format is new to this catalog's program: asked once.
            f.dialogs.answerMessage(MsgAnswer::No);
            // Answers the message with the count of added listings. Both answers must be queued
            // before the click, which asks the two questions before it returns.
            f.dialogs.answerMessage(MsgAnswer::OK);
            dialog.findChild<QPushButton*>("cmdAdd")->click();
            return int(QDialog::Accepted);
        });
        Find<QAction>(w, "mnuFileCompare")->trigger();
        QCOMPARE(tabs, (QStringList{"Only in Shows (1)", "Only in Other (1)", "In both (1)"}));
        QVERIFY(untouched);
        // A listing's node key is "s" and its ID. The added listing has the ID 3, the next after 1
        // and 2, and not the 8 it had in the other file.
        QVERIFY(FindNode(w, "s3"));
        QCOMPARE(w.shownCount(), 3);
        QVERIFY(w.session().isModified());
        const auto& asked = f.dialogs.asked();
        QCOMPARE(asked.size(), 5);  // the file, the progress, the window, the format, the count
        QVERIFY(asked[3].text.startsWith("Detected a new format type: Reel"));
        QCOMPARE(f.dialogs.last().text, QStringLiteral("1 listings were added to Shows."));

        // A single undo must take back the whole addition and also bring the session back to its
        // unmodified state.
        w.session().history().stack().undo();
        QCOMPARE(w.session().document().listings().size(), 2);
        QVERIFY(!w.session().isModified());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A CSV file is mapped in the import's dialog first; its columns are then compared.
    void csvOtherSide() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kMine, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        // Separated by semicolons, with a date in one column where the catalog has Year, Month and
        // Day. 1977-05-08 has to match Year 1977, Month 5, Day 8 of listing 1.
        const QByteArray csv = "When;Hall\r\n1977-05-08;Barton Hall\r\n";
        const QString other = f.folder.write("Theirs.csv", csv);
        f.dialogs.answerOpenFile(other);
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        // A progress dialog comes before the mapping and another one after it, so this driver must
        // be queued between the two frmScanProgress drivers.
        f.dialogs.driveModal("frmImportCsv", [](QDialog& dialog) {
            // The header names no field: the user maps both columns.
            auto* date = dialog.findChild<QComboBox*>("cboField0");
            auto* venue = dialog.findChild<QComboBox*>("cboField1");
            date->setCurrentIndex(date->findText("Date"));
            venue->setCurrentIndex(venue->findText("Venue"));
            dialog.findChild<QPushButton*>("cmdImport")->click();
            return dialog.result();
        });
        QString both;
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        f.dialogs.driveModal("frmCompare", [&](QDialog& dialog) {
            both = dialog.findChild<QTabWidget*>("tabs")->tabText(2);
            return int(QDialog::Accepted);
        });
        Find<QAction>(w, "mnuFileCompare")->trigger();
        QCOMPARE(both, QStringLiteral("In both (1)"));
        QCOMPARE(ReadFileBytes(other), csv);
        QVERIFY(f.dialogs.failures().isEmpty());

        // Cancelling the mapping ends the comparison.
        f.dialogs.answerOpenFile(other);
        // No second progress and no frmCompare are queued this time: the run has to end with the
        // rejected mapping, and the check of `pending()` shows that nothing queued was left over.
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        f.dialogs.driveModal("frmImportCsv", [](QDialog& dialog) {
            dialog.reject();
            return int(QDialog::Rejected);
        });
        Find<QAction>(w, "mnuFileCompare")->trigger();
        QVERIFY(f.dialogs.failures().isEmpty());
        QCOMPARE(f.dialogs.pending(), 0);
    }

    // Cancelling the read ends the comparison: no window, no message.
    void cancelledRead() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kMine, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        f.dialogs.answerOpenFile(f.folder.write("Other.xml", kOther));
        // After the click on Cancel the driver still waits for the work to end, as the other
        // progress drivers do.
        f.dialogs.driveModal("frmScanProgress", [](QDialog& dialog) {
            QTest::mouseClick(static_cast<frmScanProgress&>(dialog).cmdCancel, Qt::LeftButton);
            return WaitForWork(dialog);
        });
        Find<QAction>(w, "mnuFileCompare")->trigger();
        // A compare window or a message would be a third entry here.
        QCOMPARE(f.dialogs.asked().size(), 2);  // the file and the progress
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void unreadableOtherSide() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kMine, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        // Well-formed XML, but its root is not Catalog, so the refusal comes from the content and
        // not from a parse error.
        const QString other = f.folder.write("Other.xml", "<Shows/>");
        f.dialogs.answerOpenFile(other);
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileCompare")->trigger();
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Compare"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Exclamation);
        QVERIFY(f.dialogs.last().text.startsWith("The file could not be compared.\n" + other));

        // A CSV file that is no text is told as well, once it has been read.
        const QString csv = f.folder.write("Other.csv", QByteArray("a,b\r\n\0\0\r\n", 8));
        // The length of 8 given above keeps the two NUL bytes in the file; without it the array
        // would end at the first NUL, after 5 bytes, and be plain text. No frmImportCsv driver is
        // queued, since the message has to come instead of the mapping.
        f.dialogs.answerOpenFile(csv);
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileCompare")->trigger();
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Exclamation);
        QVERIFY(f.dialogs.last().text.startsWith("The file could not be compared.\n" + csv));
        QCOMPARE(f.dialogs.pending(), 0);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // Accepts the trade list's choices as the dialog offers them and checks the suggested file
    // name and the exact text written.
    void tradeList() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kMine, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        f.dialogs.driveModal("frmTradeList", [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("cmdOK")->click();
            return dialog.result();
        });
        const QString path = f.folder.file("offer.txt");
        f.dialogs.answerSaveFile(path).driveModal("frmScanProgress", WaitForWork);
        Find<QAction>(w, "mnuFileExportTradeList")->trigger();
        QCOMPARE(f.dialogs.asked().size(), 3);  // the choices, the file, the progress
        QCOMPARE(f.dialogs.asked()[1].request.fileName, QStringLiteral("Shows trade list.txt"));
        QCOMPARE(QString::fromUtf8(ReadFileBytes(path)),
                 QStringLiteral("Concerts 1978\r\n  1978-?\?-?\? - Only Mine - FLAC\r\n\r\n"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }
};

QTEST_MAIN(CompareWindowTest)
#include "test_compare_window.moc"
