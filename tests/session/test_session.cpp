/*
 * Drives CatalogSession through opening, saving, leaving and creating catalogs, with real files in
 * a folder of the test's own. Each test builds a Fixture, scripts the user's answers and then
 * calls the session; the answers come first because the questions are put during the call. An open
 * replaces the document, sets the modified flag anew and updates the recent files, which the
 * settings keep under MRU. A save takes the document back to the session's path and signals its
 * start and end. The tests then compare the session's state, the questions asked and the files on
 * disk.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogPreload.h"
#include "catalog/ListingSummary.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

namespace {
// The items go in as they stand, without escaping, so a test can pass other children of the root
// than Item as well.
QByteArray Catalog(const QByteArray& items) {
    return "<?xml version=\"1.0\"?>\n<Catalog>" + items + "</Catalog>\n";
}
}  // namespace

// The catalog session on its own: no window, the questions answered by the script.
class SessionTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The members are destroyed in reverse order, so the session goes first, while the
        // settings it points to still exist.
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI settings{dialogs};
        CatalogSession session{dialogs, folder.path()};
        Fixture() {
            // The settings are loaded first because setSettings reads the recent files from them.
            // In a new folder that list is empty.
            settings.LoadINI(folder.file(QStringLiteral("tapeshelf.ini")));
            session.setSettings(&settings);
        }
        QString write(const QString& name, const QByteArray& items = "<Item ID='1'/>") {
            return folder.write(name, Catalog(items));
        }
    };

  private slots:
    void openReadsTheCatalogAndStartsUnchanged() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        QSignalSpy replaced(&f.session, &CatalogSession::documentReplaced);
        // Set beforehand so that the check below proves that the open resets it. No question is
        // asked either: open does not ask about unsaved changes, so a caller who wants that calls
        // mayLeaveCatalog first.
        f.session.setModified(true);
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(f.session.isOpen());
        QCOMPARE(f.session.path(), path);
        QCOMPARE(f.session.catalogName(), QStringLiteral("Shows"));
        QVERIFY(f.session.document().findItem(QStringLiteral("1")));
        QVERIFY(!f.session.isModified());
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(f.session.recentFiles(), QStringList{path});
        // Key 0 holds the most recent file, and the keys count up from there to the oldest.
        QCOMPARE(f.settings.ReadString(QStringLiteral("MRU"), QStringLiteral("0")), path);
        QVERIFY(f.dialogs.asked().isEmpty());
    }

    // The catalog read ahead at start-up is what the open of that file takes; another file,
    // or the same file changed since, is read by the open itself. Either way the open hands
    // the window the catalog's children, once.
    void openTakesTheCatalogReadAhead() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"),
                                     "<Type>Radio Show</Type><Item ID='1'/><WebSource>x</WebSource>"
                                     "<Item ID='2' Type='Radio Show'/>");
        CatalogPreload preload(path);
        // The session is given a pointer, so the preload has to live until the open that takes it.
        f.session.setPreload(&preload);
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        CatalogSession::OpenedContents opened = f.session.takeOpenedContents();
        QVERIFY(opened.valid);
        QCOMPARE(opened.contents.listings.size(), 2);
        // Equal handles mean the same node, so the contents lead into the session's own document
        // and not into a copy.
        QCOMPARE(opened.contents.listings[1], f.session.document().findItem(QStringLiteral("2")));
        QCOMPARE(opened.contents.types.size(), 1);
        QCOMPARE(opened.contents.webSources.size(), 1);
        QVERIFY(opened.summaries);
        // Summaries and listings run in parallel: index 1 is the Item with ID 2 in both, and its
        // key is the letter s followed by the ID. The Type and the WebSource take up no index.
        QCOMPARE((*opened.summaries)[1].key.toString(), QStringLiteral("s2"));
        // Taking the contents empties them, so a second call gets valid as false.
        QVERIFY(!f.session.takeOpenedContents().valid);

        // Read ahead once only: the next open reads the file (here changed) itself, and hands
        // over the summaries of its listings all the same.
        f.write(QStringLiteral("Shows.xml"), "<Item ID='3'/>");
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(f.session.document().findItem(QStringLiteral("3")));
        opened = f.session.takeOpenedContents();
        QVERIFY(opened.valid);
        QCOMPARE(opened.contents.listings.size(), 1);
        QVERIFY(opened.summaries);
        QCOMPARE(opened.summaries->size(), 1);
        QCOMPARE((*opened.summaries)[0].key.toString(), QStringLiteral("s3"));
        QCOMPARE((*opened.summaries)[0].item, opened.contents.listings[0]);

        // A file changed after it was read ahead is read again.
        CatalogPreload stale(path);
        f.session.setPreload(&stale);
        // ID 3 and ID 4 make files of the same length, so the size cannot give the change away.
        // The 20 ms let the clock move on, so that the new file gets a later time than the one
        // read ahead.
        QTest::qWait(20);
        f.write(QStringLiteral("Shows.xml"), "<Item ID='4'/>");
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(f.session.document().findItem(QStringLiteral("4")));
        QVERIFY(!f.session.document().findItem(QStringLiteral("3")));
        QVERIFY(f.dialogs.asked().isEmpty());

        // A file read ahead that is not well-formed fails as it does when the open reads it,
        // and hands over nothing.
        const QString broken = f.folder.write(QStringLiteral("Broken.xml"), "<Catalog>");
        CatalogPreload brokenAhead(broken);
        f.session.setPreload(&brokenAhead);
        // The preload was given no dialogs to ask with, so the message comes when open takes the
        // failed result.
        f.dialogs.answerMessage(MsgAnswer::OK);
        QCOMPARE(f.session.open(broken), CatalogSession::OpenResult::Failed);
        QCOMPARE(f.dialogs.last().text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Error loading concert data!"));
        QVERIFY(!f.session.takeOpenedContents().valid);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void openFailures_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("missing file") << QByteArray() << "Error loading concert data!"
                                      << "Tapeshelf" << int(MsgIcon::None);
        QTest::newRow("not XML") << QByteArray("<Catalog>") << "Error loading concert data!"
                                 << "Tapeshelf" << int(MsgIcon::None);
        // This file is well-formed XML. What is refused is its root, Other in place of Catalog,
        // and so the text, title and icon differ from those of a file that cannot be read.
        QTest::newRow("no catalog")
            << QByteArray("<?xml version=\"1.0\"?>\n<Other/>")
            << "This file does not appear to be a valid catalog file.  Please try another file."
            << "Invalid file" << int(MsgIcon::Information);
    }
    // A failed open tells the user, empties the document, keeps the path of the catalog
    // open before and takes the file off the recent files.
    void openFailures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        Fixture f;
        const QString good = f.write(QStringLiteral("Good.xml"));
        const QString bad = content.isEmpty() ? f.folder.file(QStringLiteral("Bad.xml"))
                                              : f.folder.write(QStringLiteral("Bad.xml"), content);
        QCOMPARE(f.session.open(good), CatalogSession::OpenResult::Opened);
        // Put on the list by hand, so that there is something to take off: the list is Bad, Good
        // before the open and Good alone after it.
        f.session.addRecentFile(bad);
        f.session.setModified(true);
        f.dialogs.answerMessage(MsgAnswer::OK);
        QCOMPARE(f.session.open(bad), CatalogSession::OpenResult::Failed);
        // The message's first line, then the file and what is wrong with it.
        QCOMPARE(f.dialogs.last().text.section(QStringLiteral("\r\n"), 0, 0), text);
        QVERIFY(f.dialogs.last().text.contains(QDir::toNativeSeparators(bad)));
        QCOMPARE(f.dialogs.last().title, title);
        QCOMPARE(int(f.dialogs.last().icon), icon);
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        QVERIFY(!f.session.isOpen());
        QVERIFY(!f.session.document().catalog());
        // Nothing is open, yet path() still names Good.xml. Code that needs to know whether there
        // is a catalog has to ask isOpen(), not look at the path.
        QCOMPARE(f.session.path(), good);
        QVERIFY(!f.session.isModified());
        QCOMPARE(f.session.recentFiles(), QStringList{good});
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A catalog of the earlier two-file layout is converted first; declined, nothing is read.
    void declinedConversionLeavesTheDocumentEmpty() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        // A file beside the catalog with the same name and " User" added marks the earlier layout,
        // and open asks before it converts.
        f.folder.write(QStringLiteral("Shows User.xml"), "<User/>");
        f.dialogs.answerMessage(MsgAnswer::No);
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Declined);
        QCOMPARE(f.dialogs.count(ScriptedQuestions::Kind::Message), 1);
        QVERIFY(!f.session.isOpen());
        QVERIFY(f.session.recentFiles().isEmpty());
        // The second file is still there, so the layout is unchanged and a later open can ask
        // again.
        QVERIFY(QFile::exists(f.folder.file(QStringLiteral("Shows User.xml"))));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void saveCleansAndWritesTheFile() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"), "<Item ID='1' Venue=''/>");
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        SetAttributeText(f.session.document().findItem(QStringLiteral("1")), "Show", "Late");
        // The spies are made after the open, so its signals do not count. Setting the flag twice
        // and having the save reset it then gives two signals, true and false.
        QSignalSpy modified(&f.session, &CatalogSession::modifiedChanged);
        QSignalSpy before(&f.session, &CatalogSession::aboutToSave);
        QSignalSpy after(&f.session, &CatalogSession::saveFinished);
        QList<bool> busy;
        // A list keeps the order of the calls, so it shows that the pointer was set back at the
        // end and not merely that it was called twice.
        f.session.setBusyPointer([&busy](bool on) { busy << on; });
        f.session.setModified(true);
        f.session.setModified(true);  // no second signal for the same state
        QVERIFY(f.session.save());
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified[0][0].toBool(), true);
        QCOMPARE(modified[1][0].toBool(), false);
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        QCOMPARE(after[0][0].toBool(), true);
        QCOMPARE(busy, (QList<bool>{true, false}));
        // Read from the disk into a document of its own, since the session's document would show
        // Late even if nothing had been written.
        CatalogDocument saved;
        QVERIFY(saved.load(path));
        const pugi::xml_node item = saved.findItem(QStringLiteral("1"));
        QCOMPARE(AttributeText(item, "Show"), QStringLiteral("Late"));
        QVERIFY(!item.attribute("Venue"));  // the empty attribute was cleaned away
        QVERIFY(f.dialogs.asked().isEmpty());
    }

    // The file on disk stays as it was, the user is told, and the changes stay unsaved.
    void failedSaveKeepsTheChanges() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        // A folder where the file was: nothing can replace it.
        QVERIFY(QFile::remove(path));
        // mkdir fails while a file of that name exists, so the file has to be removed first.
        QVERIFY(QDir().mkdir(path));
        f.session.setModified(true);
        QSignalSpy after(&f.session, &CatalogSession::saveFinished);
        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!f.session.save());
        QVERIFY(f.dialogs.last().text.startsWith(
            QStringLiteral("The catalog could not be saved.\r\n\r\n") +
            QDir::toNativeSeparators(path)));
        QVERIFY(f.dialogs.last().text.endsWith(
            QStringLiteral("The file on disk has not been changed.")));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Critical);
        QCOMPARE(after.count(), 1);
        QCOMPARE(after[0][0].toBool(), false);
        QVERIFY(f.session.isModified());
        // The folder is still there: the failed save did not clear it away to make room.
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void saveWithNoCatalogOpenWritesNothing() {
        Fixture f;
        // The flag can be set without a catalog. The save then clears it although it returns
        // false, so false does not mean here that changes are still waiting, as it does after a
        // failed write.
        f.session.setModified(true);
        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!f.session.save());
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("No catalog is open, so nothing was saved."));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Information);
        QVERIFY(!f.session.isModified());
        QVERIFY(QDir(f.folder.path()).entryList({QStringLiteral("*.xml")}).isEmpty());
    }

    void saveQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << true << true;
        // No and Cancel both leave the file alone; they differ in whether the caller may go on.
        QTest::newRow("No") << int(MsgAnswer::No) << true << false;
        QTest::newRow("Cancel") << int(MsgAnswer::Cancel) << false << false;
    }
    void saveQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, mayLeave);
        QFETCH(bool, written);
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(f.session.mayLeaveCatalog());  // nothing unsaved: no question
        QVERIFY(f.dialogs.asked().isEmpty());

        SetAttributeText(f.session.document().findItem(QStringLiteral("1")), "Venue", "Hall");
        f.session.setModified(true);
        f.dialogs.answerMessage(MsgAnswer(answer));
        QCOMPARE(f.session.mayLeaveCatalog(), mayLeave);
        QCOMPARE(f.dialogs.last().text, QStringLiteral("Save your changes?"));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save Confirmation"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::None);
        QCOMPARE(ReadFileBytes(path).contains("Hall"), written);
        // No leaves the flag set, because the changes are still in the document. They are lost
        // only when the caller goes on to replace it.
        QCOMPARE(f.session.isModified(), !written);
    }

    // A save that fails on Yes answers Cancel: leaving would lose the changes.
    void failedSaveOnYesCancels() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        f.session.setModified(true);
        // Two answers in the order of the messages: Yes to the question, then OK to the report of
        // the failed save. The title checked below belongs to the second message, as the
        // question's is Save Confirmation.
        f.dialogs.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::OK);
        QCOMPARE(f.session.askToSave(), CatalogSession::SaveAnswer::Cancel);
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Save"));
        QVERIFY(f.session.isModified());
    }

    // Four at most, most recent first; a longer list from the settings keeps its length.
    void recentFiles() {
        Fixture f;
        QStringList paths;
        // Six files, of which five are opened. The sixth is kept back as a new entry for the
        // longer list.
        for (int i = 0; i < 6; ++i)
            paths << f.write(QStringLiteral("C%1.xml").arg(i));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.session.open(paths[i]), CatalogSession::OpenResult::Opened);
        // Opening C0 to C4 gives five entries for four places, so C0, the oldest, drops off.
        // Opening C2 again then moves it to the front and does not list it twice: C2, C4, C3, C1.
        QCOMPARE(f.session.recentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
        QCOMPARE(f.session.open(paths[2]), CatalogSession::OpenResult::Opened);
        QCOMPARE(f.session.recentFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));

        // The list is the settings file's: a second session reads it back.
        CatalogSession again(f.dialogs, f.folder.path());
        again.setSettings(&f.settings);
        QCOMPARE(again.recentFiles(), f.session.recentFiles());

        // Writes five entries straight into the settings, past the session's own limit of four.
        // The second call of setSettings then reads the list anew.
        for (int i = 0; i < 5; ++i)
            f.settings.WriteValue(QStringLiteral("MRU"), QString::number(i), paths[i]);
        QSignalSpy changed(&again, &CatalogSession::recentFilesChanged);
        again.setSettings(&f.settings);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(again.recentFiles(), paths.mid(0, 5));
        // The list of five stays at five: C5 goes to the front and C4 falls off the end. Removing
        // C1 then leaves C5, C0, C2, C3.
        again.addRecentFile(paths[5]);
        QCOMPARE(again.recentFiles(),
                 (QStringList{paths[5], paths[0], paths[1], paths[2], paths[3]}));
        again.removeRecentFile(paths[1]);
        QCOMPARE(again.recentFiles(), (QStringList{paths[5], paths[0], paths[2], paths[3]}));
        // A new clsINI reads the file from disk and so sees what was really stored. Four keys are
        // left, 0 to 3: key 4 of the longer list has to be deleted, or the next session would
        // bring its file back.
        clsINI reread(f.dialogs);
        reread.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        QCOMPARE(reread.NumberOfKeys(QStringLiteral("MRU")), 4);
        QCOMPARE(reread.ReadString(QStringLiteral("MRU"), QStringLiteral("3")), paths[3]);
    }

    // A new catalog is written as a file of its own; the catalog that is open stays open.
    // A catalog whose bytes were no text in its encoding is read changed: the user is told
    // once, with the file, and the catalog opens with unsaved changes; once saved, it opens
    // as it is. What a conversion cut short left beside the catalog goes on the open.
    void catalogChangedByReadingOpensModified_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");
        // The byte FC is a letter in windows-1252 but never occurs in UTF-8, which is also what
        // XML without a declaration counts as. The escape ends before the r because r is no hex
        // digit; a letter from a to f there would become part of it.
        const QByteArray item("<Catalog><Item ID=\"1\" Venue=\"Z\xFCrich\"/></Catalog>\n");
        QTest::newRow("no declaration") << item << QStringLiteral("read as windows-1252");
        QTest::newRow("declared UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + item
            << QStringLiteral("(the first at line 2, column 31)");
    }
    void catalogChangedByReadingOpensModified() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        Fixture f;
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), bytes);
        // This leftover is not well-formed. The open succeeds all the same and shows a single
        // message, so the file is removed and not taken for the catalog.
        f.folder.write(QStringLiteral("Shows.xml.converted"), "<Catalog>");
        f.dialogs.answerMessage(MsgAnswer::OK);
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QCOMPARE(f.dialogs.asked().size(), 1);
        QVERIFY2(f.dialogs.last().text.contains(notice), qPrintable(f.dialogs.last().text));
        QVERIFY(f.dialogs.last().text.endsWith(QDir::toNativeSeparators(path)));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Tapeshelf"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Exclamation);
        QVERIFY(f.session.isModified());
        QVERIFY(!QFile::exists(path + QStringLiteral(".converted")));

        // The save writes the text as it was read, now valid in the file's encoding, so the second
        // open has nothing to report.
        QVERIFY(f.session.save());
        // Without this the check after the second open would still find the first notice.
        f.dialogs.clear();
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        QVERIFY(f.dialogs.asked().isEmpty());
        QVERIFY(!f.session.isModified());
    }

    void createCatalog() {
        Fixture f;
        const QString path = f.write(QStringLiteral("Shows.xml"));
        QCOMPARE(f.session.open(path), CatalogSession::OpenResult::Opened);
        const QString created = f.folder.file(QStringLiteral("New.xml"));
        QVERIFY(f.session.createCatalog(created));
        CatalogDocument written;
        QVERIFY(written.load(created));
        QVERIFY(written.catalog());
        // Both checks are needed: a missing root has no first child either, so this line alone
        // would also pass for a file without a catalog.
        QVERIFY(!written.catalog().first_child());
        QCOMPARE(f.session.path(), path);

        // The folder "missing" does not exist and createCatalog makes none, so the write fails.
        const QString nowhere = f.folder.file(QStringLiteral("missing/New.xml"));
        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!f.session.createCatalog(nowhere));
        QVERIFY(f.dialogs.last().text.startsWith(
            QStringLiteral("The new catalog could not be written.\r\n\r\n") +
            QDir::toNativeSeparators(nowhere)));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("New Catalog"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Critical);
        QVERIFY(f.session.isOpen());
    }
};

// No window system is needed, since the script answers the questions. SessionTest is declared in
// this source file, so its moc output is included here as well.
QTEST_GUILESS_MAIN(SessionTest)
#include "test_session.moc"
