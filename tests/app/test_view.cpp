/*
 * Starts the main window on small catalogs written to a fixture folder, triggers its View, Edit
 * and Options actions, and compares the tree with the listings that should be left. Expected and
 * actual listings meet as sets of node keys: ListingKeys reads them from the tree and Keys builds
 * them from item IDs. Settings are checked by reading the INI file again from disk rather than by
 * asking the window. Window, scripted dialogs and folder belong to the MainWindowFixture made
 * inside each test, so no state passes from one test to the next.
 */
#include <QAction>
#include <QSet>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

// The Filter submenu, the wrong-date, year-totals and open-most-recent entries.
class ViewTest : public QObject {
    Q_OBJECT

    // One listing of each kind the filters tell apart.
    static QByteArray FilterCatalog() {
        // The five listings share one year, so they hang under a single top-level node. Item 5 has
        // the same format as item 1 and differs in carrying WrongDate, which lets the tests tell
        // the wrong-date rule from the format rule.
        return "<?xml version=\"1.0\"?>\n<Catalog>"
               "<Item ID=\"1\" Year=\"1994\" Month=\"1\" Venue=\"Lossless\" Format=\"FLAC\"/>"
               "<Item ID=\"2\" Year=\"1994\" Month=\"2\" Venue=\"Lossy\" Format=\"MP3\"/>"
               "<Item ID=\"3\" Year=\"1994\" Month=\"3\" Venue=\"Unclassified\" Format=\"Odd\"/>"
               "<Item ID=\"4\" Year=\"1994\" Month=\"4\" Venue=\"None\"/>"
               "<Item ID=\"5\" Year=\"1994\" Month=\"5\" Venue=\"Wrong\" Format=\"FLAC\" "
               "WrongDate=\"1\"/>"
               "</Catalog>\n";
    }

    // "lossless" in lower case is no class: the format counts as flag 0 and is never asked.
    static void WriteFormats(const ProgramFolder& folder) {
        folder.write(QStringLiteral("formats.ini"),
                     "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nOdd=lossless\r\n");
    }

    // Walks exactly two levels, top-level nodes and their children, so a listing nested deeper
    // would be missed. The result is a set: order and duplicates do not matter to a comparison,
    // and a test that cares about order has to look at rows or texts.
    static QSet<QString> ListingKeys(const frmMain& w) {
        QSet<QString> keys;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i)
            for (int j = 0; j < Tree(w)->topLevelNode(i)->childCount(); ++j)
                keys << NodeKey(Tree(w)->topLevelNode(i)->child(j));
        return keys;
    }

    // Keeps the order of the tree, unlike ListingKeys, so a comparison also checks which root
    // comes first.
    static QStringList RootTexts(const frmMain& w) {
        QStringList texts;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i)
            texts << Tree(w)->topLevelNode(i)->text();
        return texts;
    }

    // Collects the position of each ticked entry in ascending order. Comparing the whole list with
    // one index checks both that the right entry is ticked and that no other entry is ticked with
    // it.
    static QList<int> TickedFilters(const frmMain& w) {
        QList<int> ticked;
        for (int i = 0; i < Entries(w, "mnuViewFilter").size(); ++i)
            if (Entry(w, "mnuViewFilter", i)->isChecked())
                ticked << i;
        return ticked;
    }

    // Loads the file anew on each call, so the answer is what the program has written so far and
    // not a value the window holds only in memory.
    static QString Setting(MainWindowFixture& f, const QString& key) {
        clsINI settings(f.dialogs);
        settings.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        return settings.ReadString(QStringLiteral("Settings"), key);
    }

    // Listing nodes are keyed by "s" and the item ID: "3" becomes "s3".
    static QSet<QString> Keys(const QStringList& ids) {
        QSet<QString> keys;
        for (const QString& id : ids)
            keys << QStringLiteral("s") + id;
        return keys;
    }

  private slots:
    // The filter column is the entry's position in the Filter submenu, so reordering the submenu
    // means changing these numbers.
    void filtersShowTheirListings_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("wrongDateShown");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("All") << 0 << true << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("All, no wrong dates") << 0 << false << QStringList{"1", "2", "3", "4"};
        // Item 5 is FLAC too, yet it is missing here even with wrong dates shown: a wrong-date
        // listing does not pass as lossless.
        QTest::newRow("Lossless Only") << 1 << true << QStringList{"1"};
        QTest::newRow("Lossless Only, no wrong dates") << 1 << false << QStringList{"1"};
        QTest::newRow("Lossy Only") << 2 << true << QStringList{"2"};
        QTest::newRow("Lossy Only, no wrong dates") << 2 << false << QStringList{"2"};
        // Item 5 counts as still needed in spite of its FLAC format, next to the lossy,
        // unclassified and formatless listings. Hiding wrong dates then takes out just that one.
        QTest::newRow("Need Lossless") << 3 << true << QStringList{"2", "3", "4", "5"};
        QTest::newRow("Need Lossless, no wrong dates") << 3 << false << QStringList{"2", "3", "4"};
        // Item 3 has a format without a known class and is treated like item 4, which has no
        // format. The lossy item 2 drops out, which is the difference from the filter above.
        QTest::newRow("Do Not Have") << 4 << true << QStringList{"3", "4", "5"};
        QTest::newRow("Do Not Have, no wrong dates") << 4 << false << QStringList{"3", "4"};
    }
    // Combines the two switches in a fixed order: wrong dates first, then the filter. The rows
    // therefore also check that choosing a filter does not bring hidden wrong dates back.
    void filtersShowTheirListings() {
        QFETCH(int, filter);
        QFETCH(bool, wrongDateShown);
        QFETCH(QStringList, shown);
        MainWindowFixture f;
        WriteFormats(f.folder);
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), FilterCatalog());
        frmMain& w = f.start(path);
        // The starting state has all five listings, so whatever is absent later was removed by the
        // actions below.
        QCOMPARE(ListingKeys(w), Keys({"1", "2", "3", "4", "5"}));
        // The entry starts ticked, so one trigger switches it off. Triggering it in the other rows
        // would reverse their meaning.
        if (!wrongDateShown) {
            Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
            QVERIFY(!Find<QAction>(w, "mnuEditShowWrongDate")->isChecked());
        }
        // In the rows with filter 0 this triggers the entry that is already ticked, and it has to
        // stay ticked.
        Entry(w, "mnuViewFilter", filter)->trigger();
        QCOMPARE(TickedFilters(w), QList<int>{filter});
        QCOMPARE(ListingKeys(w), Keys(shown));
        // The year keeps its node even when the filter leaves none of its listings.
        QCOMPARE(Tree(w)->topLevelNodeCount(), 1);
        // The count covers listings only. The year node is not part of it: one listing under 1994
        // gives 1, not 2.
        QCOMPARE(w.shownCount(), shown.size());
        QCOMPARE(f.dialogs.asked().size(), 0);  // no format was asked about
    }

    // A checkable action on its own loses its tick when it is triggered a second time. Entries 0
    // and 2 are each chosen while already ticked, to show that the menu still ends with exactly
    // one tick and the tree still follows it.
    void choosingTheTickedFilterKeepsOneTick() {
        MainWindowFixture f;
        WriteFormats(f.folder);
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), FilterCatalog());
        frmMain& w = f.start(path);
        QCOMPARE(TickedFilters(w), QList<int>{0});
        Entry(w, "mnuViewFilter", 0)->trigger();
        QCOMPARE(TickedFilters(w), QList<int>{0});
        Entry(w, "mnuViewFilter", 2)->trigger();
        Entry(w, "mnuViewFilter", 2)->trigger();
        QCOMPARE(TickedFilters(w), QList<int>{2});
        QCOMPARE(ListingKeys(w), Keys({"2"}));
    }

    // Runs the program twice on one folder. The first run changes the three tick entries and the
    // filter, and the second shows which of them come back.
    void tickEntriesAreRememberedAndTheFilterIsNot() {
        MainWindowFixture f;
        WriteFormats(f.folder);
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), FilterCatalog());
        {
            // The block ends the life of this reference before the second start, which declares a
            // reference of the same name.
            frmMain& w = f.start(path);
            QVERIFY(Find<QAction>(w, "mnuEditShowWrongDate")->isChecked());
            QVERIFY(Find<QAction>(w, "mnuEditShowYearTotals")->isChecked());
            QVERIFY(!Find<QAction>(w, "mnuOptionsOpenMRUOnStartup")->isChecked());
            Entry(w, "mnuViewFilter", 1)->trigger();
            Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
            Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
            Find<QAction>(w, "mnuOptionsOpenMRUOnStartup")->trigger();
            // Read before the window closes, so the settings must be written when the entry is
            // clicked and not only at exit.
            QCOMPARE(Setting(f, "WrongDate"), QStringLiteral("False"));
            QCOMPARE(Setting(f, "YearTotals"), QStringLiteral("False"));
            QCOMPARE(Setting(f, "OpenMRUOnStartup"), QStringLiteral("True"));
            QVERIFY(f.close());
        }
        // Started without a command line: the most recent catalog opens.
        frmMain& w = f.start();
        // No path was given to this start, so the session can know the catalog only from the first
        // run.
        QCOMPARE(w.session().path(), path);
        QCOMPARE(TickedFilters(w), QList<int>{0});
        QVERIFY(!Find<QAction>(w, "mnuEditShowWrongDate")->isChecked());
        QVERIFY(!Find<QAction>(w, "mnuEditShowYearTotals")->isChecked());
        QVERIFY(Find<QAction>(w, "mnuOptionsOpenMRUOnStartup")->isChecked());
        // Item 5 is hidden, so the remembered setting has reached the tree and not just the tick.
        // Items 2 to 4 are shown, so the "Lossless Only" choice of the first run is gone.
        QCOMPARE(ListingKeys(w), Keys({"1", "2", "3", "4"}));
        QCOMPARE(RootTexts(w), QStringList{"1994"});

        // Switches both entries back, to check the opposite value in the file as well and the
        // return of item 5 to a tree that was built without it.
        Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
        Find<QAction>(w, "mnuOptionsOpenMRUOnStartup")->trigger();
        QCOMPARE(Setting(f, "WrongDate"), QStringLiteral("True"));
        QCOMPARE(Setting(f, "OpenMRUOnStartup"), QStringLiteral("False"));
        QCOMPARE(ListingKeys(w), Keys({"1", "2", "3", "4", "5"}));
    }

    // Checks that the totals are only part of the root texts: switching them must leave the nodes
    // and the selection alone.
    void totalsSwitchWithoutRebuilding() {
        MainWindowFixture f;
        WriteFormats(f.folder);
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            "<?xml version=\"1.0\"?>\n<Catalog><Type>Radio Show</Type>"
            "<Item ID=\"1\" Year=\"1994\" Venue=\"A\" Format=\"FLAC\"/>"
            "<Item ID=\"2\" Year=\"1994\" Venue=\"B\" Format=\"MP3\"/>"
            "<Item ID=\"3\" Year=\"1994\" Venue=\"C\"/>"
            "<Item ID=\"4\" Year=\"1994\" Venue=\"D\" Format=\"FLAC\" WrongDate=\"1\"/>"
            "<Item ID=\"5\" Type=\"Radio Show\" Venue=\"E\" Format=\"Odd\"/>"
            "</Catalog>\n");
        frmMain& w = f.start(path);
        // 1994 has four listings but a total of 3, because the wrong-date item 4 is left out, and
        // its FLAC is not in the first figure either. Item 5 has no year and stands under its
        // type. Its unclassified format goes into the second figure, giving 0 / 1 / 1.
        QCOMPARE(RootTexts(w),
                 (QStringList{"1994       ( 1 / 1 / 3 )", "Radio Show       ( 0 / 1 / 1 )"}));
        // The selected listing stays selected: nothing is rebuilt.
        TreeNode* listing = FindNode(w, QStringLiteral("s5"));
        QVERIFY(listing);
        Tree(w)->setCurrentNode(listing);
        // Kept as a pointer on purpose: a rebuilt tree could show the same text, but comparing
        // addresses tells whether this is still the same node.
        TreeNode* year = Tree(w)->topLevelNode(0);

        Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
        QCOMPARE(RootTexts(w), (QStringList{"1994", "Radio Show"}));
        QCOMPARE(Setting(f, "YearTotals"), QStringLiteral("False"));
        QCOMPARE(Tree(w)->topLevelNode(0), year);
        QCOMPARE(Tree(w)->currentNode(), listing);

        Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
        QCOMPARE(RootTexts(w),
                 (QStringList{"1994       ( 1 / 1 / 3 )", "Radio Show       ( 0 / 1 / 1 )"}));
        QCOMPARE(Setting(f, "YearTotals"), QStringLiteral("True"));
        QCOMPARE(Tree(w)->currentNode(), listing);
    }

    // With no nodes there is no text to change, but the setting must still be switched and saved.
    void totalsOnAnEmptyTreeChangeOnlyTheSetting() {
        MainWindowFixture f;
        const QString path =
            f.folder.write(QStringLiteral("Shows.xml"), "<?xml version=\"1.0\"?>\n<Catalog/>\n");
        frmMain& w = f.start(path);
        Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
        QCOMPARE(Tree(w)->topLevelNodeCount(), 0);
        QCOMPARE(Setting(f, "YearTotals"), QStringLiteral("False"));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_MAIN(ViewTest)
#include "test_view.moc"
