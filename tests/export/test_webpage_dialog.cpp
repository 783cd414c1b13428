/*
 * Drives the web page export dialog with scripted answers in place of real modal windows, then
 * checks the page on disk, the stored settings and the recorded shell calls. A test builds a
 * Setup, opens the dialog from it, queues the answers for the dialogs to come and only then clicks
 * View, because they are used up while that click is being handled. The Setup must outlive the
 * dialog, whose page source calls back into it, so the tests declare the dialog second and it is
 * destroyed first.
 */
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "export/frmViewAsWebpage.h"
#include "scan/frmScanProgress.h"
#include "support/clsINI.h"
#include "support/clsStack.h"

// The "View as Webpage" dialog: its remembered check boxes, the save dialog, the page
// written and opened.
class WebPageDialogTest : public QObject {
    Q_OBJECT

    struct Setup {
        // Members are built from top to bottom and destroyed in reverse. The initializer of
        // settings uses dialogs, so dialogs has to stay above it.
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        clsINI settings{dialogs};
        CatalogDocument document;
        // With an empty ini no file is written, so LoadINI gets a path where nothing exists and
        // the dialog falls back to its defaults.
        Setup(const QByteArray& ini = {}) {
            const QString iniPath = folder.file(QStringLiteral("tapeshelf.ini"));
            if (!ini.isEmpty())
                folder.write(QStringLiteral("tapeshelf.ini"), ini);
            settings.LoadINI(iniPath);
            // The backslash is doubled for C++, so the set list holds a backslash and the letter
            // n, not a line break. viewWritesAndOpensThePage expects it as "a,b" in the page.
            document.loadBytes(
                "<Catalog><Item ID='1' Type='Concert' Year='1994' Venue='Hall' Format='FLAC'>"
                "<SetList>a\\nb</SetList></Item></Catalog>");
        }
        std::unique_ptr<frmViewAsWebpage> open(
            const QString& catalogName = QStringLiteral("My Shows")) {
            // The listings are handed over as a function, which reads document through the
            // captured this when it is called. A Setup that was moved or destroyed before then
            // would leave it with a dangling pointer.
            WebPageSource source{catalogName, folder.path(), [this] {
                                     return WebPageListings({{u"s1", u"FormatFLAC"}}, document,
                                                            [](const QString&) { return 1; });
                                 }};
            auto dialog = std::make_unique<frmViewAsWebpage>(dialogs, shell, settings, source);
            dialog->show();
            return dialog;
        }
        // Reads through a second clsINI, so a value is found only if it has already reached the
        // file. An absent key gives "missing", which cannot be confused with a stored "0".
        QString stored(const char* key) {
            clsINI reread(dialogs);
            reread.LoadINI(folder.file(QStringLiteral("tapeshelf.ini")));
            return reread.ReadString(QStringLiteral("WebPage"), QString::fromLatin1(key),
                                     QStringLiteral("missing"));
        }
    };

    // Takes checkState() because isChecked() is also true for a greyed box and would hide the
    // third state.
    static QList<Qt::CheckState> States(const frmViewAsWebpage& dialog) {
        QList<Qt::CheckState> states;
        for (QCheckBox* box : dialog.chkCol)
            states << box->checkState();
        return states;
    }

  private slots:
    // The error stack is a member of this test object, so cleanup() withdraws its address after
    // each test and no pointer to it is left behind.
    void init() { SetErrorStack(&stack_); }
    void cleanup() { SetErrorStack(nullptr); }

    void designAndDefaults() {
        Setup s;
        auto dialog = s.open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("View as Webpage"));
        QCOMPARE(dialog->fraColumns->title(), QStringLiteral("Also Include:"));
        QStringList captions;
        for (QCheckBox* box : dialog->chkCol)
            captions << box->text();
        QCOMPARE(captions, (QStringList{"Recording &Format", "&Set List", "Set &Comments",
                                        "Recording &Notes"}));
        QCOMPARE(dialog->cmdView->text(), QStringLiteral("&View"));
        QCOMPARE(States(*dialog),
                 (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    }

    void statesComeFromTheSettings() {
        // The values 0, 1 and 2 become unchecked, checked and greyed. SetComments is left out on
        // purpose and has to come up unchecked, its default.
        Setup s("[WebPage]\r\nRecordingFormat=0\r\nSetList=1\r\nRecordingNotes=2\r\n");
        auto dialog = s.open();
        QCOMPARE(States(*dialog), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked,
                                                         Qt::PartiallyChecked}));
        // A greyed box counts as off.
        const WebPageOptions options = dialog->Options();
        QVERIFY(!options.formatColumn && options.setList && !options.comments && !options.notes);
    }

    void clickIsRememberedAtOnce() {
        Setup s;
        auto dialog = s.open();
        QTest::mouseClick(dialog->chkCol[0], Qt::LeftButton);
        QTest::mouseClick(dialog->chkCol[2], Qt::LeftButton);
        // Box 0 starts checked, so one click stores 0, while box 2 starts unchecked and stores 1.
        // SetList was not clicked and stays missing: a click writes its own key, not the whole
        // set.
        QCOMPARE(s.stored("RecordingFormat"), QStringLiteral("0"));
        QCOMPARE(s.stored("SetComments"), QStringLiteral("1"));
        QCOMPARE(s.stored("SetList"), QStringLiteral("missing"));
        QTest::mouseClick(dialog->chkCol[2], Qt::LeftButton);
        QCOMPARE(s.stored("SetComments"), QStringLiteral("0"));
    }

    void viewWritesAndOpensThePage() {
        Setup s;
        auto dialog = s.open();
        QTest::mouseClick(dialog->chkCol[1], Qt::LeftButton);
        const QString page = s.folder.file(QStringLiteral("myshows.html"));
        // Both answers must be queued before the click, in the order in which the dialogs appear.
        s.dialogs.answerSaveFile(page).driveModal(QStringLiteral("frmScanProgress"), WaitForWork);
        QTest::mouseClick(dialog->cmdView, Qt::LeftButton);
        QCOMPARE(s.dialogs.asked().size(), 2);  // the file, then the progress
        const FileDialogRequest& request = s.dialogs.asked()[0].request;
        QCOMPARE(request.filter,
                 QStringLiteral("HTML files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"));
        QCOMPARE(request.title, QStringLiteral("Save as HTML file..."));
        QCOMPARE(request.folder, s.folder.path());
        QCOMPARE(request.defaultExt, QStringLiteral("html"));
        // The proposed name comes from the catalog name in lower case without its space: "My
        // Shows" gives "myshows.html".
        QCOMPARE(request.fileName, QStringLiteral("myshows.html"));
        const QStringList lines =
            QString::fromUtf8(ReadFileBytes(page)).split(QStringLiteral("\r\n"));
        // value(1) gives an empty string when the page has fewer than two lines, so a short page
        // fails the comparison instead of tripping an assertion.
        QCOMPARE(lines.value(1),
                 QStringLiteral("<head><meta charset=\"utf-8\"><title>My Shows</title></head>"));
        QVERIFY(lines.contains(QStringLiteral("    <td align='center'>FLAC</td>")));
        QVERIFY(lines.contains(QStringLiteral("a,b")));
        QCOMPARE(s.shell.openedFiles, QStringList{page});
        QCOMPARE(s.shell.openedFileParameters, QStringList{QString()});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void cancelledSaveWritesNothing() {
        Setup s;
        auto dialog = s.open(QString());
        // An empty path stands for a cancelled save dialog. No progress dialog is scripted, as the
        // export ends before it. The empty catalog name makes the proposed file "collection.html".
        s.dialogs.answerSaveFile(QString());
        QTest::mouseClick(dialog->cmdView, Qt::LeftButton);
        QCOMPARE(s.dialogs.last().request.fileName, QStringLiteral("collection.html"));
        QVERIFY(s.shell.openedFiles.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // A cancel while the page is written leaves the page that was there, and opens nothing.
    void cancelledWritingKeepsTheOldPage() {
        Setup s;
        auto dialog = s.open();
        const QString page = s.folder.write(QStringLiteral("myshows.html"), "old page");
        s.dialogs.answerSaveFile(page).driveModal(
            QStringLiteral("frmScanProgress"), [](QDialog& progress) {
                QTest::mouseClick(static_cast<frmScanProgress&>(progress).cmdCancel,
                                  Qt::LeftButton);
                return WaitForWork(progress);
            });
        // Taken after the old page is written and before the click. Hidden files are included so
        // that a temporary file with a hidden name would also show up as a difference.
        const QStringList files = QDir(s.folder.path()).entryList(QDir::Files | QDir::Hidden);
        QTest::mouseClick(dialog->cmdView, Qt::LeftButton);
        QCOMPARE(ReadFileBytes(page), QByteArray("old page"));
        // Nothing of the new page is left beside it.
        QCOMPARE(QDir(s.folder.path()).entryList(QDir::Files | QDir::Hidden), files);
        QVERIFY(s.shell.openedFiles.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // No answer is left over, which shows that the progress dialog did appear and was
        // cancelled there.
        QCOMPARE(s.dialogs.pending(), 0);
    }

    void failedWriteIsReportedAndTheDialogStays() {
        Setup s;
        auto dialog = s.open();
        // The chosen path is an existing folder, which cannot be opened for writing as a file. The
        // error report is scripted last because the failure surfaces after the progress dialog.
        s.dialogs.answerSaveFile(s.folder.path())
            .driveModal(QStringLiteral("frmScanProgress"), WaitForWork)
            .expectErrorReport();
        QTest::mouseClick(dialog->cmdView, Qt::LeftButton);
        QCOMPARE(s.dialogs.last().kind, ScriptedDialogs::Kind::ErrorReport);
        QVERIFY(s.dialogs.last().information.contains(
            QStringLiteral("Module: frmViewAsWebpage\r\nProcedure: mnuViewAsWebPage_Click\r\n")));
        QVERIFY2(s.dialogs.last().text.contains(
                     QStringLiteral("The web page could not be written.\r\n\r\n") +
                     QDir::toNativeSeparators(s.folder.path()) +
                     QStringLiteral("\r\n\r\nIs a directory")),
                 qPrintable(s.dialogs.last().text));
        QVERIFY(s.shell.openedFiles.isEmpty());
        // A failure keeps the dialog open, unlike a cancel, which closes it with Rejected.
        QVERIFY(dialog->isVisible());
        QCOMPARE(s.dialogs.pending(), 0);
    }

  private:
    clsStack stack_;
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included here,
// after the class, or the program does not link.
QTEST_MAIN(WebPageDialogTest)
#include "test_webpage_dialog.moc"
