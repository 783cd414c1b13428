/*
 * Opens the category lists and the recording type setup from the main window's menus and checks
 * titles, entries, the exported file and the catalog afterwards. Start() prepares formats and
 * catalog, and OpenList() scripts the modal list window and returns what it showed. Scripts and
 * answers are queued before the action is triggered, because the dialog runs and closes inside
 * trigger(). The lists are built from what the tree shows, so a filter or search changes both
 * their entries and the total in the title.
 */
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "lists/frmList.h"
#include "lists/frmSetup.h"
#include "search/frmSearch.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

// The View menu's category lists and the setup of recording types, over the whole program.
// The fixture holds lossless, lossy, flag-0, no-format and wrong-date listings.
class ListsTest : public QObject {
    Q_OBJECT

    struct Shown {
        // A copy of what the list window displayed, in its row order, which stays readable after
        // the window has closed.
        QString title;
        QStringList entries;
    };

    // Brings every test to the same starting point: formats known, catalog open, wrong-date
    // listings visible. The returned window belongs to the fixture and must not be used after it.
    static frmMain& Start(MainWindowFixture& f) {
        // Formats are known, so opening the catalog asks nothing; "Odd" is neither class.
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nOdd=Other\r\n");
        const QString path = f.folder.copyFixture(QStringLiteral("lists/Lists.xml"));
        frmMain& w = f.start(path);
        // The action is a toggle, so it is triggered only when off. Triggering it blindly would
        // hide the wrong-date listings if they were already shown.
        if (!Find<QAction>(w, "mnuEditShowWrongDate")->isChecked())
            Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
        return w;
    }

    // Opens list `index` from the View menu and reads it; `whileOpen` runs before it closes.
    static Shown OpenList(MainWindowFixture& f, int index,
                          const std::function<void(frmList&)>& whileOpen = {}) {
        Shown shown;
        // The callback runs while the window is open, during trigger() below, and fills the local
        // by reference. Title and rows are read before whileOpen, so nothing that does can alter
        // the result.
        f.dialogs.driveModal(QStringLiteral("frmList"), [&](QDialog& dialog) {
            auto& list = static_cast<frmList&>(dialog);
            shown = {list.windowTitle(), RowTexts(list.lst->model())};
            if (whileOpen)
                whileOpen(list);
            // Closing through close() sends the window its close event, after whileOpen has had
            // the chance to move or resize it.
            list.close();
            return int(QDialog::Rejected);
        });
        Entry(*f.window, "mnuListType", index)->trigger();
        return shown;
    }

    // Looks in the catalog's own Type elements, with an exact and case-sensitive match, not in the
    // menus or the tree.
    static bool HasType(frmMain& w, const QString& name) {
        for (pugi::xml_node type : w.session().document().catalog().children("Type"))
            if (ElementText(type) == name)
                return true;
        return false;
    }

  private slots:
    void fourListsOverWhatTheTreeShows_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("lossless") << 0 << "List: Lossless - 2 out of 8"
                                  << QStringList{"1994 - Best", "1994-05-17 - Hall"};
        // The order ignores case: "garage" comes before "Zoo", although a plain character
        // comparison would put the capital first.
        const QStringList lossy{"1995-06-01 - arena", "1996-03-04 - Studio", "garage - 1990",
                                "Zoo - 1991"};
        QTest::newRow("lossy") << 1 << "List: Lossy - 4 out of 8" << lossy;
        // Need Lossless joins the 4 lossy listings and the 2 without a format, which gives 6. With
        // the 2 lossless ones that makes the total of 8, so the wrong-date listing and the one in
        // the Odd format are not counted.
        QTest::newRow("need lossless")
            << 2 << "List: Need Lossless - 6 out of 8"
            << QStringList{"1993 - Demos",        "1995-02-03 - Barn", "1995-06-01 - arena",
                           "1996-03-04 - Studio", "garage - 1990",     "Zoo - 1991"};
        QTest::newRow("do not have") << 3 << "List: Do Not Have - 2 out of 8"
                                     << QStringList{"1993 - Demos", "1995-02-03 - Barn"};
    }
    void fourListsOverWhatTheTreeShows() {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        MainWindowFixture f;
        frmMain& w = Start(f);
        // The listings that no list takes are in the tree all the same.
        QCOMPARE(NodeImage(FindNode(w, "s6")), QStringLiteral("WrongDate"));
        QCOMPARE(NodeImage(FindNode(w, "s4")), QStringLiteral("FormatOdd"));
        const Shown shown = OpenList(f, index);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.entries, entries);
        // No script is left waiting, so the list window really was opened.
        QCOMPARE(f.dialogs.pending(), 0);
    }

    void filteredTreeLimitsTheLists() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        Entry(w, "mnuViewFilter", 1)->trigger();  // Lossless Only
        const Shown lossy = OpenList(f, 1);
        // The total shrinks with the tree: only the 2 lossless listings remain under the filter,
        // and none of them is lossy.
        QCOMPARE(lossy.title, QStringLiteral("List: Lossy - 0 out of 2"));
        QVERIFY(lossy.entries.isEmpty());
        QCOMPARE(OpenList(f, 0).entries, (QStringList{"1994 - Best", "1994-05-17 - Hall"}));
    }

    void afterASearchOnlyTheMatchesCount() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        // Venues holding an "a": Hall, arena, Barn, Wrong Hall (wrong date) and garage.
        f.dialogs.driveModal(QStringLiteral("frmSearch"), [](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            QTest::keyClicks(search.txtVenue, QStringLiteral("a"));
            QTest::mouseClick(search.cmdOK, Qt::LeftButton);
            return search.result();
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();
        // Shows that the search itself worked: s6, Wrong Hall, is a match and stays in the tree,
        // while s3 is gone.
        QVERIFY(FindNode(w, "s6"));
        QVERIFY(!FindNode(w, "s3"));
        const Shown need = OpenList(f, 2);
        // Five venues match, but the wrong-date one is not counted, which leaves 4. Hall is
        // lossless already, so 3 are needed.
        QCOMPARE(need.title, QStringLiteral("List: Need Lossless - 3 out of 4"));
        QCOMPARE(need.entries,
                 (QStringList{"1995-02-03 - Barn", "1995-06-01 - arena", "garage - 1990"}));
    }

    void exportProposesTheListsNameAndWritesItsOrder() {
        MainWindowFixture f;
        Start(f);
        const QString path = f.folder.file(QStringLiteral("need.txt"));
        OpenList(f, 2, [&](frmList& list) {
            f.dialogs.answerSaveFile(path);
            list.mnuFileExport->trigger();
            // The proposed name is the category alone, without the "List: " prefix and the counts
            // of the window title.
            QCOMPARE(f.dialogs.last().request.fileName, QStringLiteral("Need Lossless.txt"));
            QCOMPARE(f.dialogs.last().request.folder, f.folder.path());
        });
        // Compared as bytes, so the line ends count too: CR LF after each entry, the last one
        // included.
        QCOMPARE(ReadFileBytes(path),
                 QByteArray("1993 - Demos\r\n1995-02-03 - Barn\r\n1995-06-01 - arena\r\n"
                            "1996-03-04 - Studio\r\ngarage - 1990\r\nZoo - 1991\r\n"));
    }

    void listWindowReopensWhereItWasClosed() {
        MainWindowFixture f;
        Start(f);
        QRect placed;
        OpenList(f, 0, [&](frmList& list) {
            list.setGeometry(60, 70, list.width() + 120, list.height() + 40);
            // Taken from pos() and not from the geometry, because pos() includes the window frame
            // and is the value compared again below.
            placed = QRect(list.pos(), list.size());
        });
        clsINI settings(f.dialogs);
        settings.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        // The stored position is the pixel value times 15, so an x of 60 is written as 900.
        QCOMPARE(settings.ReadString("List", "Left"), QString::number(placed.x() * 15));
        QRect again;
        // Lossless was moved and Do Not Have is opened, so the two lists share one stored place.
        OpenList(f, 3, [&](frmList& list) { again = QRect(list.pos(), list.size()); });
        QCOMPARE(again, placed);
    }

    void setupTypes_usedTypesComeBackUnusedStayRemoved() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
            auto& setup = static_cast<frmSetup&>(dialog);
            // Remove the used "Soundboard" and the unused "Unused".
            for (int i = 0; i < 2; ++i) {
                // Row 0 both times, since the second type moves up once the first is removed. Each
                // deletion asks its own question and needs its own answer.
                setup.lst->setCurrentRow(0);
                f.dialogs.answerMessage(MsgAnswer::Yes);
                QTest::mouseClick(setup.cmdDelete, Qt::LeftButton);
            }
            // A QVERIFY cannot stand here, as it returns without a value and this callback must
            // return an int.
            if (setup.lst->count() != 0 || HasType(w, "Soundboard") || HasType(w, "Unused"))
                qWarning("the dialog did not remove both types");
            // Leaving with Escape does not bring the deletions back. Soundboard returns because
            // listing 9 still uses it, while Unused has no listing and stays away.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        Find<QAction>(w, "mnuOptionsSetupTypes")->trigger();
        QVERIFY(HasType(w, "Soundboard"));
        QVERIFY(!HasType(w, "Unused"));
        QVERIFY(TypeEntry(w, "Soundboard"));
        QVERIFY(!TypeEntry(w, "Unused"));
        QVERIFY(FindNode(w, "s9"));
        QCOMPARE(NodeKey(FindNode(w, "s9")->parent()), QStringLiteral("Soundboard"));
        QVERIFY(w.session().isModified());
    }

    void setupTypes_renamedUsedTypeComesBackBesideTheNewName() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
            auto& setup = static_cast<frmSetup&>(dialog);
            setup.lst->setCurrentRow(0);
            // Queued before the double click, which opens the prompt for the new name.
            f.dialogs.answerPrompt(QStringLiteral("Desk"));
            const QRect rect = setup.lst->visualItemRect(setup.lst->item(0));
            QTest::mouseClick(setup.lst->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(setup.lst->viewport(), Qt::LeftButton, {}, rect.center());
            setup.cmdOK->click();
            return dialog.result();
        });
        Find<QAction>(w, "mnuOptionsSetupTypes")->trigger();
        // Both the dialog script and the prompt's answer were used, so the double click did start
        // the renaming.
        QCOMPARE(f.dialogs.pending(), 0);
        QVERIFY(HasType(w, "Desk"));
        QVERIFY(HasType(w, "Soundboard"));
        QVERIFY(TypeEntry(w, "Desk"));
        // Renaming a type leaves the listings alone: listing 9 still says Soundboard, so that type
        // is put back next to Desk and keeps the listing under it.
        QCOMPARE(AttributeText(w.session().document().findItem("9"), "Type"),
                 QStringLiteral("Soundboard"));
        QCOMPARE(NodeKey(FindNode(w, "s9")->parent()), QStringLiteral("Soundboard"));
    }
};

QTEST_MAIN(ListsTest)
#include "test_lists.moc"
