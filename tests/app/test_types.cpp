/*
 * Starts the main window on small catalogs written to the fixture's folder and checks that four
 * views of the recording types agree: the menu entries, the Type box, the tree's root groups and
 * the settings file. A test writes its catalog, opens it, triggers menu entries as clicks, and
 * reads each view back through the static helpers as plain string lists, so order is checked along
 * with content. Entries are addressed by position: the six built-in types take 0 to 5 and the
 * catalog's own follow from 6. The scripted dialogs must get their answers before the action that
 * asks.
 */
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

// The recording types of a catalog, the "Types to Show" menu, its settings and the Type box.
class TypesTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& body) {
        // The body goes in unescaped, so a caller writes XML itself: a type shown as R&B has to be
        // passed as R&amp;B.
        return "<?xml version=\"1.0\"?>\n<Catalog>" + body + "</Catalog>\n";
    }

    static QStringList TypeBox(const frmMain& w) {
        QStringList names;
        for (int i = 0; i < Find<QComboBox>(w, "cboType")->count(); ++i)
            names << Find<QComboBox>(w, "cboType")->itemText(i);
        return names;
    }

    // Names come from the entries' data because the menu text is altered for display: it gets a
    // leading "&" and doubles any "&" of its own. Types in a submenu that has not been shown yet
    // have no entry to list, so call ShowSubmenus first when the catalog has more than 200 types.
    static QStringList EntryNames(const frmMain& w) {
        QStringList names;
        for (QAction* entry : Entries(w, "mnuEditGroupsItem"))
            names << entry->data().toString();
        return names;
    }

    static QStringList Captions(const frmMain& w) {
        QStringList captions;
        for (QAction* entry : Entries(w, "mnuEditGroupsItem"))
            captions << entry->text();
        return captions;
    }

    // Keys stay the same whether year totals are on or off, while the group texts would carry the
    // counts. A year group's key is "y" and the year, a built-in type's is its plural such as
    // "Bootlegs", and a catalog type's is its own name.
    static QStringList RootKeys(const frmMain& w) {
        QStringList keys;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i)
            keys << NodeKey(Tree(w)->topLevelNode(i));
        return keys;
    }

    // Loads the file anew on each call, so the result is what the window has already written to
    // disk, not what it holds in memory. A key that is absent reads as an empty string.
    static QString Setting(MainWindowFixture& f, const QString& section, const QString& key) {
        clsINI settings(f.dialogs);
        settings.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        return settings.ReadString(section, key);
    }

    // Opens each submenu of Types to Show as the user does, and closes it again: their entries
    // are made when they are first shown.
    static void ShowSubmenus(const frmMain& w) {
        for (QAction* top : Find<QMenu>(w, "mnuEditGroups")->actions())
            if (QMenu* more = top->menu()) {
                // popup() returns at once, where exec() would wait for the user. Showing the menu
                // is what makes its entries, and they stay after it is hidden.
                more->popup(QPoint(0, 0));
                more->hide();
            }
    }

    // Gives T1 to Tcount in file order, so type Tn is menu entry 6 + n - 1: T420 is entry 6 + 419.
    static QByteArray ManyTypes(int count) {
        QByteArray types;
        for (int i = 1; i <= count; ++i)
            types += "<Type>T" + QByteArray::number(i) + "</Type>";
        return types;
    }

    static const QStringList kBuiltIn;

  private slots:
    void catalogTypesFollowTheBuiltInOnes() {
        MainWindowFixture f;
        const QString path = f.folder.write(QStringLiteral("Shows.xml"),
                                            Catalog("<Type>Soundboard</Type><Type>Demo</Type>"));
        frmMain& w = f.start(path);
        QCOMPARE(EntryNames(w), kBuiltIn + QStringList({"Soundboard", "Demo"}));
        QCOMPARE(Captions(w), (QStringList{"&Album", "&Concert", "&Bootleg", "&Interview",
                                           "&Outtakes", "&Video", "&Soundboard", "&Demo"}));
        QStringList menuNames, numbered;
        for (const QAction* entry : Find<QMenu>(w, "mnuEditGroups")->actions())
            menuNames << entry->objectName();
        for (int i = 0; i < 8; ++i)
            numbered << QStringLiteral("mnuEditGroupsItem%1").arg(i);
        // Comparing the whole menu with Item0 to Item7 also shows that eight types need no submenu
        // and that nothing else stands between the entries.
        QCOMPARE(menuNames, numbered);
        // No settings were written for this catalog, so this is the default: a type without a
        // stored mark is shown.
        for (QAction* entry : Entries(w, "mnuEditGroupsItem"))
            QVERIFY(entry->isChecked());
        QCOMPARE(TypeBox(w), kBuiltIn + QStringList({"Soundboard", "Demo"}));
        QCOMPARE(Find<QComboBox>(w, "cboType")->itemText(0), QStringLiteral("Album"));

        // Another catalog brings its own types and drops the first one's.
        const QString other =
            f.folder.write(QStringLiteral("Other.xml"), Catalog("<Type>Radio Show</Type>"));
        w.OpenCatalog(other);
        QCOMPARE(EntryNames(w), kBuiltIn + QStringList{"Radio Show"});
        // Six built-in types and Radio Show; a leftover of the first catalog would make the menu
        // longer.
        QCOMPARE(Find<QMenu>(w, "mnuEditGroups")->actions().size(), 7);
        QCOMPARE(TypeBox(w), kBuiltIn + QStringList{"Radio Show"});
    }

    // A catalog of many types: past the first 200 of its own, they go into submenus of 200
    // each, named by their positions, and work as the others do.
    void manyTypesFillSubmenus() {
        MainWindowFixture f;
        const QString path =
            f.folder.write(QStringLiteral("Shows.xml"),
                           Catalog(ManyTypes(450) + "<Item ID=\"1\" Type=\"T420\"/>"));
        frmMain& w = f.start(path);
        // The second round runs on the same catalog opened again, so entries or submenus that
        // piled up instead of being replaced would change the counts.
        for (int round = 0; round < 2; ++round) {
            // Objects released with deleteLater() live until their deferred-delete event is
            // delivered. Delivering those events here keeps leftovers of an earlier menu out of
            // the look-ups by name below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ShowSubmenus(w);
            const QList<QAction*> top = Find<QMenu>(w, "mnuEditGroups")->actions();
            // 450 types are 200 placed directly in the menu and 250 left over, which fill one
            // submenu of 200 and one of 50. The submenus follow the 206 direct entries, at 206 and
            // 207.
            QCOMPARE(top.size(), 6 + 200 + 2);
            QCOMPARE(top[206]->text(), QStringLiteral("Types 201 to 400"));
            QCOMPARE(top[207]->text(), QStringLiteral("Types 401 to 450"));
            QCOMPARE(top[207]->menu()->actions().size(), 50);
            // The last submenu starts at T401, so T420 is its twentieth entry, index 19, while its
            // number in the object name goes on counting across submenus.
            QCOMPARE(top[207]->menu()->actions()[19], Entry(w, "mnuEditGroupsItem", 6 + 419));
            QCOMPARE(EntryNames(w).size(), 456);
            QCOMPARE(TypeBox(w).size(), 456);
            QVERIFY(RootKeys(w).contains(QStringLiteral("T420")));
            w.OpenCatalog(path);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShowSubmenus(w);
        // The click unticks T420. The tree and the settings file are both up to date when
        // trigger() returns, with no refresh or closing needed.
        Entry(w, "mnuEditGroupsItem", 6 + 419)->trigger();
        QVERIFY(!RootKeys(w).contains(QStringLiteral("T420")));
        QCOMPARE(Setting(f, "Shows", "Show-T420"), QStringLiteral("False"));
    }

    // The entries of a submenu not shown yet are made when it is shown: until then their
    // types are hidden, offered and joined as if the entries were there.
    void submenuEntriesBeforeTheyAreShown() {
        // Three listings cover the cases: T420 is hidden by its setting, T300 lies in a submenu
        // and is shown, and Zed is a type the catalog does not list, so it joins as the 451st.
        MainWindowFixture f;
        // The first of a key twice is the one read.
        f.folder.write(QStringLiteral("tapeshelf.ini"),
                       "[Shows]\r\nShow-T420=False\r\nShow-T420=True\r\n");
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            Catalog(ManyTypes(450) + "<Item ID=\"1\" Type=\"T420\"/><Item ID=\"2\" Type=\"T300\"/>"
                                     "<Item ID=\"3\" Type=\"Zed\"/>"));
        frmMain& w = f.start(path);
        QCOMPARE(RootKeys(w), (QStringList{"T300", "Zed"}));
        const QStringList box = TypeBox(w);
        // 451 catalog types with Zed, less the hidden T420, leave 450 beside the six built-in
        // ones.
        QCOMPARE(box.size(), 6 + 450);
        QVERIFY(!box.contains(QStringLiteral("T420")));
        QCOMPARE(box.last(), QStringLiteral("Zed"));
        const QList<QAction*> top = Find<QMenu>(w, "mnuEditGroups")->actions();
        QCOMPARE(top.last()->text(), QStringLiteral("Types 401 to 451"));

        // The trade list offers every type.
        QStringList offered;
        // The script has to be in place before the action below opens the dialog, since a modal
        // dialog keeps trigger() from returning until it is closed. Rejecting it ends the export
        // once the list has been read.
        f.dialogs.driveModal("frmTradeList", [&](QDialog& dialog) {
            const auto* list = dialog.findChild<QListWidget*>("lstTypes");
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            return int(QDialog::Rejected);
        });
        Find<QAction>(w, "mnuFileExportTradeList")->trigger();
        QCOMPARE(offered.size(), 6 + 451);
        // Row 6 + 418 is T419. T420 sits in its usual place although it is unticked: this list
        // does not follow the marks that the Type box follows.
        QCOMPARE(offered.mid(6 + 418, 3), (QStringList{"T419", "T420", "T421"}));
        QCOMPARE(offered.last(), QStringLiteral("Zed"));

        ShowSubmenus(w);
        QCOMPARE(EntryNames(w).size(), 6 + 451);
        // This pointer is good only until the click below, which makes the catalog's entries anew;
        // afterwards the entry is looked up again.
        QAction* t420 = Entry(w, "mnuEditGroupsItem", 6 + 419);
        QCOMPARE(t420->data().toString(), QStringLiteral("T420"));
        QVERIFY(!t420->isChecked());
        QCOMPARE(top.last()->menu()->actions().last(), Entry(w, "mnuEditGroupsItem", 6 + 450));
        QCOMPARE(Entry(w, "mnuEditGroupsItem", 6 + 450)->data().toString(), QStringLiteral("Zed"));
        QVERIFY(Entry(w, "mnuEditGroupsItem", 6 + 450)->isChecked());

        t420->trigger();
        // The file held the key twice and the first one counts, so reading True here means the
        // click changed the line that is read, not just the second one.
        QCOMPARE(Setting(f, "Shows", "Show-T420"), QStringLiteral("True"));
        QCOMPARE(RootKeys(w), (QStringList{"T300", "T420", "Zed"}));
        QVERIFY(TypeBox(w).contains(QStringLiteral("T420")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShowSubmenus(w);
        QVERIFY(Entry(w, "mnuEditGroupsItem", 6 + 419)->isChecked());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void uncheckedTypeIsRememberedPerCatalog() {
        MainWindowFixture f;
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            Catalog("<Type>Demo</Type><Item ID=\"1\" Type=\"Bootleg\" Venue=\"Club\"/>"
                    "<Item ID=\"2\" Year=\"1994\" Venue=\"Hall\"/>"));
        {
            // The block ends the use of this window before the second start, which has only the
            // settings file to learn the marks from.
            frmMain& w = f.start(path);
            QCOMPARE(RootKeys(w), (QStringList{"y1994", "Bootlegs"}));
            // Entry 2 is Bootleg, a built-in type: its mark is stored under the catalog's name
            // just like that of a catalog type.
            Entry(w, "mnuEditGroupsItem", 2)->trigger();
            QVERIFY(!Entry(w, "mnuEditGroupsItem", 2)->isChecked());
            QCOMPARE(RootKeys(w), QStringList{"y1994"});
            QCOMPARE(TypeBox(w),
                     (QStringList{"Album", "Concert", "Interview", "Outtakes", "Video", "Demo"}));
            QCOMPARE(Setting(f, "Shows", "Show-Bootleg"), QStringLiteral("False"));
            QVERIFY(!w.session().isModified());  // the catalog itself did not change
            // Demo has no listing, so the tree cannot show this change; the setting and the Type
            // box after the restart do.
            Entry(w, "mnuEditGroupsItem", 6)->trigger();
            QCOMPARE(Setting(f, "Shows", "Show-Demo"), QStringLiteral("False"));
            // An unticked type leaves the Type box but keeps its menu entry, as otherwise it could
            // not be ticked again.
            QCOMPARE(EntryNames(w), kBuiltIn + QStringList{"Demo"});
            QVERIFY(f.close());
        }
        frmMain& w = f.start(path);
        QVERIFY(!Entry(w, "mnuEditGroupsItem", 2)->isChecked());
        QVERIFY(!Entry(w, "mnuEditGroupsItem", 6)->isChecked());
        QVERIFY(Entry(w, "mnuEditGroupsItem", 1)->isChecked());
        QCOMPARE(TypeBox(w), (QStringList{"Album", "Concert", "Interview", "Outtakes", "Video"}));
        QCOMPARE(RootKeys(w), QStringList{"y1994"});

        // A catalog of another name keeps its own marks.
        const QString other = f.folder.write(QStringLiteral("Other.xml"), Catalog(""));
        w.OpenCatalog(other);
        // Bootleg is still marked False under "Shows", but "Other" has no mark of its own, so the
        // default applies.
        QVERIFY(Entry(w, "mnuEditGroupsItem", 2)->isChecked());

        // Ticking again shows the type again.
        w.OpenCatalog(path);
        Entry(w, "mnuEditGroupsItem", 2)->trigger();
        QCOMPARE(Setting(f, "Shows", "Show-Bootleg"), QStringLiteral("True"));
        QVERIFY(TypeBox(w).contains(QStringLiteral("Bootleg")));
        QCOMPARE(RootKeys(w), (QStringList{"y1994", "Bootlegs"}));
    }

    void withNoTypeCheckedNothingCanBeAdded() {
        MainWindowFixture f;
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            Catalog("<Type>Demo</Type><Item ID=\"1\" Type=\"Demo\"/><Item ID=\"2\"/>"));
        frmMain& w = f.start(path);
        // Each click makes the catalog's entries anew: the next entry is looked up after it.
        for (int i = 0; i < Entries(w, "mnuEditGroupsItem").size(); ++i)
            Entry(w, "mnuEditGroupsItem", i)->trigger();
        // Listing 2 names no type, yet it is gone from the tree as well once every entry is
        // unticked.
        QCOMPARE(Find<QComboBox>(w, "cboType")->count(), 0);
        QCOMPARE(Tree(w)->topLevelNodeCount(), 0);
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Can't Add"));
        // Still the two listings from the file: hiding types removes nothing from the document,
        // and the refused command added nothing.
        QCOMPARE(w.session().document().selectNodes(QStringLiteral("/Catalog/Item")).size(),
                 size_t(2));
        QVERIFY(!w.session().isModified());
    }

    void catalogTypeGroupsItsListings() {
        MainWindowFixture f;
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            Catalog("<Type>Soundboard</Type><Type>Demo</Type><Item ID=\"1\" Type=\"Demo\"/>"
                    "<Item ID=\"2\" Type=\"Album\"/>"));
        frmMain& w = f.start(path);
        // Soundboard is listed in the catalog but has no listing, so it gets no group.
        QCOMPARE(RootKeys(w), (QStringList{"Albums", "Demo"}));
        QCOMPARE(NodeKey(FindNode(w, QStringLiteral("s1"))->parent()), QStringLiteral("Demo"));
        TypeEntry(w, QStringLiteral("Demo"))->trigger();
        QCOMPARE(RootKeys(w), QStringList{"Albums"});
        QVERIFY(!FindNode(w, QStringLiteral("s1")));
    }

    void ampersandTypesKeepTheirOwnEntryAndSetting() {
        MainWindowFixture f;
        const QString path = f.folder.write(QStringLiteral("Shows.xml"),
                                            Catalog("<Type>R&amp;B</Type><Type>RB</Type>"));
        frmMain& w = f.start(path);
        QCOMPARE(EntryNames(w), kBuiltIn + QStringList({"R&B", "RB"}));
        // "&&" shows one "&" in the menu.
        QCOMPARE(Entry(w, "mnuEditGroupsItem", 6)->text(), QStringLiteral("&R&&B"));
        QCOMPARE(TypeEntry(w, QStringLiteral("R&B")), Entry(w, "mnuEditGroupsItem", 6));
        QCOMPARE(TypeEntry(w, QStringLiteral("RB")), Entry(w, "mnuEditGroupsItem", 7));
        // The look-up is case-sensitive and gives null when no type has exactly that name.
        QCOMPARE(TypeEntry(w, QStringLiteral("rb")), nullptr);
        Entry(w, "mnuEditGroupsItem", 6)->trigger();
        QCOMPARE(Setting(f, "Shows", "Show-R&B"), QStringLiteral("False"));
        // The two types differ only by the "&". An empty value here shows that the click on R&B
        // did not store its mark under a key with the "&" dropped.
        QCOMPARE(Setting(f, "Shows", "Show-RB"), QString());
        QVERIFY(!TypeEntry(w, QStringLiteral("R&B"))->isChecked());
        QVERIFY(TypeEntry(w, QStringLiteral("RB"))->isChecked());
        QCOMPARE(TypeBox(w), kBuiltIn + QStringList{"RB"});
    }

    // Names from a catalog file end up in the settings file: none of them may add or change
    // other lines there.
    void namesCannotReachOtherSettings_data() {
        // Qt Test runs the test below once for each row. The type is given twice, as XML source
        // and as the name expected after parsing, because a character reference such as &#10;
        // becomes a real line break only in the parser.
        QTest::addColumn<QString>("catalogFile");
        QTest::addColumn<QByteArray>("typeXml");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("line breaks in a type")
            << "Shows.xml" << QByteArray("Radio&#10;[Settings]&#10;WrongDate=False")
            << "Radio\n[Settings]\nWrongDate=False";
        QTest::newRow("carriage return in a type")
            << "Shows.xml" << QByteArray("A&#13;[Settings]&#13;YearTotals=False")
            << "A\r[Settings]\rYearTotals=False";
        // Written as it stands, the mark would read "Show-Mix=Tape=False", which is the key
        // "Show-Mix" with another value. That is why the test's catalog also has a type Mix, which
        // must stay ticked.
        QTest::newRow("= in a type") << "Shows.xml" << QByteArray("Mix=Tape") << "Mix=Tape";
        QTest::newRow("brackets in a type")
            << "Shows.xml" << QByteArray("[Settings]") << "[Settings]";
        // The file name without its extension is the catalog's name, which heads its section in
        // the settings file, so brackets matter here too.
        QTest::newRow("brackets and = in the catalog name")
            << "Live [2001]=Best.xml" << QByteArray("Demo") << "Demo";
        QTest::newRow("line break in the catalog name")
            << "Two\n[Settings]\nWrongDate=False.xml" << QByteArray("Demo") << "Demo";
    }
    void namesCannotReachOtherSettings() {
        QFETCH(QString, catalogFile);
        QFETCH(QByteArray, typeXml);
        QFETCH(QString, typeName);
        MainWindowFixture f;
        const QString path =
            f.folder.write(catalogFile, Catalog("<Type>" + typeXml + "</Type><Type>Mix</Type>"));
        {
            frmMain& w = f.start(path);
            QCOMPARE(EntryNames(w), kBuiltIn + QStringList({typeName, "Mix"}));
            // Unticks the row's type and one ordinary type, so two marks must survive the restart
            // under the same catalog name.
            TypeEntry(w, typeName)->trigger();
            Entry(w, "mnuEditGroupsItem", 2)->trigger();  // Bootleg
            QVERIFY(f.close());
        }
        frmMain& w = f.start(path);
        QVERIFY(!TypeEntry(w, typeName)->isChecked());
        QVERIFY(!Entry(w, "mnuEditGroupsItem", 2)->isChecked());
        QVERIFY(TypeEntry(w, QStringLiteral("Mix"))->isChecked());
        QVERIFY(Entry(w, "mnuEditGroupsItem", 0)->isChecked());
        // Both options are on by default. The rows with line breaks carry lines that would turn
        // one of them off if they were read as settings.
        QVERIFY(Find<QAction>(w, "mnuEditShowWrongDate")->isChecked());
        QVERIFY(Find<QAction>(w, "mnuEditShowYearTotals")->isChecked());
        clsINI settings(f.dialogs);
        settings.LoadINI(f.folder.file(QStringLiteral("tapeshelf.ini")));
        // No option was changed in this test, so any key in this section would have come from a
        // name. The catalog's section must hold exactly the two marks: a split name would add keys
        // and a clash would merge them.
        QCOMPARE(settings.NumberOfKeys(QStringLiteral("Settings")), 0);
        QCOMPARE(settings.NumberOfKeys(w.session().catalogName()), 2);
    }
};

// The order is that of the menu and the Type box, and the tests' entry numbers rely on it: 0 is
// Album, 1 Concert, 2 Bootleg.
const QStringList TypesTest::kBuiltIn{"Album",     "Concert",  "Bootleg",
                                      "Interview", "Outtakes", "Video"};

// The test class is declared in this source file, not in a header, so the code moc generates for
// it has to be included here at the end.
QTEST_MAIN(TypesTest)
#include "test_types.moc"
