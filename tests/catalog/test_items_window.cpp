/*
 * Drives the main window's add, copy and delete commands through their menu actions and checks
 * what they leave in the catalog document, the tree, the editor panel, the title and the save
 * action. The tests that use the window each build their own MainWindowFixture and open a small
 * inline catalog, so no state passes between them. Where a message box is expected, its answer has
 * to be queued before the action is triggered, since trigger() runs the whole command, box
 * included, before it returns. The box's text, buttons and icon are then checked from the last
 * recorded dialog.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"

// New Source, Copy Current Listing to New and Delete Current Listing in the main window.
class ItemCommandsTest : public QObject {
    Q_OBJECT

    static frmMain& Open(MainWindowFixture& f, const QByteArray& items) {
        return f.openCatalog(items);
    }

    // Reads the identifiers from the document, not the tree, and in document order. An appended
    // listing is therefore the last entry, even when a filter or hidden type keeps others out of
    // the tree.
    static QStringList Ids(frmMain& w) {
        QStringList ids;
        for (pugi::xml_node item = w.session().document().catalog().child("Item"); item;
             item = item.next_sibling("Item"))
            ids << AttributeText(item, "ID");
        return ids;
    }

    // Looks only at the most recent dialog, so it has to be called before another one is shown. A
    // failing QCOMPARE returns from this helper alone; the calling test goes on with its next
    // statement.
    static void ExpectMessage(MainWindowFixture& f, const QString& text, const QString& title,
                              MsgButtons buttons, MsgIcon icon) {
        QCOMPARE(f.dialogs.last().kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(f.dialogs.last().text, text);
        QCOMPARE(f.dialogs.last().title, title);
        QCOMPARE(f.dialogs.last().buttons, buttons);
        QCOMPARE(f.dialogs.last().icon, icon);
    }

    // Acts on the current listing, so the caller selects one first or relies on the one just
    // added. The confirmation is checked whichever answer was given.
    static void Delete(MainWindowFixture& f, frmMain& w, MsgAnswer answer) {
        f.dialogs.answerMessage(answer);
        Find<QAction>(w, "mnuEditDeleteListing")->trigger();
        ExpectMessage(f, QStringLiteral("Are you sure you want to delete this listing?"),
                      QStringLiteral("Delete Confirmation"), MsgButtons::YesNo, MsgIcon::None);
    }

  private slots:
    // The new identifier follows the highest one in use, not the number of listings: 1, 2 and 7
    // give 8, where counting would give 4.
    void newSourceTakesTheNextIdentifier() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994'/><Item ID='2' Year='1994'/>"
                          "<Item ID='7' Year='1995'/>");
        // A catalog just opened has nothing to save. Without this check, the enabled action
        // further down would not prove that adding caused it.
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(Ids(w).last(), QStringLiteral("8"));
        pugi::xml_node added = w.session().document().catalog().last_child();
        QCOMPARE(AttributeText(added, "Type"), QStringLiteral("Album"));
        // Nodes compare by identity, so the panel must hold the very element that was added, not
        // one with equal contents.
        QCOMPARE(Editor(w)->listing(), added);
        QCOMPARE(NodeKey(Tree(w)->currentNode()), QStringLiteral("s8"));
        QCOMPARE(NodeKey(Tree(w)->currentNode()->parent()), QStringLiteral("Albums"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 8"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 4 Items)"));

        // The new listing takes the panel's edits.
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral("Studio"));
        QCOMPARE(AttributeText(added, "Venue"), QStringLiteral("Studio"));

        // After this the listing behind `added` is gone from the catalog, so the checks below go
        // by identifier and key and no longer touch that handle.
        Delete(f, w, MsgAnswer::Yes);
        QCOMPARE(Ids(w), (QStringList{"1", "2", "7"}));
        QVERIFY(!FindNode(w, QStringLiteral("s8")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 3 Items)"));
        // With 8 deleted, the highest identifier is 7 again and 8 is handed out a second time: the
        // number comes from the listings present, not from a running counter.
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(Ids(w).last(), QStringLiteral("8"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void newSourceWithAlbumsHiddenMakesAConcertInGroupZero() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        Entry(w, "mnuEditGroupsItem", 0)->trigger();  // hide albums
        // Hiding albums moves Concert to the top of the type box, and the new listing takes that
        // first shown type.
        QCOMPARE(Find<QComboBox>(w, "cboType")->itemText(0), QStringLiteral("Concert"));
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(AttributeText(Editor(w)->listing(), "Type"), QStringLiteral("Concert"));
        // Group keys are "y" and the year. The new concert has no year yet, so it lands under year
        // 0.
        QCOMPARE(NodeKey(Tree(w)->currentNode()->parent()), QStringLiteral("y0"));
    }

    void identifiersThatAreNoNumbersNeverCauseADuplicate_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters") << QByteArray("<Item ID='abc'/><Item ID='3'/><Item ID='x9'/>")
                                 << "4";
        // The result is 6 whether "5b" counts as 5 or is passed over; what matters is that it
        // doesn't disturb the numbering.
        QTest::newRow("number and letters") << QByteArray("<Item ID='5b'/><Item ID='5'/>") << "6";
        // One more than 2147483647 doesn't fit in 32 bits, so that identifier isn't counted from;
        // the next after 1 is 2, which is free.
        QTest::newRow("at the 32-bit limit")
            << QByteArray("<Item ID='1'/><Item ID='2147483647'/>") << "2";
    }
    void identifiersThatAreNoNumbersNeverCauseADuplicate() {
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        MainWindowFixture f;
        frmMain& w = Open(f, items);
        // Taken before the command, so that the new identifier is compared with the old ones and
        // not with itself.
        const QStringList before = Ids(w);
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(Ids(w).last(), expected);
        QVERIFY(!before.contains(expected));
        QVERIFY(FindNode(w, QStringLiteral("s") + expected));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void newSourceWithoutShownTypesCantAdd() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        // Triggering the six group entries hides the types they stand for, which leaves the type
        // box empty and no type to give a new listing.
        for (int i = 0; i < 6; ++i)
            Entry(w, "mnuEditGroupsItem", i)->trigger();
        QCOMPARE(Find<QComboBox>(w, "cboType")->count(), 0);
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        ExpectMessage(f,
                      QStringLiteral("You are currently not viewing any recording types so none "
                                     "can be added."),
                      QStringLiteral("Can't Add"), MsgButtons::OK, MsgIcon::Information);
        QCOMPARE(Ids(w), QStringList{"1"});
    }

    void newSourceThatTheFilterWouldHideIsRefused() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Format='FLAC'/>");
        Entry(w, "mnuViewFilter", 1)->trigger();  // lossless only
        f.dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Can't Add"));
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Information);
        QCOMPARE(Ids(w), QStringList{"1"});
        // Save stays disabled, so the refusal must come without leaving a change in the document.
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
    }

    void copyDropsFormatWrongDateDateAddedAndSeeder() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='4' Type='Concert' Year='1994' Month='5' Venue='Hall' "
                          "Show='Live' Length='90' Source='AUD' Grade='A' Seeder='Joe' "
                          "Stored='Box' Format='FLAC' DateAdded='2009-01-02'>"
                          "<SetList>A\\nB</SetList><Notes>n</Notes><Comment>c</Comment></Item>");
        SelectNode(w, QStringLiteral("s4"));
        Find<QAction>(w, "mnuEditCopyListing")->trigger();
        QCOMPARE(Ids(w), (QStringList{"4", "5"}));
        pugi::xml_node copy = w.session().document().findItem(QStringLiteral("5"));
        QCOMPARE(Editor(w)->listing(), copy);
        QCOMPARE(NodeKey(Tree(w)->currentNode()), QStringLiteral("s5"));
        // AttributeText gives an empty string for a missing attribute too, so this holds whether
        // the copy lacks the attribute or has it empty.
        for (const char* emptied : {"Format", "WrongDate", "DateAdded", "Seeder"})
            QCOMPARE(AttributeText(copy, emptied), QString());
        QCOMPARE(AttributeText(copy, "Venue"), QStringLiteral("Hall"));
        QCOMPARE(AttributeText(copy, "Stored"), QStringLiteral("Box"));
        // The doubled backslash in the C++ literal is one in the XML: the set list is compared in
        // its stored, escaped form, which the copy must keep character for character.
        QCOMPARE(ElementText(copy.child("SetList")), QStringLiteral("A\\nB"));
        QCOMPARE(NodeImage(Tree(w)->currentNode()), QStringLiteral("Unchecked"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        // The source has no wrong-date mark, so copying it must not ask anything.
        QVERIFY(f.dialogs.asked().isEmpty());
    }

    void copyOfAWrongDatedListingAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("listings");
        // The answer is carried as an int, so MsgAnswer needs no registration as a meta type; the
        // test casts it back. The second column is the number of listings left afterwards.
        QTest::newRow("No") << int(MsgAnswer::No) << 1;
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << 2;
    }
    void copyOfAWrongDatedListingAsksFirst() {
        QFETCH(int, answer);
        QFETCH(int, listings);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' WrongDate='1'/>");
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(Find<QCheckBox>(w, "chkWrongDate")->isChecked());
        f.dialogs.answerMessage(MsgAnswer(answer));
        Find<QAction>(w, "mnuEditCopyListing")->trigger();
        ExpectMessage(f,
                      QStringLiteral("Are you sure you want to make a copy of a listing marked "
                                     "as a wrong date?"),
                      QStringLiteral("Verification"), MsgButtons::YesNo, MsgIcon::Question);
        QCOMPARE(Ids(w).size(), listings);
    }

    void deleteAsksAndKeepsTheEmptiedGroup() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/><Item ID='2' Year='1995'/>");
        SelectNode(w, QStringLiteral("s2"));
        Delete(f, w, MsgAnswer::No);
        QCOMPARE(Ids(w), (QStringList{"1", "2"}));
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());

        // The answer No left s2 selected, so the second delete needs no new selection.
        Delete(f, w, MsgAnswer::Yes);
        QCOMPARE(Ids(w), QStringList{"1"});
        QVERIFY(!FindNode(w, QStringLiteral("s2")));
        // The 1995 group stays in the tree although its only listing is gone, while shownCount()
        // counts just the remaining listing.
        QVERIFY(FindNode(w, QStringLiteral("y1995")));
        QCOMPARE(w.shownCount(), 1);
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        // The panel follows the node the tree selected instead.
        QVERIFY(!Editor(w)->isEnabled() ||
                AttributeText(Editor(w)->listing(), "ID") == QLatin1String("1"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }
};

// Supplies a main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ItemCommandsTest)
#include "test_items_window.moc"
