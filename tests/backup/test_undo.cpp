/*
 * Makes changes with simulated keys, clicks and menu entries, takes them back with undo, and
 * compares the document, the tree, the panel and the state of Save after each move. The Window
 * struct gives every test a shown and active main window on the same three-listing catalog, along
 * with short ways to read its state. Content is compared as the bytes a save would produce, so a
 * change that is only partly undone is noticed even where the screen looks right. The last tests
 * leave the undo history and follow saved files into the backup folder, back through the restore
 * dialog, and the setting for how many are kept.
 */
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "MainWindowFixture.h"
#include "backup/frmRestoreBackup.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "lists/frmSetup.h"
#include "session/BackupStore.h"
#include "support/clsINI.h"

// Undo and redo through the main window: every kind of change taken back and made again,
// with the tree, the panel and the Save command following; the backups restored from the
// File menu.
class UndoTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog() {
        // Listings 1 and 3 share 1977 and listing 2 is alone in 1978, so moves between groups and
        // order within a group can both be tested. Only listing 1 has a full date, a format and a
        // DateAdded. The Radio type has no listing.
        return "<?xml version=\"1.0\"?>\n<Catalog>"
               "<Item ID=\"1\" Type=\"Concert\" Year=\"1977\" Month=\"5\" Day=\"8\" "
               "Venue=\"Barton Hall\" Format=\"FLAC\" DateAdded=\"2001-02-03\"/>"
               "<Item ID=\"2\" Type=\"Concert\" Year=\"1978\" Venue=\"Club\"/>"
               "<Item ID=\"3\" Type=\"Concert\" Year=\"1977\" Venue=\"Winterland\"/>"
               "<Type>Radio</Type></Catalog>\n";
    }

    // The fixture comes first among the members, and the window pointer is just a view of what its
    // start() returned. Tests must not delete the window.
    struct Window {
        MainWindowFixture f;
        frmMain* w = nullptr;
        QString path;
        // The formats are written before the window starts, so FLAC and MP3 have their classes
        // from the beginning. The window must be active before a test goes on, because focus and
        // typed keys depend on it, and expanding the tree makes the listings visible for clicks.
        Window() {
            f.folder.write(QStringLiteral("formats.ini"),
                           "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
            path = f.folder.write(QStringLiteral("Shows.xml"), Catalog());
            w = &f.start(path);
            w->show();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            Tree(*w)->expandAll();
        }
        // Checks for dialog failures at the end of each test that uses a Window, so the tests need
        // not do it themselves.
        ~Window() { QCOMPARE(f.dialogs.failures(), QStringList()); }

        QAction* action(const char* name) const {
            return Find<QAction>(*w, QString::fromLatin1(name));
        }
        bool saveEnabled() const { return action("mnuFileSave")->isEnabled(); }
        QString current() const { return NodeKey(Tree(*w)->currentNode()); }
        // Returns an empty text both for an unknown key and for a top-level node, so comparing
        // with a real key also proves that the node exists.
        QString parentOf(const char* key) const {
            TreeNode* node = FindNode(*w, QString::fromLatin1(key));
            return node && node->parent() ? node->parent()->key() : QString();
        }
        // Reads the document and not the panel, which lets a test tell a change that reached the
        // catalog from one that only shows in a box.
        QString attribute(const char* id, const char* name) const {
            return AttributeText(w->session().document().findItem(QString::fromLatin1(id)), name);
        }
        QLineEdit* box(const char* name) const {
            return Find<QLineEdit>(*w, QString::fromLatin1(name));
        }
        // The catalog as Save would write it: the panel's empty texts do not count.
        QByteArray content() const {
            // Works on a copy because CleanXML alters the document it is given. Cleaning the live
            // one would change the very state the test is looking at.
            pugi::xml_document copy;
            copy.reset(w->session().document().document());
            CleanXML(copy);
            struct Writer : pugi::xml_writer {
                QByteArray bytes;
                // pugixml may hand over the output in several pieces, so each piece is appended.
                void write(const void* data, size_t size) override {
                    bytes.append(static_cast<const char*>(data), qsizetype(size));
                }
            } writer;
            copy.save(writer);
            return writer.bytes;
        }
        // Goes through the menu entry, as a user would. A disabled entry ignores the trigger, so
        // an undo that is wrongly unavailable shows up as an unchanged value in the next
        // comparison.
        void undo() { action("mnuEditUndo")->trigger(); }
        void redo() { action("mnuEditRedo")->trigger(); }
    };

  private slots:
    // Fixes the places, texts and shortcuts of the entries. With nothing done yet, both are
    // disabled and their texts name no change.
    void theUndoEntriesComeFirstInTheEditMenu() {
        Window t;
        const QList<QAction*> entries = Find<QMenu>(*t.w, "mnuEdit")->actions();
        QCOMPARE(entries[0]->objectName(), QStringLiteral("mnuEditUndo"));
        QCOMPARE(entries[1]->objectName(), QStringLiteral("mnuEditRedo"));
        QCOMPARE(entries[0]->text(), QStringLiteral("&Undo"));
        QCOMPARE(entries[1]->text(), QStringLiteral("Re&do"));
        QCOMPARE(entries[0]->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
        QCOMPARE(entries[1]->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        QVERIFY(!entries[0]->isEnabled());
        QVERIFY(!entries[1]->isEnabled());
        const QList<QAction*> file = Find<QMenu>(*t.w, "mnuFile")->actions();
        // Looked up by position so that the next line but one can check that Save follows directly
        // after it.
        const int restore = file.indexOf(t.action("mnuFileRestoreBackup"));
        QCOMPARE(file[restore]->text(), QStringLiteral("Restore &Backup..."));
        QCOMPARE(file[restore + 1], t.action("mnuFileSave"));
    }

    // Typing in one box is one step until the focus leaves it; Ctrl+Z in the box undoes the
    // catalog's step (the box has no history of its own).
    void typingIsOneStepAndCtrlZWorksInTheBox() {
        Window t;
        SelectNode(*t.w, QStringLiteral("s1"));
        QLineEdit* venue = t.box("txtVenue");
        venue->setFocus();
        // Moves the cursor to the end without selecting, so the typed text is added and does not
        // replace the venue.
        venue->end(false);
        QTest::keyClicks(venue, QStringLiteral(" East"));
        // Five keys were typed, and the single Ctrl+Z below has to take back all five.
        QCOMPARE(t.attribute("1", "Venue"), QStringLiteral("Barton Hall East"));
        QCOMPARE(t.action("mnuEditUndo")->text(), QStringLiteral("&Undo Venue change"));
        QVERIFY(t.saveEnabled());
        QVERIFY(FindNode(*t.w, QStringLiteral("s1"))->text().contains(QStringLiteral("East")));

        QTest::keyClick(venue, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(t.attribute("1", "Venue"), QStringLiteral("Barton Hall"));
        QCOMPARE(venue->text(), QStringLiteral("Barton Hall"));
        QVERIFY(!FindNode(*t.w, QStringLiteral("s1"))->text().contains(QStringLiteral("East")));
        // The catalog is again as it was opened, so there is nothing to save, and that one step
        // was the whole history.
        QVERIFY(!t.saveEnabled());
        QVERIFY(!t.action("mnuEditUndo")->isEnabled());
        // Refreshing the panel after an undo must not take the focus away, or the next shortcut
        // would go elsewhere.
        QVERIFY(venue->hasFocus());

        // Redo has two shortcuts. Ctrl+Y is tried here, and Ctrl+Shift+Z after another undo.
        QTest::keyClick(venue, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(venue->text(), QStringLiteral("Barton Hall East"));
        QVERIFY(t.saveEnabled());
        QTest::keyClick(venue, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(venue, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.attribute("1", "Venue"), QStringLiteral("Barton Hall East"));

        // Another box, and the same box after the focus came back: steps of their own.
        QLineEdit* source = t.box("txtSource");
        // From here the history holds three steps: " East" in the venue, "SBD" in the source and
        // "!" in the venue. The first undo may take back only "!", although both venue edits were
        // made in the same box, and the second takes back "SBD" and leaves " East" in place.
        source->setFocus();
        QTest::keyClicks(source, QStringLiteral("SBD"));
        venue->setFocus();
        venue->end(false);
        QTest::keyClicks(venue, QStringLiteral("!"));
        t.undo();
        QCOMPARE(t.attribute("1", "Venue"), QStringLiteral("Barton Hall East"));
        QCOMPARE(t.attribute("1", "Source"), QStringLiteral("SBD"));
        QCOMPARE(t.action("mnuEditUndo")->text(), QStringLiteral("&Undo Source change"));
        t.undo();
        // The listing had no Source before, so undo has to bring back its absence.
        QCOMPARE(t.attribute("1", "Source"), QString());
    }

    // An undo of one listing's edit puts its node back among its group's listings in their
    // order (moved when its text passed another's, in place otherwise), the panel showing the
    // restored value, and the group's totals follow the listing's picture.
    void undoOfOneListingKeepsTheGroupInOrder() {
        Window t;
        // The row is looked up again on each call, since the checks are about a node that moves.
        const auto row = [&](const char* key) {
            return FindNode(*t.w, QString::fromLatin1(key))->row();
        };
        // Also read anew each time, because the totals are part of the year node's text.
        const auto group = [&] { return FindNode(*t.w, QStringLiteral("y1977"))->text(); };
        // Listing 3 gets listing 1's date: their venues order them.
        SelectNode(*t.w, QStringLiteral("s3"));
        // The fourth letter of the name picks the value: 'M' of cboMonth gives "5" and 'D' of
        // cboDay gives "8", the month and day of listing 1.
        for (const char* name : {"cboMonth", "cboDay"}) {
            QComboBox* box = Find<QComboBox>(*t.w, QString::fromLatin1(name));
            box->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QString::fromLatin1(name[3] == 'M' ? "5" : "8"));
        }
        // With equal dates "Barton Hall" comes before "Winterland".
        QCOMPARE(row("s1"), 0);
        QCOMPARE(row("s3"), 1);
        const QString totals = group();
        // One lossless listing, none in the second figure, two in total: listing 3 has no format
        // and counts in the total alone.
        QVERIFY(totals.endsWith(QStringLiteral("( 1 / 0 / 2 )")));

        SelectNode(*t.w, QStringLiteral("s1"));
        QLineEdit* venue = t.box("txtVenue");
        venue->setFocus();
        venue->selectAll();
        // "Zoo" sorts after "Winterland", so listing 1 moves from row 0 to row 1 while it is being
        // edited.
        QTest::keyClicks(venue, QStringLiteral("Zoo"));
        QCOMPARE(row("s1"), 1);
        t.undo();
        QCOMPARE(row("s1"), 0);
        QCOMPARE(row("s3"), 1);
        QCOMPARE(venue->text(), QStringLiteral("Barton Hall"));
        // The selection has to follow the node when undo moves it, or the panel would belong to
        // another listing.
        QCOMPARE(t.current(), QStringLiteral("s1"));
        t.redo();
        QCOMPARE(row("s1"), 1);
        QCOMPARE(venue->text(), QStringLiteral("Zoo"));
        // Brings "Barton Hall" back, so the next part starts from row 0 again.
        t.undo();

        // Renamed in place: the same row, the new text.
        venue->setFocus();
        venue->end(false);
        // "Barton Hall East" still sorts before "Winterland", so this edit changes the text and
        // not the row.
        QTest::keyClicks(venue, QStringLiteral(" East"));
        t.undo();
        QCOMPARE(row("s1"), 0);
        QCOMPARE(venue->text(), QStringLiteral("Barton Hall"));
        QVERIFY(!FindNode(*t.w, QStringLiteral("s1"))->text().contains(QStringLiteral("East")));

        QComboBox* format = Find<QComboBox>(*t.w, "icbFormat");
        // Found by its data and not by position, so the test does not depend on the order of the
        // list.
        format->setCurrentIndex(format->findData(QStringLiteral("MP3")));
        // Listing 1 moves from the first figure to the second, and the total stays at 2.
        QVERIFY(group().endsWith(QStringLiteral("( 0 / 1 / 2 )")));
        t.undo();
        QCOMPARE(group(), totals);
        QCOMPARE(format->currentData().toString(), QStringLiteral("FLAC"));
    }

    // The kind selects the branch that makes the change, and the caption is what the Undo and Redo
    // entries must add to their names. The third column has a second use: the test selects that
    // listing before the change, or s1 when the column is empty.
    void everyChangeIsAStep_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shows");  // the node undo shows (empty: not checked)
        QTest::newRow("date") << "date"
                              << "Year change"
                              << "s1";
        QTest::newRow("format") << "format"
                                << "Format change"
                                << "s2";
        QTest::newRow("wrong date") << "wrong date"
                                    << "Wrong Date change"
                                    << "s1";
        QTest::newRow("clear date") << "clear date"
                                    << "Date Added change"
                                    << "s1";
        QTest::newRow("notes") << "notes"
                               << "Set/Show Notes change"
                               << "s3";
        QTest::newRow("new source") << "new source"
                                    << "New Source"
                                    << "";
        QTest::newRow("copy") << "copy"
                              << "Copy Listing"
                              << "";
        QTest::newRow("delete") << "delete"
                                << "Delete Listing"
                                << "s3";
        QTest::newRow("icon click") << "icon click"
                                    << "Format change"
                                    << "s1";
        QTest::newRow("popup format") << "popup format"
                                      << "Format change"
                                      << "s1";
        QTest::newRow("types") << "types"
                               << "Types change"
                               << "";
        QTest::newRow("web sources") << "web sources"
                                     << "Web Sources change"
                                     << "";
    }
    // Runs every kind of change through the same cycle: change, undo, redo, undo. The content is
    // recorded before and after the change, so undo must restore the first bytes exactly and redo
    // the second. A new kind needs a row above and a branch here, because an unknown kind falls
    // into the last branch.
    void everyChangeIsAStep() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, shows);
        Window t;
        // Selected before the first content is recorded, so the selection itself is not part of
        // the change under test.
        const QString listing = shows.isEmpty() ? QStringLiteral("s1") : shows;
        SelectNode(*t.w, listing);
        const QByteArray before = t.content();
        const int listings = t.w->shownCount();

        if (kind == QLatin1String("date")) {
            // The year is typed digit by digit, yet it has to end as one step, with the listing
            // under the 1978 node.
            QComboBox* year = Find<QComboBox>(*t.w, "cboYear");
            year->setFocus();
            year->lineEdit()->selectAll();
            QTest::keyClicks(year->lineEdit(), QStringLiteral("1978"));
            QCOMPARE(t.parentOf("s1"), QStringLiteral("y1978"));
        } else if (kind == QLatin1String("format")) {
            // Listing 2 had neither a format nor a DateAdded. Choosing a format fills in both, and
            // since one undo must restore the old content, the two attributes belong to a single
            // step.
            Find<QComboBox>(*t.w, "icbFormat")->setCurrentIndex(1);
            QCOMPARE(t.attribute("2", "DateAdded"), QStringLiteral("2010-06-15"));
        } else if (kind == QLatin1String("wrong date")) {
            QTest::mouseClick(Find<QCheckBox>(*t.w, "chkWrongDate"), Qt::LeftButton);
        } else if (kind == QLatin1String("clear date")) {
            QTest::mouseClick(Find<QToolButton>(*t.w, "cmdClearDate"), Qt::LeftButton);
        } else if (kind == QLatin1String("notes")) {
            auto* notes = Find<QPlainTextEdit>(*t.w, "txtSetNotes");
            notes->setFocus();
            QTest::keyClicks(notes, QStringLiteral("encore"));
        } else if (kind == QLatin1String("new source")) {
            t.action("mnuFileNewSource")->trigger();
        } else if (kind == QLatin1String("copy")) {
            t.action("mnuEditCopyListing")->trigger();
        } else if (kind == QLatin1String("delete")) {
            // The deletion asks first, so the Yes has to be waiting before the entry is triggered.
            t.f.dialogs.answerMessage(MsgAnswer::Yes);
            t.action("mnuEditDeleteListing")->trigger();
            QVERIFY(!FindNode(*t.w, QStringLiteral("s3")));
        } else if (kind == QLatin1String("icon click")) {
            // The click goes to the viewport because that is the widget that receives a tree's
            // mouse events, and the rectangle is taken to be in its coordinates. A click on the
            // icon changes the format, so the caption is the same as for the format box.
            const QRect icon = SelectedListingIconRect(*t.w);
            QTest::mouseClick(Tree(*t.w)->viewport(), Qt::LeftButton, {}, icon.center());
        } else if (kind == QLatin1String("popup format")) {
            Entry(*t.w, "mnuPopupFormat", 2)->trigger();
            QCOMPARE(t.attribute("1", "Format"), QStringLiteral("MP3"));
        } else {
            // Types and web sources share the setup dialog, so one branch serves both and only the
            // menu entry differs. The prompt's answer is scripted inside the function because it
            // is needed only once Add is clicked.
            const bool types = kind == QLatin1String("types");
            t.f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
                t.f.dialogs.answerPrompt(QStringLiteral("Live"));
                QTest::mouseClick(static_cast<frmSetup&>(dialog).cmdAdd, Qt::LeftButton);
                // The dialog is rejected, and still the added entry is expected in the catalog as
                // a step: adding takes effect at once and does not wait for an OK.
                dialog.reject();
                return int(QDialog::Rejected);
            });
            t.action(types ? "mnuOptionsSetupTypes" : "mnuWebSourcesSetup")->trigger();
            if (types)
                QVERIFY(TypeEntry(*t.w, QStringLiteral("Live")));
        }
        const QByteArray after = t.content();
        // Without this check a branch that did nothing would pass, since undo would then have
        // nothing to restore.
        QVERIFY(after != before);
        QVERIFY(t.saveEnabled());
        QCOMPARE(t.action("mnuEditUndo")->text(), QStringLiteral("&Undo ") + caption);

        t.undo();
        QCOMPARE(t.content(), before);
        QVERIFY(!t.saveEnabled());
        // Matters for the kinds that add or remove a listing: a copy must disappear from the count
        // and a deleted one must return to it.
        QCOMPARE(t.w->shownCount(), listings);
        QCOMPARE(t.action("mnuEditRedo")->text(), QStringLiteral("Re&do ") + caption);
        // Undo selects the listing it changed and opens it for editing. For the deleted listing
        // this means that the restored node becomes the current one.
        if (!shows.isEmpty()) {
            QCOMPARE(t.current(), shows);
            QVERIFY(Editor(*t.w)->isEnabled());
        }
        // Both checks run for all kinds. They matter for the date, which had moved s1 to 1978, and
        // for the types, which had added "Live".
        QCOMPARE(t.parentOf("s1"), QStringLiteral("y1977"));
        QVERIFY(!TypeEntry(*t.w, QStringLiteral("Live")));

        t.redo();
        QCOMPARE(t.content(), after);
        QVERIFY(t.saveEnabled());
        // A redone step must be undoable again, with the same result as the first time.
        t.undo();
        QCOMPARE(t.content(), before);
    }

    // Save follows the state that was last written and not the mere presence of steps. After the
    // save, undo moves away from the file and enables Save, and redo returns to the file's state
    // and disables it.
    void undoAfterSaveEnablesSave() {
        Window t;
        SelectNode(*t.w, QStringLiteral("s2"));
        t.box("txtVenue")->setFocus();
        QTest::keyClicks(t.box("txtVenue"), QStringLiteral(" B"));
        t.action("mnuFileSave")->trigger();
        QVERIFY(!t.saveEnabled());
        t.undo();
        QVERIFY(t.saveEnabled());
        QCOMPARE(t.box("txtVenue")->text(), QStringLiteral("Club"));
        t.redo();
        QVERIFY(!t.saveEnabled());
        // Opening a catalog starts a new history.
        t.undo();
        // The undo above left the catalog different from its file, so opening asks about saving
        // first. The No and the file name have to be scripted in that order. The same path is
        // opened again, so only the history and the Save state can differ.
        t.f.dialogs.answerMessage(MsgAnswer::No).answerOpenFile(t.path);
        t.action("mnuFileOpenCatalog")->trigger();
        QVERIFY(!t.action("mnuEditUndo")->isEnabled());
        QVERIFY(!t.action("mnuEditRedo")->isEnabled());
        QVERIFY(!t.saveEnabled());
    }

    void aBackupIsRestoredFromTheFileMenu() {
        Window t;
        // Nothing has been saved yet, so there is no backup, and a message takes the place of the
        // dialog.
        t.f.dialogs.answerMessage(MsgAnswer::OK);
        t.action("mnuFileRestoreBackup")->trigger();
        QCOMPARE(t.f.dialogs.last().text,
                 QStringLiteral("There are no backups of Shows yet.  Each Save keeps the file it "
                                "replaces as a backup."));
        // Each save keeps the file it replaces. The first save puts the "Club" version aside and
        // the second the "First" version, while "Second" is in the catalog itself.
        for (const char* venue : {"First", "Second"}) {
            SelectNode(*t.w, QStringLiteral("s2"));
            t.box("txtVenue")->setFocus();
            t.box("txtVenue")->selectAll();
            QTest::keyClicks(t.box("txtVenue"), QString::fromLatin1(venue));
            t.action("mnuFileSave")->trigger();
        }
        const QByteArray saved = ReadFileBytes(t.path);
        // A file by a backup's name that is no catalog: listed as such, and not restored.
        QFile notACatalog(BackupStore(t.f.folder.path()).folderFor(t.path) +
                          QStringLiteral("/Shows 2099-01-01 00.00.00.xml"));
        QVERIFY(notACatalog.open(QIODevice::WriteOnly));
        notACatalog.write("not a catalog");
        notACatalog.close();
        QStringList rows;
        bool stayedOpen = false;
        t.f.dialogs.driveModal(QStringLiteral("frmRestoreBackup"), [&](QDialog& dialog) {
            auto& window = static_cast<frmRestoreBackup&>(dialog);
            // The listings are counted after the window shows.
            if (!QTest::qWaitFor([&] { return window.countsShown(); }, 10000))
                return int(QDialog::Rejected);
            // The third column holds the number of listings, or a note in its place when the file
            // cannot be read as a catalog.
            for (int i = 0; i < window.lst->topLevelItemCount(); ++i)
                rows << window.lst->topLevelItem(i)->text(2);
            // Row 0 is the file that is no catalog. Pressing OK on it has to leave the dialog open
            // for another choice.
            window.lst->setCurrentItem(window.lst->topLevelItem(0));
            QTest::mouseClick(window.cmdOK, Qt::LeftButton);
            stayedOpen = window.isVisible() && window.result() != QDialog::Accepted;
            // The oldest: the catalog as it was opened.
            window.lst->setCurrentItem(window.lst->topLevelItem(2));
            QTest::mouseClick(window.cmdOK, Qt::LeftButton);
            return dialog.result();
        });
        t.action("mnuFileRestoreBackup")->trigger();
        // Two real backups with three listings each stand below the false one, newest first.
        QCOMPARE(rows, (QStringList{QStringLiteral("not a catalog"), QStringLiteral("3"),
                                    QStringLiteral("3")}));
        QVERIFY(stayedOpen);
        // "Club" shows that the oldest backup was taken. The row between would have given "First",
        // and no restore at all would have left "Second".
        QCOMPARE(t.attribute("2", "Venue"), QStringLiteral("Club"));
        QVERIFY(FindNode(*t.w, QStringLiteral("s2"))->text().contains(QStringLiteral("Club")));
        QVERIFY(t.saveEnabled());
        // The restored content is an unsaved change in the window. The file still holds "Second"
        // until the user saves.
        QCOMPARE(ReadFileBytes(t.path), saved);
    }

    // Tries a number and then a text that is no number. The number must reach the session and the
    // settings file, and the text must bring a message and leave the earlier 3 in force.
    void theNumberOfBackupsIsAnOption() {
        Window t;
        t.f.dialogs.answerPrompt(QStringLiteral("3"));
        t.action("mnuOptionsBackupsKept")->trigger();
        QCOMPARE(t.f.dialogs.last().title, QStringLiteral("Backups Kept"));
        QCOMPARE(t.w->session().backupsKept(), 3);
        // Loaded from disk after the option was set, so this checks the written file and not the
        // session.
        clsINI settings(t.f.dialogs);
        settings.LoadINI(t.f.folder.file(QStringLiteral("tapeshelf.ini")));
        QCOMPARE(settings.ReadString(QStringLiteral("Settings"), QStringLiteral("BackupsKept")),
                 QStringLiteral("3"));
        // Two replies are queued because a refused entry leads from the prompt straight to a
        // message.
        t.f.dialogs.answerPrompt(QStringLiteral("none")).answerMessage(MsgAnswer::OK);
        t.action("mnuOptionsBackupsKept")->trigger();
        QCOMPARE(t.f.dialogs.last().text,
                 QStringLiteral("Please enter a whole number from 1 to 1000."));
        QCOMPARE(t.w->session().backupsKept(), 3);
    }
};

// Each test slot builds its own Window, so the tests may be run singly or in another order.
QTEST_MAIN(UndoTest)
#include "test_undo.moc"
