/*
 * Drives the main window through its file commands and checks the dialogs shown, the state of the
 * session and the files on disk. Open() writes a small catalog and starts the window on it.
 * Answers are queued in f.dialogs before the command runs, in the order the questions will come,
 * because the dialogs are answered while trigger(), save() or close() is still running. Files are
 * read back from disk to see what was really written. Two tests lower the file size limit of the
 * whole process and put it back before their first check.
 */
#include <sys/resource.h>
#include <unistd.h>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <csignal>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// The file commands: New Catalog, Open Catalog, recent files, Save, the desktop shortcut,
// Refresh.
class FileCommandsTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& items) {
        return "<?xml version=\"1.0\"?>\n<Catalog>" + items + "</Catalog>\n";
    }

    // formats.ini is written before start(), so that FLAC already has its class when the catalog
    // opens. The reference returned comes from f.start(), so use it only while f lives.
    static frmMain& Open(MainWindowFixture& f, const QByteArray& items,
                         const QString& name = QStringLiteral("Shows.xml")) {
        f.folder.write(QStringLiteral("formats.ini"), "[Formats]\r\nFLAC=Lossless\r\n");
        frmMain& w = f.start(f.folder.write(name, Catalog(items)));
        w.show();
        return w;
    }

    // Every element below the root has an attribute or content, no attribute is empty.
    static void ExpectClean(const QString& path) {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but the
        // caller goes on to its next line.
        CatalogDocument saved;
        QVERIFY(saved.load(path));
        QVERIFY(saved.catalog());
        for (const pugi::xpath_node& found : saved.selectNodes(QStringLiteral("//*"))) {
            const pugi::xml_node element = found.node();
            for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
                QVERIFY2(*a.value(), a.name());
            // The root is exempt because a catalog without listings is saved as a bare root.
            if (element != saved.catalog())
                QVERIFY2(element.first_attribute() || element.first_child(), element.name());
        }
    }

    // Call it straight after the failed save, while the failure message is still the last dialog.
    // It also requires Save to stay enabled, since the changes have not reached the disk.
    static void ExpectSaveFailure(MainWindowFixture& f, frmMain& w, const QString& path) {
        QCOMPARE(f.dialogs.last().kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Critical);
        QVERIFY2(f.dialogs.last().text.startsWith(
                     QStringLiteral("The catalog could not be saved.\r\n\r\n") +
                     QDir::toNativeSeparators(path)),
                 qPrintable(f.dialogs.last().text));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
    }

  private slots:
    // The fixture holds an empty Seeder, an empty SetList and an empty Type element, and the two
    // clicks below add an empty WrongDate. Saving has to drop all four and keep what has content.
    void saveCleansWritesAndShowsTheListingAgain() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994' Venue='Hall' Seeder='' Format='FLAC'>"
                          "<SetList></SetList></Item><Item ID='2' Year='1995'/>"
                          "<Type/><Type>Soundboard</Type>");
        SelectNode(w, QStringLiteral("s2"));
        // s1 is selected last, so the typing and the clicks that follow go to listing 1.
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtStoredIn"), QStringLiteral("Shelf"));
        QTest::mouseClick(Find<QCheckBox>(w, "chkWrongDate"), Qt::LeftButton);
        QTest::mouseClick(Find<QCheckBox>(w, "chkWrongDate"),
                          Qt::LeftButton);  // WrongDate now present and empty
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());

        QVERIFY(w.session().save());
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        ExpectClean(w.session().path());
        CatalogDocument saved;
        QVERIFY(saved.load(w.session().path()));
        const pugi::xml_node one = saved.findItem(QStringLiteral("1"));
        // Neither the fixture nor the test gives listing 1 a Type, so Concert comes from the
        // program.
        QCOMPARE(AttributeText(one, "Type"), QStringLiteral("Concert"));
        QCOMPARE(AttributeText(one, "Stored"), QStringLiteral("Shelf"));
        QVERIFY(!one.attribute("WrongDate"));
        QVERIFY(!one.attribute("Seeder"));
        QVERIFY(!one.child("SetList"));
        // Of the two Type elements the empty one goes and Soundboard stays, which leaves 1.
        QCOMPARE(saved.selectNodes(QStringLiteral("/Catalog/Type")).size(), size_t(1));

        // The panel shows the listing again, with fresh texts that take edits.
        QVERIFY(Editor(w)->isEnabled());
        QCOMPARE(AttributeText(Editor(w)->listing(), "ID"), QStringLiteral("1"));
        // The saved file has no SetList for this listing, yet the document in memory has one
        // again. The text typed next must land in that element, not in one the save threw away.
        QVERIFY(Editor(w)->listing().child("SetList"));
        Find<QPlainTextEdit>(w, "txtSetList")->setFocus();
        QTest::keyClicks(Find<QPlainTextEdit>(w, "txtSetList"), QStringLiteral("Intro"));
        QCOMPARE(ElementText(Editor(w)->listing().child("SetList")), QStringLiteral("Intro"));

        // The word Intro has not been saved. Clearing the flag gives it up, and the catalog is
        // then read again from the file written above.
        w.session().setModified(false);
        w.OpenCatalog(w.session().path());
        QVERIFY(FindNode(w, QStringLiteral("s1")));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void saveOfAnEmptyCatalogKeepsTheRoot() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Type></Type><WebSource/>");
        // Nothing was edited, so the flag is set by hand. Both elements of the fixture are empty
        // and go, while the root must remain.
        w.session().setModified(true);
        QVERIFY(w.session().save());
        CatalogDocument saved;
        QVERIFY(saved.load(w.session().path()));
        QVERIFY(saved.catalog());
        QVERIFY(!saved.catalog().first_child());
    }

    // One row takes away the right to create files in the folder, the other lets a write start and
    // then fail at the size limit.
    void aFailedSaveSaysSoAndLeavesTheFile_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("write refused") << false;
    }
    void aFailedSaveSaysSoAndLeavesTheFile() {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && geteuid() == 0)
            QSKIP("Permissions do not hold back the superuser; the other row covers it.");
        MainWindowFixture f;
        f.folder.write(QStringLiteral("formats.ini"), "[Formats]\r\n");
        // The catalog gets a folder of its own, so that only this one is locked and the fixture's
        // own folder stays writable.
        QDir(f.folder.path()).mkdir(QStringLiteral("locked"));
        const QString path = f.folder.write(QStringLiteral("locked/Shows.xml"),
                                            Catalog("<Item ID='1' Year='1994' Venue='Hall'/>"));
        const QByteArray before = ReadFileBytes(path);
        frmMain& w = f.start(path);
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" Two"));

        const QFile::Permissions permissions = QFile::permissions(QFileInfo(path).absolutePath());
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        // Growing a file beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default.
        // With the signal ignored the write fails with an error instead, which the program can
        // report.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        if (readOnlyFolder) {
            // Read and search rights stay, so the catalog can still be read, but no file can be
            // created in the folder or removed from it.
            QFile::setPermissions(QFileInfo(path).absolutePath(),
                                  QFile::ReadOwner | QFile::ExeOwner);
        } else {
            limit.rlim_cur = 16;  // no file may grow beyond 16 bytes
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        f.dialogs.answerMessage(MsgAnswer::OK);
        const bool result = w.session().save();
        // The limit, the signal handler and the permissions are put back before the first check,
        // because a failed check leaves the function at once and would carry them into the tests
        // that follow. Only the soft limit was lowered, so raising it again needs no privilege.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QFile::setPermissions(QFileInfo(path).absolutePath(), permissions);

        QVERIFY(!result);
        ExpectSaveFailure(f, w, path);
        QCOMPARE(ReadFileBytes(path), before);
        // Exactly one file in the folder means the failed attempt left no partly written one
        // behind.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Shows.xml")});
        // The panel still writes, and the next save goes through.
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral("!"));
        // ' Two' and '!' were typed on either side of the failed save, so Hall Two! shows that the
        // panel still writes to the listing and lost nothing.
        QCOMPARE(AttributeText(Editor(w)->listing(), "Venue"), QStringLiteral("Hall Two!"));
        QVERIFY(w.session().save());
        CatalogDocument reread;
        QVERIFY(reread.load(path));
        QCOMPARE(AttributeText(reread.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Hall Two!"));
    }

    void aFailedSaveOnCloseKeepsTheWindowOpen() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        const QString path = w.session().path();
        const QByteArray before = ReadFileBytes(path);
        w.session().setModified(true);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        // A catalog with this one listing needs far more than 16 bytes, so the save cannot
        // complete.
        limit.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        // Yes answers the question whether to save, OK dismisses the failure message. Closing must
        // then be refused, or the unsaved changes would be lost with the window.
        f.dialogs.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::OK);
        const bool closed = f.close();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!closed);
        QVERIFY(w.isVisible());
        ExpectSaveFailure(f, w, path);
        QCOMPARE(ReadFileBytes(path), before);
        // With the limit lifted, the window is closed by giving up the changes, so no second save
        // is tried.
        f.dialogs.answerMessage(MsgAnswer::No);
        QVERIFY(f.close());
    }

    void saveNeverWritesADocumentThatReplacedTheOpenOne() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        const QString path = w.session().path();
        const QByteArray before = ReadFileBytes(path);
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" Two"));
        // A catalog of the earlier layout whose conversion is declined.
        const QString old = f.folder.write(QStringLiteral("Old.xml"), Catalog(""));
        // The user file beside it is what makes Old.xml a catalog of the earlier layout.
        f.folder.write(QStringLiteral("Old User.xml"), "<User/>");
        f.dialogs.answerMessage(MsgAnswer::No);
        w.OpenCatalog(old);
        // The session still names the first catalog although its document is gone. A save that
        // went by the path alone would write the wrong document over Shows.xml.
        QCOMPARE(w.session().path(), path);
        // The changes went with the document they were made in: there is nothing to save.
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());

        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!w.session().save());
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save"));
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("No catalog is open, so nothing was saved."));
        // Neither the typed ' Two' nor the other document has reached the file.
        QCOMPARE(ReadFileBytes(path), before);
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void newCatalogWritesAnEmptyCatalogAndOpensIt() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        const QString first = w.session().path();
        const QString path = f.folder.file(QStringLiteral("Fresh.xml"));
        f.dialogs.answerSaveFile(path);
        Find<QAction>(w, "mnuFileNewCatalog")->trigger();
        const FileDialogRequest& request = f.dialogs.last().request;
        QCOMPARE(request.title, QStringLiteral("New Catalog"));
        QCOMPARE(request.filter, QStringLiteral("XML Files (*.xml)|*.xml|All files (*.*)|*.*"));
        QCOMPARE(request.defaultExt, QStringLiteral("xml"));
        QCOMPARE(request.folder, f.folder.path());
        // The dialog starts in the folder of the open catalog but proposes no name, unlike Open
        // Catalog, which proposes the open file.
        QVERIFY(request.fileName.isEmpty());

        CatalogDocument written;
        QVERIFY(written.load(path));
        QVERIFY(written.catalog());
        QVERIFY(!written.catalog().first_child());
        QCOMPARE(w.session().path(), path);
        // The newest file comes first, so the new catalog stands before the one it replaced.
        QCOMPARE(w.session().recentFiles(), (QStringList{path, first}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Fresh"));
        QCOMPARE(Tree(w)->topLevelNodeCount(), 0);
    }

    void newCatalogThatCannotBeWrittenKeepsTheOpenOne() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        const QString first = w.session().path();
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" Two"));
        f.dialogs.answerMessage(MsgAnswer::No);  // the save question
        // The folder named missing was never made, so the new file cannot be created.
        f.dialogs.answerSaveFile(f.folder.file(QStringLiteral("missing/Fresh.xml")));
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileNewCatalog")->trigger();
        QCOMPARE(f.dialogs.last().title, QStringLiteral("New Catalog"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Critical);
        QCOMPARE(w.session().path(), first);
        // The No declined a save but did not discard the edit: as the new catalog never came to
        // be, the old document keeps Hall Two and can still be saved.
        QCOMPARE(AttributeText(w.session().document().findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Hall Two"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QVERIFY(w.session().save());
        QVERIFY(ReadFileBytes(first).contains("Hall Two"));
    }

    void newCatalogCancelledAtTheQuestionChangesNothing() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        w.session().setModified(true);
        f.dialogs.answerMessage(MsgAnswer::Cancel);
        Find<QAction>(w, "mnuFileNewCatalog")->trigger();
        // Cancel has to stop the command before the file dialog, and no answer is queued for one.
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::SaveFile), 0);
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
    }

    void openCatalogProposesTheOpenOne() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        const QString other =
            f.folder.write(QStringLiteral("Other.xml"), Catalog("<Item ID='5' Type='Album'/>"));
        f.dialogs.answerOpenFile(other);
        Find<QAction>(w, "mnuFileOpenCatalog")->trigger();
        const FileDialogRequest& request = f.dialogs.last().request;
        QCOMPARE(request.title, QStringLiteral("Open Catalog"));
        QCOMPARE(request.filter, QStringLiteral("XML Files (*.xml)|*.xml|All files (*.*)|*.*"));
        QCOMPARE(request.folder, f.folder.path());
        QCOMPARE(request.fileName, f.folder.file(QStringLiteral("Shows.xml")));
        QCOMPARE(w.session().path(), other);
        QVERIFY(FindNode(w, QStringLiteral("s5")));

        // An empty file name stands for a cancelled dialog and leaves the open catalog in place.
        f.dialogs.answerOpenFile(QString());
        Find<QAction>(w, "mnuFileOpenCatalog")->trigger();
        QCOMPARE(w.session().path(), other);
    }

    // Open Catalog asks first; after No the next catalog opens and Save keeps its state, after
    // Yes the changes are written first, Cancel offers no dialog at all.
    void openCatalogAfterUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes saves, then opens") << int(MsgAnswer::Yes) << true << true;
        QTest::newRow("No opens without saving") << int(MsgAnswer::No) << true << false;
        QTest::newRow("Cancel keeps the catalog") << int(MsgAnswer::Cancel) << false << false;
    }
    void openCatalogAfterUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(bool, written);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        const QString first = w.session().path();
        const QByteArray before = ReadFileBytes(first);
        const QString other =
            f.folder.write(QStringLiteral("Other.xml"), Catalog("<Item ID='5' Type='Album'/>"));
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral("Hall"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        f.dialogs.answerMessage(MsgAnswer(answer));
        // A file answer is queued only where the dialog is expected; after Cancel the command must
        // end before it.
        if (opened)
            f.dialogs.answerOpenFile(other);
        Find<QAction>(w, "mnuFileOpenCatalog")->trigger();
        QCOMPARE(f.dialogs.asked().first().text, QStringLiteral("Save your changes?"));
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::OpenFile), opened ? 1 : 0);
        QCOMPARE(w.session().path(), opened ? other : first);
        // The fixture has no Venue, so the word Hall can only be in the file if the typed text was
        // saved.
        QCOMPARE(ReadFileBytes(first).contains("Hall"), written);
        if (!written)
            QCOMPARE(ReadFileBytes(first), before);
        // Yes leaves nothing unsaved, No opens the other catalog unchanged; Cancel keeps Save
        // as it was.
        QCOMPARE(Find<QAction>(w, "mnuFileSave")->isEnabled(), !written && !opened);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void recentFileAfterUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("No opens with Save disabled") << int(MsgAnswer::No) << true;
        QTest::newRow("Cancel keeps the changes") << int(MsgAnswer::Cancel) << false;
    }
    void recentFileAfterUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        MainWindowFixture f;
        const QString other = f.folder.write(QStringLiteral("Other.xml"), Catalog(""));
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        w.OpenCatalog(other);
        w.OpenCatalog(f.folder.file(QStringLiteral("Shows.xml")));
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" Two"));
        // Shows, Other and Shows again were opened in turn, so the recent list reads Shows, Other
        // and entry 1 is Other.xml.
        QCOMPARE(Entry(w, "mnuFileMRU", 1)->data().toString(), other);
        f.dialogs.answerMessage(MsgAnswer(answer));
        Entry(w, "mnuFileMRU", 1)->trigger();
        QCOMPARE(f.dialogs.last().text, QStringLiteral("Save your changes?"));
        QCOMPARE(w.session().path() == other, opened);
        // Save is the opposite of opened: No gives a freshly opened catalog with nothing to save,
        // Cancel leaves the edit waiting.
        QCOMPARE(Find<QAction>(w, "mnuFileSave")->isEnabled(), !opened);
        if (!opened)
            QCOMPARE(AttributeText(w.session().document().findItem(QStringLiteral("1")), "Venue"),
                     QStringLiteral("Hall Two"));
    }

    void shortcutNamesTheCatalogForTheProgram_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "Shows.xml";
        // Quotes, the dollar sign, backticks and the backslash mean something to a shell, and %f
        // is a field code in desktop entries.
        QTest::newRow("odd characters") << "My \"odd\" $HOME %f `x` \\ 'show'.xml";
    }
    void shortcutNamesTheCatalogForTheProgram() {
        QFETCH(QString, fileName);
        MainWindowFixture f;
        frmMain& w = Open(f, "");
        // Opened through the menu: a command line loses its double quotes.
        w.OpenCatalog(f.folder.write(fileName, Catalog("")));
        QCOMPARE(QFileInfo(w.session().path()).fileName(), fileName);
        f.dialogs.answerPrompt(QStringLiteral("My shows"));
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QCOMPARE(f.dialogs.last().kind, ScriptedDialogs::Kind::Prompt);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Shortcut Name"));
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("This will create a shortcut to this catalog on your desktop.\r\n"
                                "\r\nPlease enter a name for the shortcut."));
        QCOMPARE(f.shell.shortcuts.size(), 1);
        QCOMPARE(f.shell.shortcuts[0].name, QStringLiteral("My shows"));
        QCOMPARE(f.shell.shortcuts[0].target, QStringLiteral("/usr/bin/tapeshelf"));
        // The catalog lies in the fixture's folder, so the file name alone is passed. It is handed
        // over unescaped, as one argument.
        QCOMPARE(f.shell.shortcuts[0].arguments, QStringList{fileName});
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void shortcutProposesCatalogAndProgramName() {
        MainWindowFixture f;
        frmMain& w = Open(f, "");
        // First an empty name is entered, later the prompt is cancelled, which is the nullopt
        // answer; neither makes a shortcut.
        f.dialogs.answerPrompt(QString());
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QCOMPARE(f.dialogs.last().information, QStringLiteral("Shows Tapeshelf"));
        QVERIFY(f.shell.shortcuts.isEmpty());
        f.dialogs.answerPrompt(std::nullopt);
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QVERIFY(f.shell.shortcuts.isEmpty());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void shortcutToACatalogElsewhereNamesItsFullPath() {
        MainWindowFixture f;
        // Open() would write into the fixture's folder, so the catalog is written by hand into a
        // second temporary folder. Its full path must then be the argument.
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(QStringLiteral("Away.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Catalog(""));
        file.close();
        frmMain& w = f.start(path);
        f.dialogs.answerPrompt(QStringLiteral("Away"));
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QCOMPARE(f.shell.shortcuts.size(), 1);
        QCOMPARE(f.shell.shortcuts[0].arguments, QStringList{path});
    }

    void aShortcutThatCannotBeMadeSaysSo_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("failed") << int(ShortcutResult::Failed) << "Error creating shortcut."
                                << int(MsgIcon::None);
        QTest::newRow("unusable name")
            << int(ShortcutResult::InvalidName)
            << "\"Name\" cannot be used as the name of a shortcut.  Please try another name."
            << int(MsgIcon::Information);
    }
    void aShortcutThatCannotBeMadeSaysSo() {
        QFETCH(int, result);
        QFETCH(QString, text);
        QFETCH(int, icon);
        MainWindowFixture f;
        frmMain& w = Open(f, "");
        // The outcome is fixed before the command runs, because the attempt is made as soon as the
        // prompt is answered.
        f.shell.shortcutResult = ShortcutResult(result);
        f.dialogs.answerPrompt(QStringLiteral("Name")).answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QCOMPARE(f.dialogs.last().text, text);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Shortcut Name"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(int(f.dialogs.last().icon), icon);
    }

    void anExistingShortcutIsReplacedOnlyWhenTheUserSaysSo_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("attempts");
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << 2;
        QTest::newRow("No") << int(MsgAnswer::No) << 1;
    }
    void anExistingShortcutIsReplacedOnlyWhenTheUserSaysSo() {
        QFETCH(int, answer);
        QFETCH(int, attempts);
        MainWindowFixture f;
        frmMain& w = Open(f, "");
        // The first attempt reports Exists and the second Created. After No there is no second
        // attempt, so its result stays unused and attempts is 1.
        f.shell.shortcutResults = {ShortcutResult::Exists, ShortcutResult::Created};
        f.dialogs.answerPrompt(QStringLiteral("Shows")).answerMessage(MsgAnswer(answer));
        Find<QAction>(w, "mnuFileMakeCatalogShortcut")->trigger();
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("There is a shortcut named \"Shows\" on your desktop already.  "
                                "Do you want to replace it?"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::YesNo);
        QCOMPARE(f.shell.shortcuts.size(), attempts);
        // The first attempt does not ask to replace; only the one after Yes does, so an existing
        // shortcut is not overwritten unasked.
        QVERIFY(!f.shell.shortcuts[0].replaceExisting);
        if (attempts == 2)
            QVERIFY(f.shell.shortcuts[1].replaceExisting);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void refreshRebuildsTheTreeFromTheDocument() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        // The listing is added straight to the document, past the window, so the tree knows
        // nothing of it until Refresh.
        pugi::xml_node added = w.session().document().catalog().append_child("Item");
        SetAttributeText(added, "ID", QStringLiteral("2"));
        SetAttributeText(added, "Type", QStringLiteral("Album"));
        QVERIFY(!FindNode(w, QStringLiteral("s2")));
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QVERIFY(FindNode(w, QStringLiteral("s2")));
        QVERIFY(FindNode(w, QStringLiteral("s1")));
    }

    void exitClosesTheWindow() {
        MainWindowFixture f;
        frmMain& w = Open(f, "");
        // The catalog is unchanged, so no save question is expected and no answer is queued.
        Find<QAction>(w, "mnuFileExit")->trigger();
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(FileCommandsTest)
#include "test_file.moc"
