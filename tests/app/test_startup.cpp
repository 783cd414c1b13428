/*
 * Starts the main window on prepared folders and command lines, then checks which catalog is open,
 * which recent files are kept, which messages appear and whether closing asks to save. Each test
 * builds its own MainWindowFixture. Files that start-up reads must be written before start(), and
 * dialog answers must be queued before the step that asks for them, which can be start() itself.
 * Results are read from the session, the menu entries and the dialogs' record, and in places from
 * the files on disk, to show that a change was really stored.
 */
#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

// Start-up, opening catalogs, the recent files and the save question on close.
class StartupTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const char* items = "") {
        // With no items this is the smallest catalog that opens. The root's capital C matters:
        // failedOpensShowTheirMessages expects <catalog> to be refused.
        return QByteArray("<?xml version=\"1.0\"?>\n<Catalog>") + items + "</Catalog>\n";
    }

  private slots:
    void missingHelpFileIsReportedOnce() {
        MainWindowFixture f(false, false);
        // The message comes during start(), so its answer has to be waiting by then.
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = f.start();
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("tapeshelf.html was not found.  No help is available."));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("No help file"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Information);
        QVERIFY(!Find<QAction>(w, "mnuHelpContents")->isEnabled());
        // With no catalog open, the caption is the program name alone.
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf"));
    }

    void relativeCommandLineOpensFromProgramFolder() {
        MainWindowFixture f;
        f.folder.write(QStringLiteral("Shows.xml"), Catalog());
        frmMain& w = f.start(QStringLiteral("\"Shows.xml\""));
        // The quotes are dropped and the bare name is resolved against the fixture's folder. The
        // recent list below must hold this full path too, not the name as typed.
        QCOMPARE(w.session().path(), f.folder.file(QStringLiteral("Shows.xml")));
        QCOMPARE(w.session().recentFiles(),
                 QStringList{f.folder.file(QStringLiteral("Shows.xml"))});
        QVERIFY(Find<QAction>(w, "mnuFileNewSource")->isEnabled());
        // The caption is the position counted from 1, with & making the digit the access key, then
        // the file name without its extension.
        QCOMPARE(Entry(w, "mnuFileMRU", 0)->text(), QStringLiteral("&1 Shows"));
    }

    void commandLineNames_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain name") << "Shows.xml"
                                    << "Shows.xml";
        QTest::newRow("quoted name") << "\"Shows.xml\""
                                     << "Shows.xml";
        // Only a pair of quotes around the whole name is removed. Here the name starts with M, so
        // the inner quotes belong to it and must stay.
        QTest::newRow("name holding quotes") << "My \"Best\" Shows.xml"
                                             << "My \"Best\" Shows.xml";
    }
    void commandLineNames() {
        QFETCH(QString, commandLine);
        QFETCH(QString, file);
        MainWindowFixture f;
        // Both files exist in each row, so the session's path shows which one the command line was
        // taken to mean.
        f.folder.write(QStringLiteral("Shows.xml"), Catalog());
        f.folder.write(QStringLiteral("My \"Best\" Shows.xml"), Catalog());
        frmMain& w = f.start(commandLine);
        QCOMPARE(w.session().path(), f.folder.file(file));
    }

    // The file lies outside the fixture's folder, so this fails if an absolute path is looked up
    // there like a bare name.
    void fullPathInQuotesOpensThatPath() {
        MainWindowFixture f;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(QStringLiteral("Tapes.xml"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(Catalog());
        // Closing flushes the data; the window must find the complete file when it starts.
        out.close();
        frmMain& w = f.start(QLatin1Char('"') + path + QLatin1Char('"'));
        QCOMPARE(w.session().path(), path);
    }

    // In the first row <Catalog> takes columns 1 to 9 and <Item> 10 to 15, so the end tag opens at
    // 16 and its name begins at column 18, the position in the message. The second row is
    // well-formed and fails only on the case of its root.
    void failedOpensShowTheirMessages_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // Each names the file ("%1") and says what is wrong with it.
        QTest::newRow("not well-formed")
            << QByteArray("<Catalog><Item></Catalog>")
            << "Error loading concert data!\r\n\r\n%1\r\n\r\nThe file is not well-formed XML "
               "(line 1, column 18): Start-end tags mismatch."
            << "Tapeshelf" << int(MsgIcon::None);
        QTest::newRow("lower-case root")
            << QByteArray("<catalog/>")
            << "This file does not appear to be a valid catalog file.  Please try another "
               "file.\r\n\r\n%1\r\n\r\nIts root element is <catalog>; a catalog's is <Catalog>."
            << "Invalid file" << int(MsgIcon::Information);
    }
    void failedOpensShowTheirMessages() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        MainWindowFixture f;
        const QString bad = f.folder.write(QStringLiteral("Bad.xml"), content);
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = f.start(bad);
        // The message shows the path with the platform's own separators, so the expected text has
        // to be converted the same way.
        QCOMPARE(f.dialogs.last().text, text.arg(QDir::toNativeSeparators(bad)));
        QCOMPARE(f.dialogs.last().title, title);
        QCOMPARE(int(f.dialogs.last().icon), icon);
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        // A file that failed to open must leave no trace: no path, no recent entry, and a tree
        // that cannot be used.
        QVERIFY(w.session().path().isEmpty());
        QVERIFY(w.session().recentFiles().isEmpty());
        QVERIFY(!Tree(w)->isEnabled());
    }

    // Opens five catalogs in turn and then one of them again, checking the order in the session,
    // in the menu and in the settings file.
    void recentFilesKeepFourMostRecentFirst() {
        MainWindowFixture f;
        QStringList paths;
        for (const char* name : {"A", "B", "C", "D", "E"})
            paths << f.folder.write(QString::fromLatin1(name) + QStringLiteral(".xml"), Catalog());
        frmMain& w = f.start();
        for (const QString& path : paths)
            w.OpenCatalog(path);
        // Opening E as the fifth file pushes out A, the oldest.
        QCOMPARE(w.session().recentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
        // C is already in the list, so it moves to the front and the length stays four: E, D, C, B
        // becomes C, E, D, B.
        w.OpenCatalog(paths[2]);
        QCOMPARE(w.session().recentFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
        QStringList captions;
        for (QAction* entry : Entries(w, "mnuFileMRU"))
            captions << entry->text();
        QCOMPARE(captions, (QStringList{"&1 C", "&2 E", "&3 D", "&4 B"}));
        // A separate reader loads the file while the window is still open, so the list must be
        // saved when a catalog opens, not at exit. Keys count from 0 and captions from 1: key 0 is
        // C, key 3 is B.
        clsINI settings(f.dialogs);
        settings.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        QCOMPARE(settings.ReadString(QStringLiteral("MRU"), QStringLiteral("0")), paths[2]);
        QCOMPARE(settings.ReadString(QStringLiteral("MRU"), QStringLiteral("3")), paths[1]);
    }

    // A settings file may hold more than four recent files; all are shown, and a new one
    // pushes only the last out.
    void moreThanFourRecentFilesKeepTheirNumber() {
        MainWindowFixture f;
        QStringList paths;
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            paths << f.folder.write(QString::fromLatin1(name) + QStringLiteral(".xml"), Catalog());
        // Five of the six paths go in under keys 0 to 4; F is held back as the new file. The
        // settings have to be on disk before start() reads them.
        QByteArray settings = "[MRU]\r\n";
        for (int i = 0; i < 5; ++i)
            settings += QByteArray::number(i) + '=' + paths[i].toUtf8() + "\r\n";
        f.folder.write(QStringLiteral("tapeshelf.ini"), settings);
        frmMain& w = f.start();
        QCOMPARE(w.session().recentFiles(), paths.mid(0, 5));
        w.OpenCatalog(paths[5]);
        // F goes to the front and E drops off the end, so the list keeps the length of five it was
        // loaded with and is not cut to four.
        QCOMPARE(w.session().recentFiles(),
                 (QStringList{paths[5], paths[0], paths[1], paths[2], paths[3]}));
        QStringList captions;
        for (QAction* entry : Entries(w, "mnuFileMRU"))
            captions << entry->text();
        QCOMPARE(captions, (QStringList{"&1 F", "&2 A", "&3 B", "&4 C", "&5 D"}));
        clsINI stored(f.dialogs);
        stored.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        // Key 4 is the fifth place, which D now holds after moving down by one.
        QCOMPARE(stored.ReadString(QStringLiteral("MRU"), QStringLiteral("4")), paths[3]);
    }

    void deletedRecentFileFallsBackToOpenCatalog() {
        MainWindowFixture f;
        const QString a = f.folder.write(QStringLiteral("A.xml"), Catalog());
        const QString b = f.folder.write(QStringLiteral("B.xml"), Catalog());
        frmMain& w = f.start();
        // The order matters: opening B and then A puts B at index 1 of the menu and makes A the
        // catalog to fall back to.
        w.OpenCatalog(b);
        w.OpenCatalog(a);
        QFile::remove(b);
        f.dialogs.answerMessage(MsgAnswer::OK);
        Entry(w, "mnuFileMRU", 1)->trigger();
        // Only the text up to the first line break is compared; the lines after it give the path
        // and the reason.
        QCOMPARE(f.dialogs.last().text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Error loading concert data!"));
        QCOMPARE(w.session().path(), a);
        // The missing file also has to leave the recent list, or the menu would keep offering it.
        QCOMPARE(w.session().recentFiles(), QStringList{a});
    }

    void fallbackToAFailingCatalogEndsWithNoneOpen() {
        MainWindowFixture f;
        const QString a = f.folder.write(QStringLiteral("A.xml"), Catalog());
        frmMain& w = f.start(a);
        // A is replaced on disk while it is open, so opening it again fails, and so does falling
        // back to it, since that is the same file.
        f.folder.write(QStringLiteral("A.xml"), "not xml");
        f.dialogs.answerMessage(MsgAnswer::OK);
        w.OpenCatalog(a);
        // A single message for the whole sequence: the failing fallback must not add a second one.
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QVERIFY(w.session().path().isEmpty());
        QVERIFY(!Tree(w)->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf"));
    }

    // Only Cancel keeps the window open. No and Yes both close it and differ in what is on disk
    // afterwards.
    void saveQuestionOnClose_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Cancel keeps the window") << int(MsgAnswer::Cancel) << false;
        QTest::newRow("No closes") << int(MsgAnswer::No) << true;
        QTest::newRow("Yes saves and closes") << int(MsgAnswer::Yes) << true;
    }
    void saveQuestionOnClose() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        MainWindowFixture f;
        const QString a = f.folder.write(QStringLiteral("A.xml"), Catalog());
        frmMain& w = f.start(a);
        // The item goes straight into the XML document, so the modified flag is set by hand to
        // make closing ask.
        w.session().document().catalog().append_child("Item").append_attribute("ID") = "9";
        w.session().setModified(true);
        f.dialogs.answerMessage(MsgAnswer(answer));
        QCOMPARE(f.close(), closed);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QCOMPARE(f.dialogs.last().text, QStringLiteral("Save your changes?"));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save Confirmation"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::None);
        if (MsgAnswer(answer) == MsgAnswer::Yes) {
            // The file is loaded into a new document, because the one in memory would contain item
            // 9 even if nothing had been written.
            CatalogDocument saved;
            QVERIFY(saved.load(a));
            QVERIFY(saved.findItem(QStringLiteral("9")));
        } else {
            // This holds for No as well as Cancel: closing without saving does not clear the flag.
            // The session is read after the close, so the window object must outlive it.
            QVERIFY(w.session().isModified());  // nothing was saved
            QCOMPARE(ReadFileBytes(a), Catalog());
        }
    }

    // With "open most recent" ticked but no recent file, nothing opens and the picker is
    // offered instead, once.
    void openMostRecentWithoutRecentFileOffersThePicker() {
        MainWindowFixture f;
        f.folder.write(QStringLiteral("A.xml"), Catalog());
        // The key 0 is present but has no value; that must count as no recent file, not as a file
        // with an empty name.
        f.folder.write(QStringLiteral("tapeshelf.ini"),
                       "[Settings]\r\nOpenMRUOnStartup=True\r\n[MRU]\r\n0=\r\n");
        frmMain& w = f.start();
        QVERIFY(Find<QAction>(w, "mnuOptionsOpenMRUOnStartup")->isChecked());
        QVERIFY(w.session().path().isEmpty());
        // Start-up itself asks nothing. The picker belongs to the first activation, so its answer
        // is queued only after this check.
        QCOMPARE(f.dialogs.asked().size(), 0);
        f.dialogs.answerPickCatalog(QString());
        RunHandler(w, "Form_Activate");
        // The second activation stands for the user returning to the window; the count below shows
        // that the picker does not come back.
        RunHandler(w, "Form_Activate");
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::PickCatalog), 1);
        QVERIFY(w.session().path().isEmpty());
        QVERIFY(!Tree(w)->isEnabled());
    }

    // A start-up that fails before the catalog document exists is reported, and the first
    // activation then ends the program instead of leaving a window without a document.
    void startUpFailingEarlyEndsAtTheFirstActivation() {
        MainWindowFixture f;
        // A format picture that cannot be read makes the load handler fail, as the procedure name
        // in the report confirms. The report has to be announced to the dialogs before start().
        f.folder.write(QStringLiteral("Formats/Broken.bmp"), "not a picture");
        f.dialogs.expectErrorReport();
        frmMain& w = f.start();
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::ErrorReport), 1);
        QVERIFY(f.dialogs.last().information.contains(QStringLiteral("Procedure: Form_Load")));
        // Here the window is really shown instead of calling Form_Activate. The end comes through
        // the event loop, so the next check keeps processing events until the window is gone or
        // the wait runs out.
        w.show();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(f.dialogs.asked().size(), 1);  // no save question, no picker
    }

    // The counterpart to openMostRecentWithoutRecentFileOffersThePicker: here a file is picked,
    // and it must be the open catalog after both activations.
    void pickerOfferedOnceWhenFolderHoldsCatalogs() {
        MainWindowFixture f;
        const QString a = f.folder.write(QStringLiteral("A.xml"), Catalog());
        frmMain& w = f.start();
        f.dialogs.answerPickCatalog(a);
        RunHandler(w, "Form_Activate");
        RunHandler(w, "Form_Activate");
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::PickCatalog), 1);
        QCOMPARE(w.session().path(), a);
    }
};

// The test slots run one after another in a single process under one QApplication, so each test
// keeps its fixture local and leaves no window for the next.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
