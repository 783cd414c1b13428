/*
 * Checks how a failing procedure turns into a report. Guarded() puts module and procedure names on
 * the installed error stack, runs a body, and on an exception sends title, information and details
 * to a dialog service before it returns a default. Most cases use ScriptedDialogs, where the
 * expected dialog is announced first, the code runs, and the recorded question is then compared.
 * The window cases fill an frmError directly and click its real buttons, with a temporary program
 * folder receiving the logs. One stack object is shared by the cases, installed before each and
 * required to be empty after it.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "support/ErrorReport.h"
#include "support/QtDialogs.h"
#include "support/frmError.h"

// The error stack, the guard around recording procedures, the report texts and the report
// window with its Save Report command.
class ErrorsTest : public QObject {
    Q_OBJECT

    clsStack stack_;

    // Takes bare "\n" only: text that already holds "\r\n" would come out with a doubled "\r". The
    // parameter is a copy, so the caller's string is unchanged.
    static QString Crlf(QString text) { return text.replace(QStringLiteral("\n"), "\r\n"); }

    // A report window over `folder` with the texts of an error #5 in frm/LoadShows.
    static void FillReport(frmError& report) {
        report.setWindowTitle(QStringLiteral("Tapeshelf Error"));
        report.setInformation(Crlf("Error #5\nModule: frm\nProcedure: LoadShows\n"));
        report.setDetails(
            Crlf("Description: Invalid procedure call or argument\nSource: "
                 "Tapeshelf\n\nCallStack:\nModule: frm\tProc: LoadShows"));
    }

  private slots:
    // Qt Test runs init() and cleanup() around each test function and each data row, so a case
    // that removes the stack does not affect the next one.
    void init() { SetErrorStack(&stack_); }
    void cleanup() {
        // An entry left behind by a case is charged to that case here, because stack_ outlives the
        // single test.
        QCOMPARE(stack_.Depth(), 0);
        SetErrorStack(nullptr);
    }

    void stackDumpListsEntriesOldestFirst() {
        clsStack stack;
        // An empty stack dumps to empty text with no line break, and the dump below shows that
        // breaks stand only between entries.
        QCOMPARE(stack.StackDump(), QString());
        stack.Add(QStringLiteral("frm"), QStringLiteral("LoadShows"));
        stack.Add(QStringLiteral("frmList"), QStringLiteral("LoadList"));
        QCOMPARE(stack.StackDump(),
                 QStringLiteral("Module: frm\tProc: LoadShows\r\nModule: frmList\tProc: LoadList"));
        // The newest entry goes whatever names are passed: with frm and frmList on the stack, this
        // call takes frmList off and leaves frm.
        stack.Remove(QStringLiteral("other"), QStringLiteral("names"));  // not compared
        QCOMPARE(stack.StackDump(), QStringLiteral("Module: frm\tProc: LoadShows"));
        stack.Remove(QString(), QString());
        QCOMPARE(stack.Depth(), 0);
        try {
            stack.Remove(QString(), QString());
            QFAIL("removing the empty entry must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.number(), ErrorNumber::OutOfRange);
        }
        // The refused removal must leave the stack as it was, empty and still able to be dumped.
        QCOMPARE(stack.StackDump(), QString());
    }

    void reportTextsOfAnErrorWithoutLineNumber() {
        ScriptedDialogs dialogs;
        dialogs.expectErrorReport();
        // The -1 is what Guarded() returns when the body throws. The body needs its written return
        // type, since a lambda that only throws would otherwise be deduced as returning void.
        const int result = Guarded(dialogs, "frm", "LoadShows", -1, []() -> int {
            throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
        });
        QCOMPARE(result, -1);
        QCOMPARE(dialogs.count(ScriptedDialogs::Kind::ErrorReport), 1);
        const ScriptedDialogs::Question& report = dialogs.last();
        QCOMPARE(report.title, QStringLiteral("Tapeshelf Error"));
        QCOMPARE(report.information, Crlf("Error #5\nModule: frm\nProcedure: LoadShows\n"));
        // Three breaks mean one after each of the three lines, the last included; the saved log
        // relies on that closing break.
        QCOMPARE(report.information.count(QStringLiteral("\r\n")), 3);
        QCOMPARE(report.text,
                 Crlf("Description: Invalid procedure call or argument\n"
                      "Source: Tapeshelf\n\nCallStack:\nModule: frm\tProc: LoadShows"));
    }

    void reportTextsWithLineNumberAndWithoutStack() {
        // With no stack installed the details end after the source, without a CallStack heading.
        // This differs from an installed but empty stack, which still gives the heading.
        SetErrorStack(nullptr);
        ScriptedDialogs dialogs;
        dialogs.expectErrorReport();
        // The last argument is the line number, which adds "Line #12" below the procedure. The
        // third AppError argument replaces the source, which otherwise reads "Tapeshelf".
        ShowErrorReport(dialogs, QStringLiteral("frmSetup"), QStringLiteral("cmdAdd_Click"),
                        AppError(53, QStringLiteral("File not found"), QStringLiteral("frmSetup")),
                        12);
        QCOMPARE(dialogs.last().information,
                 Crlf("Error #53\nModule: frmSetup\nProcedure: cmdAdd_Click\nLine #12\n"));
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("Description: File not found\r\nSource: frmSetup"));
    }

    // The innermost of three recording procedures fails: the report shows all three,
    // outermost first; the middle one carries on with the inner one's default, and the stack
    // is back to the two outer entries.
    void nestedFailureShowsTheWholeChain() {
        ScriptedDialogs dialogs;
        dialogs.expectErrorReport();
        // Neither -1 nor "unset" can come from a correct run, so the later checks also prove that
        // both assignments took place.
        int depthAfterFailure = -1;
        QString innerResult = QStringLiteral("unset");
        const bool outer = Guarded(dialogs, "frm", "mnuFileSave_Click", false, [&] {
            // The form without a default suits a body that returns nothing. Since the innermost
            // guard deals with the exception, this body simply continues after the inner call.
            Guarded(dialogs, "frm", "CleanXML", [&] {
                innerResult =
                    Guarded(dialogs, "modGlobal", "SaveFormPosition", QString(), []() -> QString {
                        throw AppError(75, QStringLiteral("Path/File access error"));
                    });
                // Three entries were present when the error was raised; the inner guard has
                // removed its own by now, which leaves two.
                depthAfterFailure = ErrorStack()->Depth();
            });
            return true;
        });
        QVERIFY(outer);
        QCOMPARE(innerResult, QString());
        QCOMPARE(depthAfterFailure, 2);
        const QString details = dialogs.last().text;
        // The 12 skips the heading itself: ten characters of "CallStack:" plus the two of "\r\n".
        // What remains is the bare dump.
        const QString callStack =
            details.mid(details.indexOf(QStringLiteral("CallStack:\r\n")) + 12);
        QCOMPARE(callStack, QStringLiteral("Module: frm\tProc: mnuFileSave_Click\r\n"
                                           "Module: frm\tProc: CleanXML\r\n"
                                           "Module: modGlobal\tProc: SaveFormPosition"));
        QVERIFY(dialogs.last().information.contains(QStringLiteral("Procedure: SaveFormPosition")));
    }

    // No way out of a guarded procedure leaves its entry on the stack: an early return, a
    // failure, not even a failure of the report itself.
    void everyWayOutRemovesTheEntry() {
        ScriptedDialogs dialogs;
        const int depth = ErrorStack()->Depth();
        // The body looks at the stack from inside: 1 comes back only if exactly one entry was
        // added for it, so the result checks the push and the depth afterwards checks the removal.
        const int early = Guarded(dialogs, "frm", "LoadShows", -1, [&]() -> int {
            if (ErrorStack()->Depth() == depth + 1)
                return 1;
            return 2;
        });
        QCOMPARE(early, 1);
        QCOMPARE(ErrorStack()->Depth(), depth);

        dialogs.expectErrorReport();
        Guarded(dialogs, "frm", "LoadShows", [] { throw StandardError(ErrorNumber::Overflow); });
        QCOMPARE(ErrorStack()->Depth(), depth);
        QVERIFY(dialogs.last().information.contains(QStringLiteral("Error #6")));

        // A dialog service that fails while reporting.
        struct FailingReport : ScriptedDialogs {
            // Throws in place of recording the report, so no expected dialog has to be announced
            // for this object.
            void errorReport(const QString&, const QString&, const QString&) override {
                throw std::runtime_error("no report");
            }
        } failing;
        bool escaped = false;
        try {
            Guarded(failing, "frm", "LoadShows",
                    [] { throw StandardError(ErrorNumber::Overflow); });
        } catch (const std::runtime_error&) {
            // The exception from the report itself is not swallowed by the guard but reaches the
            // caller, and the entry must be gone even on that path.
            escaped = true;
        }
        QVERIFY(escaped);
        QCOMPARE(ErrorStack()->Depth(), depth);
    }

    // Every number the program raises has its standing description.
    void everyErrorNumberIsDescribed() {
        // The list is written out by hand, so a new error number is covered only once it is added
        // here. The number is passed as the message to show which one lacks a text.
        for (int number :
             {ErrorNumber::InvalidArgument, ErrorNumber::Overflow, ErrorNumber::OutOfMemory,
              ErrorNumber::OutOfRange, ErrorNumber::TypeMismatch, ErrorNumber::InternalError,
              ErrorNumber::FileNotFound, ErrorNumber::FileAlreadyOpen, ErrorNumber::DiskFull,
              ErrorNumber::PermissionDenied, ErrorNumber::PathFileAccess, ErrorNumber::PathNotFound,
              ErrorNumber::ObjectRequired, ErrorNumber::InvalidPicture,
              ErrorNumber::ElementNotFound, ErrorNumber::DuplicateKey})
            QVERIFY2(!ErrorDescription(number).isEmpty(), qPrintable(QString::number(number)));
        QCOMPARE(StandardError(ErrorNumber::ElementNotFound).description(),
                 QStringLiteral("Element not found"));
    }

    void foreignFailuresBecomeProgramErrors_data() {
        // kind selects what the guarded body throws, and number is the error number the report
        // must then show.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::newRow("bad query") << 0 << ErrorNumber::XmlQuery;
        QTest::newRow("standard exception") << 1 << ErrorNumber::InvalidArgument;
        QTest::newRow("anything else") << 2 << 51;
    }
    void foreignFailuresBecomeProgramErrors() {
        QFETCH(int, kind);
        QFETCH(int, number);
        ScriptedDialogs dialogs;
        dialogs.expectErrorReport();
        CatalogDocument doc;
        doc.createEmptyCatalog();
        Guarded(dialogs, "frmSearch", "icbFormat_KeyDown", [&] {
            // The query breaks off after the equals sign inside its predicate, so it is not valid
            // XPath. The catalog is created first so that the query itself is what fails.
            if (kind == 0)
                doc.selectNodes(QStringLiteral("/Catalog/Item[@Venue="));
            else if (kind == 1)
                throw std::runtime_error("broken");
            else
                throw 42;
        });
        // Including the line break after the number makes the match exact: "Error #5" cannot pass
        // for "Error #51".
        QVERIFY(dialogs.last().information.startsWith(QStringLiteral("Error #") +
                                                      QString::number(number) + "\r\n"));
        QVERIFY(dialogs.last().text.startsWith(QStringLiteral("Description: ")));
        QVERIFY(dialogs.last().text.size() > QStringLiteral("Description: \r\nSource: ").size());
    }

    void standardErrorsCarryTheirClassicTexts() {
        const AppError error = StandardError(ErrorNumber::FileNotFound, QStringLiteral("clsINI"));
        QCOMPARE(error.number(), 53);
        QCOMPARE(error.description(), QStringLiteral("File not found"));
        QCOMPARE(error.source(), QStringLiteral("clsINI"));
        QCOMPARE(StandardError(5).description(),
                 QStringLiteral("Invalid procedure call or argument"));
        QCOMPARE(StandardError(75).description(), QStringLiteral("Path/File access error"));
    }

    void reportWindowLayout() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        FillReport(report);
        report.show();
        // Positions are measured further down, so the window has to be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        QCOMPARE(report.windowTitle(), QStringLiteral("Tapeshelf Error"));
        QCOMPARE(report.lbl[0]->text(), QStringLiteral("A fatal error has occurred"));
        QVERIFY(report.lbl[0]->font().bold());
        QCOMPARE(report.lbl[1]->text(), QStringLiteral("Details"));
        QVERIFY(report.lbl[1]->font().bold());
        QVERIFY(!report.imgIcon->pixmap().isNull());
        // The label shows the information with plain "\n" breaks and without the closing one,
        // though it was set with "\r\n" and a break at the end.
        QCOMPARE(report.lblInfo->text(),
                 QStringLiteral("Error #5\nModule: frm\nProcedure: LoadShows"));
        QVERIFY(report.txtDetails->toPlainText().endsWith(
            QStringLiteral("CallStack:\nModule: frm\tProc: LoadShows")));
        QVERIFY(report.txtDetails->isReadOnly());
        QCOMPARE(report.cmdSave->text(), QStringLiteral("&Save Report"));
        QCOMPARE(report.cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(report.cmdOK->isDefault());

        // Icon top left with the heading beside it, the information below the heading, the
        // details below, Save Report bottom left and OK bottom right.
        const auto at = [&](QWidget* w) { return w->mapTo(&report, QPoint(0, 0)); };
        // at() maps a widget's top left corner into the window's coordinates, so widgets with
        // different parents can be compared.
        QVERIFY(at(report.imgIcon).x() < at(report.lbl[0]).x());
        // Bounds the gap: for an icon at x = 10 that is 32 wide, the heading must start left of
        // 62.
        QVERIFY(at(report.lbl[0]).x() < at(report.imgIcon).x() + report.imgIcon->width() + 20);
        QCOMPARE(at(report.lblInfo).x(), at(report.lbl[0]).x());
        QVERIFY(at(report.imgIcon).y() <= at(report.lbl[0]).y());
        QVERIFY(at(report.lblInfo).y() > at(report.lbl[0]).y());
        QVERIFY(at(report.lbl[1]).y() > at(report.lblInfo).y());
        QVERIFY(at(report.txtDetails).y() > at(report.lbl[1]).y());
        QVERIFY(at(report.cmdSave).y() > at(report.txtDetails).y());
        QCOMPARE(at(report.cmdOK).y(), at(report.cmdSave).y());
        QVERIFY(at(report.cmdSave).x() < report.width() / 2);
        QVERIFY(at(report.cmdOK).x() > report.width() / 2);
    }

    void okClosesTheReport() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        FillReport(report);
        report.show();
        // The window was opened with show(), so no modal loop is running and the click is handled
        // before the next line.
        QTest::mouseClick(report.cmdOK, Qt::LeftButton);
        QVERIFY(!report.isVisible());
        QCOMPARE(report.result(), int(QDialog::Accepted));
    }

    void suggestedLogName_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("suggested");
        // Names are tried in the order Error.log, Error-001.log, Error-002.log, and the first free
        // one wins. That is why a gap is filled, and why Error.log is suggested when only a
        // numbered log exists.
        QTest::newRow("none yet") << QStringList() << "Error.log";
        QTest::newRow("Error.log taken") << QStringList{"Error.log"} << "Error-001.log";
        QTest::newRow("two taken") << QStringList{"Error.log", "Error-001.log"} << "Error-002.log";
        QTest::newRow("a gap is filled")
            << QStringList{"Error.log", "Error-002.log"} << "Error-001.log";
        QTest::newRow("only numbered ones") << QStringList{"Error-001.log"} << "Error.log";
    }
    void suggestedLogName() {
        QFETCH(QStringList, present);
        QFETCH(QString, suggested);
        // Each row gets a new folder, so the files listed in present are the only logs that can
        // influence the name.
        ProgramFolder folder;
        for (const QString& name : present)
            folder.write(name, "old");
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        QCOMPARE(report.SuggestedLogName(), suggested);
    }

    void saveReportWritesTheLog() {
        ProgramFolder folder;
        folder.write(QStringLiteral("Error.log"), "old");
        folder.write(QStringLiteral("Error-001.log"), "old");
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        FillReport(report);
        report.show();
        const QString path = folder.file(QStringLiteral("Error-002.log"));
        // Answers are queued before the click in the order the dialogs appear: first the file
        // choice, then the confirmation.
        dialogs.answerSaveFile(path).answerMessage(MsgAnswer::OK);
        QTest::mouseClick(report.cmdSave, Qt::LeftButton);

        // The first question asked is the file choice; last() further down is the confirmation
        // message.
        const ScriptedDialogs::Question& request = dialogs.asked().at(0);
        QCOMPARE(request.kind, ScriptedDialogs::Kind::SaveFile);
        QCOMPARE(request.request.fileName, QStringLiteral("Error-002.log"));
        QCOMPARE(request.request.title, QStringLiteral("Save error log"));
        QCOMPARE(request.request.filter,
                 QStringLiteral("Log files (*.log)|*.log|All files (*.*)|*.*"));
        QCOMPARE(request.request.folder, folder.path());
        QCOMPARE(request.request.defaultExt, QStringLiteral("log"));

        // The log is title, blank line, information, blank line, details. The information brings
        // its own closing break, so one more makes the blank line, while the details have none and
        // get one at the end.
        QCOMPARE(ReadFileBytes(path),
                 QByteArray("Tapeshelf Error\r\n\r\nError #5\r\nModule: frm\r\nProcedure: "
                            "LoadShows\r\n\r\nDescription: Invalid procedure call or "
                            "argument\r\nSource: Tapeshelf\r\n\r\nCallStack:\r\nModule: "
                            "frm\tProc: LoadShows\r\n"));
        QCOMPARE(dialogs.last().text, QStringLiteral("Error report saved as: ") + path);
        QCOMPARE(dialogs.last().title, QStringLiteral("Error report saved"));
        QCOMPARE(dialogs.last().icon, MsgIcon::Information);
        QCOMPARE(dialogs.last().buttons, MsgButtons::OK);
        QVERIFY(report.isVisible());
        // Nothing left in the queue proves that both prepared answers were used.
        QCOMPARE(dialogs.pending(), 0);
    }

    void cancelledSaveWritesNothing() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        FillReport(report);
        report.show();
        // An empty path stands for a cancelled file choice. Just one question may be recorded, so
        // no message follows the cancel.
        dialogs.answerSaveFile(QString());
        QTest::mouseClick(report.cmdSave, Qt::LeftButton);
        QCOMPARE(dialogs.asked().size(), 1);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(report.isVisible());
    }

    void logThatCannotBeWrittenIsReported() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        frmError report(dialogs, folder.path());
        FillReport(report);
        report.show();
        // The folder "missing" is never created, so opening the log fails and the system's own
        // wording ends the message.
        dialogs.answerSaveFile(folder.file(QStringLiteral("missing/Error.log")))
            .answerMessage(MsgAnswer::OK);
        QTest::mouseClick(report.cmdSave, Qt::LeftButton);
        QCOMPARE(dialogs.last().title, QStringLiteral("Error report not saved"));
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("The error report could not be saved.\r\n\r\n") +
                     QDir::toNativeSeparators(folder.file(QStringLiteral("missing/Error.log"))) +
                     QStringLiteral("\r\n\r\nNo such file or directory"));
        QCOMPARE(dialogs.last().icon, MsgIcon::Critical);
        QVERIFY(report.isVisible());
    }

    // The running program shows the report window itself, with a normal mouse pointer even
    // when the failing procedure left a busy one; the busy pointer returns afterwards.
    void realDialogServiceShowsTheReportWindow() {
        ProgramFolder folder;
        QtDialogs dialogs(folder.path());
        QString title, info, details;
        // Starts as a shape that is neither the busy pointer set below nor the expected arrow. The
        // last check therefore passes only if the timer ran and found an arrow set as override
        // cursor.
        Qt::CursorShape shownWith = Qt::BusyCursor;
        // Must be scheduled before the report is shown: ShowErrorReport() blocks in the window's
        // modal loop, and that loop is what runs this timer. The texts are copied out while the
        // window is open, and the click on OK ends the loop.
        QTimer::singleShot(0, [&] {
            auto* report = qobject_cast<frmError*>(QApplication::activeModalWidget());
            if (!report)
                return;
            title = report->windowTitle();
            info = report->information();
            details = report->details();
            if (QGuiApplication::overrideCursor())
                shownWith = QGuiApplication::overrideCursor()->shape();
            QTest::mouseClick(report->cmdOK, Qt::LeftButton);
        });
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ShowErrorReport(dialogs, QStringLiteral("frmList"), QStringLiteral("LoadList"),
                        AppError(13, QStringLiteral("Type mismatch")));
        // Override cursors form a stack in Qt, so seeing the wait cursor on top again shows that
        // the arrow was taken off. The next line removes the test's own one, which would otherwise
        // stay for later cases.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(title, QStringLiteral("Tapeshelf Error"));
        QCOMPARE(info, Crlf("Error #13\nModule: frmList\nProcedure: LoadList\n"));
        // Called without Guarded(), so the installed stack is empty and the heading stands with
        // nothing below it.
        QCOMPARE(details, QStringLiteral("Description: Type mismatch\r\nSource: Tapeshelf\r\n\r\n"
                                         "CallStack:\r\n"));
        QCOMPARE(shownWith, Qt::ArrowCursor);
    }
};

// The report window is a widget and needs the QApplication that this macro creates. The moc
// include is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(ErrorsTest)
#include "test_errors.moc"
