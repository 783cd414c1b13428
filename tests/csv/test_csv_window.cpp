/*
 * Drives the CSV commands of the main window and the import dialog through simulated clicks, then
 * compares files, listings, undo steps and the windows that came up. A test opens a catalog in a
 * fixture, queues answers for the windows it expects, and only then triggers the menu action,
 * because the action runs its modal windows before trigger() returns. The callbacks given to
 * driveModal work the real dialog and hand back its result. Afterwards asked(), failures() and
 * pending() of the fixture's dialogs tell which windows appeared and whether the script matched.
 * One test builds the import dialog directly and needs no main window.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "csv/CsvExport.h"
#include "csv/frmImportCsv.h"
#include "scan/frmScanProgress.h"
#include "session/CatalogHistory.h"
#include "session/CatalogSession.h"

// The CSV commands of the main window and the import dialog, driven as a user does.
class CsvWindowTest : public QObject {
    Q_OBJECT

    static constexpr const char* kItems =
        "<Item ID='1' Type='Concert' Year='1977' Month='5' Day='8' Venue='Barton Hall' "
        "Source='SBD' Format='FLAC'/>"
        "<Item ID='2' Type='Album' Year='1971' Venue='Paper Lighthouse' Format='MP3'/>"
        "<Item ID='5' Type='Concert' Year='1972' Venue='Abbey' Format='FLAC'/>";
    // DAT is left out on purpose of the tests below: an import that brings it has to ask whether
    // it is lossless. FLAC and MP3 stand on different sides of the lossless filter.
    static constexpr const char* kFormats = "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n";

    // The name has to be that of an existing action: findChild gives null for an unknown one, and
    // callers use the result at once.
    static QAction* Action(frmMain& window, const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }
    // One entry per CSV column, in column order; a column that is not imported reads "(ignore)".
    static QStringList Fields(frmImportCsv& dialog) {
        QStringList fields;
        for (QComboBox* box : dialog.cboField)
            fields << box->currentText();
        return fields;
    }
    // Takes the cells as the preview displays them. Row 0 is the first data row while the header
    // row is ticked, and the file's first line otherwise.
    static QStringList Row(const QStandardItemModel& model, int row) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(row, c)).toString();
        return cells;
    }

    // The progress window cancelled at once.
    static int CancelWork(QDialog& dialog) {
        // The cast holds because this callback is queued under the name frmScanProgress. The click
        // comes before the wait, so the cancel is already requested while the work is waited for.
        QTest::mouseClick(static_cast<frmScanProgress&>(dialog).cmdCancel, Qt::LeftButton);
        return WaitForWork(dialog);
    }

  private slots:
    void menus() {
        MainWindowFixture f;
        frmMain& w = f.start();
        QMenu* file = w.findChild<QMenu*>("mnuFile");
        QMenu* exportMenu = w.findChild<QMenu*>("mnuFileExport");
        QMenu* importMenu = w.findChild<QMenu*>("mnuFileImport");
        QVERIFY(file && exportMenu && importMenu);
        const QList<QAction*> entries = file->actions();
        // A submenu stands in its parent's list as its menuAction(), so the two positions can be
        // compared: Import has to come directly after Export.
        QCOMPARE(entries.indexOf(importMenu->menuAction()),
                 entries.indexOf(exportMenu->menuAction()) + 1);
        QCOMPARE(importMenu->title(), QString("&Import"));
        QCOMPARE(Action(w, "mnuFileExportType0")->text(), QString("CSV"));
        QCOMPARE(Action(w, "mnuFileExportType1")->text(), QString("CSV (Shown Listings)..."));
        QCOMPARE(Action(w, "mnuFileImportType0")->text(), QString("CSV..."));
        // Only while a catalog is open.
        QVERIFY(!exportMenu->menuAction()->isEnabled());
        QVERIFY(!importMenu->menuAction()->isEnabled());
        // A second fixture, since the first window was started without a catalog and stays that
        // way.
        MainWindowFixture opened;
        frmMain& o = opened.openCatalog(kItems, kFormats);
        QVERIFY(o.findChild<QMenu*>("mnuFileExport")->menuAction()->isEnabled());
        QVERIFY(o.findChild<QMenu*>("mnuFileImport")->menuAction()->isEnabled());
    }

    void exportAllAndShown() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        const QString all = f.folder.file("all.csv");
        // Answers are queued in the order the windows appear: the file question first, then the
        // progress window.
        f.dialogs.answerSaveFile(all).driveModal("frmScanProgress", WaitForWork);
        Action(w, "mnuFileExportType0")->trigger();
        // The two are the file question and the progress window, which is why last() below is the
        // progress window. A message after a successful export would make it three.
        QCOMPARE(f.dialogs.asked().size(), 2);
        QCOMPARE(f.dialogs.asked()[0].request.title, QString("Export As CSV"));
        QCOMPARE(f.dialogs.last().title, QString("Export As CSV"));
        // The proposed name is that of the catalog, Shows.xml, with the extension changed.
        QCOMPARE(f.dialogs.asked()[0].request.fileName, QString("Shows.csv"));
        // Compares with the exporter's own bytes, so this checks which listings the command hands
        // over and in what order, not the CSV format itself.
        QCOMPARE(ReadFileBytes(all), CsvExportBytes(w.session().document().listings()));

        // Lossless only: the two concerts, in the tree's order (1972 before 1977).
        Action(w, "mnuViewFilter1")->trigger();
        const QString shown = f.folder.file("shown.csv");
        f.dialogs.answerSaveFile(shown).driveModal("frmScanProgress", WaitForWork);
        Action(w, "mnuFileExportType1")->trigger();
        // Four pieces come from three lines: the header, the two concerts, and the empty piece
        // after the last line break.
        const QList<QByteArray> lines = ReadFileBytes(shown).split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].startsWith("5,Concert,1972"));
        QVERIFY(lines[2].startsWith("1,Concert,1977"));
        QCOMPARE(f.dialogs.failures(), QStringList());
    }

    void exportFails() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        // The folder "missing" is never created, so the file cannot be opened for writing and the
        // command has to end in a message.
        const QString path = f.folder.file("missing/out.csv");
        f.dialogs.answerSaveFile(path)
            .driveModal("frmScanProgress", WaitForWork)
            .answerMessage(MsgAnswer::OK);
        Action(w, "mnuFileExportType0")->trigger();
        QCOMPARE(f.dialogs.last().title, QString("Export As CSV"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Critical);
        // Just the beginning is compared; the reason for the failure follows the blank line.
        QVERIFY(f.dialogs.last().text.startsWith("The CSV file could not be written to " +
                                                 QDir::toNativeSeparators(path) + "\r\n\r\n"));
        QCOMPARE(f.dialogs.failures(), QStringList());
    }

    void importThroughTheDialog() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        // The rows cover three outcomes. Read day first, 8/5/77 is 8 May 1977 at Barton Hall,
        // which is item 1; 05/08/77 is 5 August and new; "soon" is no date but its row is imported
        // all the same. "Place" is not recognised as a field, while "Media" is taken as Format.
        const QString csv = f.folder.write("in.csv",
                                           "Date;Place;Source;Media\r\n"
                                           "8/5/77;Barton Hall;SBD;FLAC\r\n"
                                           "05/08/77;Barton Hall;AUD;DAT\r\n"
                                           "soon;Winterland;;\r\n");
        f.dialogs.answerOpenFile(csv).driveModal("frmScanProgress", WaitForWork);
        // QCOMPARE returns without a value and cannot be used in a callback that returns an int. A
        // mismatch therefore returns Rejected and leaves it to the checks after the trigger to
        // fail.
        f.dialogs.driveModal("frmImportCsv", [](QDialog& d) {
            auto& dialog = static_cast<frmImportCsv&>(d);
            // Both dates could be read either way round, so nothing in the file decides the order
            // and the dialog starts with month first.
            if (dialog.cboDelimiter->currentText() != "Semicolon" ||
                !dialog.chkHeaderRow->isChecked() || !dialog.optMonthFirst->isChecked())
                return int(QDialog::Rejected);
            if (Fields(dialog) != QStringList{"Date", "(ignore)", "Source", "Format"})
                return int(QDialog::Rejected);
            auto* model = static_cast<QStandardItemModel*>(dialog.tblPreview->model());
            // Three rows, not four: with the header row ticked, the first line supplies the column
            // titles instead of a preview row.
            if (model->rowCount() != 3 || model->headerData(1, Qt::Horizontal) != "Place" ||
                Row(*model, 1) != QStringList{"05/08/77", "Barton Hall", "AUD", "DAT"})
                return int(QDialog::Rejected);
            dialog.cboField[1]->setCurrentText("Venue");
            // Has to happen before the import click. Month first would swap the two dates: 8/5
            // would become 5 August and 05/08 would become 8 May.
            dialog.optDayFirst->click();
            QTest::mouseClick(dialog.cmdImport, Qt::LeftButton);
            return dialog.result();
        });
        // The second progress window belongs to working out the import; the one queued earlier
        // belongs to reading the file.
        f.dialogs.driveModal("frmScanProgress", WaitForWork);
        f.dialogs.answerMessage(MsgAnswer::Yes);  // DAT is lossless
        f.dialogs.answerMessage(MsgAnswer::OK);
        const int shownBefore = w.shownCount();
        Action(w, "mnuFileImportType0")->trigger();
        QCOMPARE(f.dialogs.failures(), QStringList());
        // Zero means that each queued answer was used, so no expected window stayed away.
        QCOMPARE(f.dialogs.pending(), 0);

        const auto& asked = f.dialogs.asked();
        // In order: the file question, the reading progress, the import dialog, the second
        // progress, the format question and the summary. The indexes below rely on this order.
        QCOMPARE(asked.size(), 6);
        QCOMPARE(asked[0].request.title, QString("Import CSV"));
        QCOMPARE(asked[1].title, QString("Import CSV"));  // reading the file
        QCOMPARE(asked[3].title, QString("Import CSV"));  // working out the import
        QCOMPARE(asked[4].text, QString("Detected a new format type: DAT\r\nIs this a lossless "
                                        "format?"));
        QCOMPARE(asked[5].title, QString("Import CSV"));
        QCOMPARE(asked[5].icon, MsgIcon::Information);
        QCOMPARE(asked[5].buttons, MsgButtons::OK);
        // Two imported and one skipped make up the three data rows; the row with a problem is
        // among the imported ones. Row numbers count the header as row 1, so "soon" is in row 4.
        QCOMPARE(asked[5].text,
                 QString("Imported: 2\r\nSkipped as duplicates: 1\r\nRead with problems: 1\r\n"
                         "\r\nRow 4: the date \"soon\" cannot be read"));

        // Day first: 8/5 is the listing there already, 05/08 is 5 August.
        const QVector<pugi::xml_node> listings = w.session().document().listings();
        QCOMPARE(listings.size(), 5);
        // New IDs go on from the highest one in the catalog: after 1, 2 and 5 comes 6, and the gap
        // at 3 is not filled.
        QCOMPARE(AttributeText(listings[3], "ID"), QString("6"));
        QCOMPARE(AttributeText(listings[3], "Month"), QString("8"));
        QCOMPARE(AttributeText(listings[3], "Day"), QString("5"));
        // A fixed date, so the stamp comes from the test's clock and not from the machine's.
        QCOMPARE(AttributeText(listings[3], "DateAdded"), QString("2010-06-15"));
        QCOMPARE(AttributeText(listings[4], "Venue"), QString("Winterland"));
        QCOMPARE(w.shownCount(), shownBefore + 2);
        // The tree's keys are "s" and the listing's ID, so both new listings got an entry without
        // the catalog being opened again.
        QVERIFY(FindNode(w, "s6") && FindNode(w, "s7"));
        QVERIFY(w.session().isModified());
        // Unlike the catalog, the format list is written during the import: the Yes given above is
        // already in the file.
        QVERIFY(ReadFileBytes(f.folder.file("formats.ini")).contains("DAT=Lossless"));
        // Nothing was written to the catalog's file.
        QVERIFY(!ReadFileBytes(f.folder.file("Shows.xml")).contains("Winterland"));

        // The import is one step of the history: undone, the catalog is as it was.
        QUndoStack& steps = w.session().history().stack();
        QCOMPARE(steps.undoText(), QString("Import CSV"));
        // A single undo has to take back both listings, from five to three.
        steps.undo();
        QCOMPARE(w.session().document().listings().size(), 3);
    }

    void dialogChoices() {
        // The header mixes both delimiters so that each choice gives two columns with different
        // names: commas give "Venue" and "Notes;More", semicolons give "Venue,Notes" and "More".
        const QByteArray bytes = "Venue,Notes;More\nHall,a;b\nClub,c;d\n";
        std::optional<CsvFile> file = ReadCsvBytes(bytes);
        QVERIFY(file);
        // The parsed file is moved into the dialog and must not be used here afterwards; the bytes
        // it was read from go along with it.
        frmImportCsv dialog("in.csv", bytes, std::move(*file));
        QCOMPARE(dialog.lblFile->text(), QString("in.csv"));
        QCOMPARE(dialog.cboDelimiter->currentText(), QString("Comma"));
        QCOMPARE(Fields(dialog), (QStringList{"Venue", "(ignore)"}));
        auto* model = static_cast<QStandardItemModel*>(dialog.tblPreview->model());

        // Semicolons: other columns, named again from the header.
        dialog.cboDelimiter->setCurrentIndex(1);
        // Qt sends activated() for a user's choice but not for setCurrentIndex(), so the signal is
        // sent by hand after the index is set.
        emit dialog.cboDelimiter->activated(1);
        QCOMPARE(dialog.cboField.size(), 2);
        // Finding the box by its name has to give the one in the list. A box left over from the
        // earlier columns under the same name could be found in its place.
        QCOMPARE(dialog.findChild<QComboBox*>("cboField1"), dialog.cboField[1]);
        QCOMPARE(Fields(dialog), (QStringList{"(ignore)", "(ignore)"}));
        QCOMPARE(Row(*model, 0), (QStringList{"Hall,a", "b"}));

        // No header row: the first row is data, and no column is named.
        dialog.cboDelimiter->setCurrentIndex(0);
        // Back to commas first, so that the header row is the one thing that differs from the
        // starting state.
        emit dialog.cboDelimiter->activated(0);
        QTest::mouseClick(dialog.chkHeaderRow, Qt::LeftButton);
        QCOMPARE(Fields(dialog), (QStringList{"(ignore)", "(ignore)"}));
        // Three rows now, as the former header joins Hall and Club.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(Row(*model, 0), (QStringList{"Venue", "Notes;More"}));
        dialog.cboField[0]->setCurrentText("Venue");
        dialog.cboField[1]->setCurrentText("Notes");
        // The date order was never touched here, so month first is the dialog's starting choice.
        const CsvImportOptions options = dialog.options();
        QVERIFY(!options.headerRow);
        QCOMPARE(options.columns, (QStringList{"Venue", "Notes"}));
        QCOMPARE(options.dateOrder, DateOrder::MonthFirst);
    }

    void notCsvChangesNothing() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        // The length is given because the data holds zero bytes; without it QByteArray would stop
        // at the first one.
        const QString path = f.folder.write("song.mp3", QByteArray("ID3\x03\0\0\0\0\0\x21", 10));
        // The import dialog is not queued: after the progress window the message has to follow
        // directly.
        f.dialogs.answerOpenFile(path)
            .driveModal("frmScanProgress", WaitForWork)
            .answerMessage(MsgAnswer::OK);
        Action(w, "mnuFileImportType0")->trigger();
        QCOMPARE(f.dialogs.failures(), QStringList());
        QCOMPARE(f.dialogs.last().text,
                 QDir::toNativeSeparators(path) +
                     " could not be read as a CSV file.\r\n\r\nThe file is not a CSV "
                     "file.\r\n\r\nNothing was imported.");
        QCOMPARE(f.dialogs.last().title, QString("Import CSV"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Exclamation);
        QCOMPARE(w.session().document().listings().size(), 3);
        QVERIFY(!w.session().isModified());
    }

    void cancelChangesNothing() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        f.dialogs.answerOpenFile(f.folder.write("in.csv", "Venue\nHall\n"))
            .driveModal("frmScanProgress", WaitForWork);
        f.dialogs.driveModal("frmImportCsv", [](QDialog& d) {
            QTest::mouseClick(static_cast<frmImportCsv&>(d).cmdCancel, Qt::LeftButton);
            return d.result();
        });
        Action(w, "mnuFileImportType0")->trigger();
        QCOMPARE(f.dialogs.failures(), QStringList());
        // The file question, the reading progress and the dialog. Neither a second progress window
        // nor a summary may follow the cancel.
        QCOMPARE(f.dialogs.asked().size(), 3);
        QCOMPARE(w.session().document().listings().size(), 3);
        QVERIFY(!w.session().isModified());
    }

    // Cancelled while the file is read or while the import is worked out: no further
    // question, and the catalog as it was.
    void cancelledImport_data() {
        // Tells which of the import's two progress windows is cancelled.
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("reading the file") << true;
        QTest::newRow("working out the import") << false;
    }
    void cancelledImport() {
        QFETCH(bool, whileReading);
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        // DAT is not a known format, so an import that ran on would ask about it. With no answer
        // queued, that question would show up as one window too many.
        f.dialogs.answerOpenFile(f.folder.write("in.csv", "Venue;Format\nHall;DAT\nClub;DAT\n"));
        if (whileReading) {
            f.dialogs.driveModal("frmScanProgress", CancelWork);
        } else {
            // To reach the second progress window, the first has to finish and the dialog has to
            // be accepted.
            f.dialogs.driveModal("frmScanProgress", WaitForWork)
                .driveModal("frmImportCsv",
                            [](QDialog& d) {
                                QTest::mouseClick(static_cast<frmImportCsv&>(d).cmdImport,
                                                  Qt::LeftButton);
                                return d.result();
                            })
                .driveModal("frmScanProgress", CancelWork);
        }
        const int shownBefore = w.shownCount();
        Action(w, "mnuFileImportType0")->trigger();
        QCOMPARE(f.dialogs.failures(), QStringList());
        QCOMPARE(f.dialogs.pending(), 0);
        // Reading stops after the file question and one progress window; the later cancel adds the
        // dialog and the second progress window.
        QCOMPARE(f.dialogs.asked().size(), whileReading ? 2 : 4);
        QCOMPARE(w.session().document().listings().size(), 3);
        QCOMPARE(w.shownCount(), shownBefore);
        QVERIFY(!w.session().isModified());
        // Not even an empty step may be left in the history, or undo would be offered for nothing.
        QCOMPARE(w.session().history().stack().count(), 0);
        QVERIFY(!ReadFileBytes(f.folder.file("formats.ini")).contains("DAT"));
    }

    // A cancelled export writes nothing: no new file, and a file there before is untouched.
    void cancelledExport() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(kItems, kFormats);
        const QString old = f.folder.write("old.csv", "Venue\r\nKept\r\n");
        // Taken after old.csv is written and before the first export. Hidden files are included so
        // that a leftover temporary file would be noticed too.
        const QStringList filesBefore = QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden);
        const QString fresh = f.folder.file("fresh.csv");
        f.dialogs.answerSaveFile(fresh).driveModal("frmScanProgress", CancelWork);
        Action(w, "mnuFileExportType0")->trigger();
        QVERIFY(!QFileInfo::exists(fresh));

        // The second round chooses an existing file, whose old content has to outlive the cancel.
        f.dialogs.answerSaveFile(old).driveModal("frmScanProgress", CancelWork);
        Action(w, "mnuFileExportType0")->trigger();
        QCOMPARE(ReadFileBytes(old), QByteArray("Venue\r\nKept\r\n"));
        QCOMPARE(f.dialogs.failures(), QStringList());
        QCOMPARE(f.dialogs.pending(), 0);
        QCOMPARE(f.dialogs.asked().size(), 4);  // no message after either cancel
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
};

// Supplies main() with a QApplication for the widgets. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CsvWindowTest)
#include "test_csv_window.moc"
