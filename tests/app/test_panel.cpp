/*
 * Drives the editor panel through the real main window and compares four things after each step:
 * the catalog's XML, the boxes, the listing's node in the tree and whether Save is enabled. A test
 * opens a small catalog, selects a node by its key, such as s1 for listing 1 or y1994 for a year
 * group, and that selection fills the panel. Typing or clicking then writes to the selected
 * listing, so the selection has to come first. Save doubles as the sign of a change: it must stay
 * disabled after a mere fill and come on after an edit.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// The editor panel: what a fill shows and leaves alone, and how every box writes back.
class PanelTest : public QObject {
    Q_OBJECT

    // A catalog in the program folder, opened at start-up; FLAC is lossless, MP3 lossy.
    static frmMain& Open(MainWindowFixture& f, const QByteArray& items) {
        // The order of the formats matters to the tests: FLAC comes first and MP3 last, which
        // decides where a click on the tree's icon goes next and which popup entry is FLAC.
        return f.openCatalog(items, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
    }

    // The node is looked up by its ID on each call, so no test holds on to a handle across an
    // edit, a removal or a reopening.
    static pugi::xml_node Item(frmMain& w, const char* id) {
        return w.session().document().findItem(QString::fromLatin1(id));
    }

    // A missing attribute and an empty one both read as an empty string here. Tests that need to
    // tell them apart ask Item(...).attribute(...) as well.
    static QString Attr(frmMain& w, const char* id, const char* name) {
        return AttributeText(Item(w, id), name);
    }

    // Replaces a one-line box's text by typing, as the user does.
    static void Retype(QLineEdit* box, const QString& text) {
        // Real key events are used because setText() would not emit textEdited and would pass by
        // the box's key handling. The box is emptied first and then grows by one character at a
        // time, so the panel also sees the states in between, not just the final text.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

  private slots:
    void fillWritesOnlyTheDefaultTypeAndEmptyTexts() {
        MainWindowFixture f;
        // Listing 1 has no Type and a Month with a leading zero, and listing 2 has nothing but its
        // ID. Between them they show which gaps a fill writes to the catalog and which it only
        // covers on screen.
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Month='03' Venue='Hall'/><Item ID='2'/>");
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(Editor(w)->isEnabled());
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 1"));
        QCOMPARE(Attr(w, "1", "Type"), QStringLiteral("Concert"));
        QCOMPARE(Find<QComboBox>(w, "cboType")->currentText(), QStringLiteral("Concert"));
        QCOMPARE(Find<QComboBox>(w, "cboYear")->currentText(), QStringLiteral("1994"));
        QCOMPARE(Find<QComboBox>(w, "cboMonth")->currentText(), QStringLiteral("3"));
        QCOMPARE(Find<QComboBox>(w, "cboDay")->currentText(), QStringLiteral("0"));
        QCOMPARE(Find<QLineEdit>(w, "txtVenue")->text(), QStringLiteral("Hall"));
        // The box shows 3, yet the catalog keeps "03": the fill converts for display and does not
        // write the result back.
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("03"));
        for (const char* child : {"SetList", "Notes", "Comment"})
            QVERIFY2(Item(w, "1").child(child), child);
        // The default type and the three empty child elements were added to the catalog by now,
        // but they do not count as a change.
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());

        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(Find<QComboBox>(w, "cboYear")->currentText(), QStringLiteral("0"));
        // The box shows 0 for a missing year, and that 0 must not find its way into the catalog as
        // an attribute.
        QVERIFY(!Item(w, "2").attribute("Year"));
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());

        SelectNode(w, QStringLiteral("s1"));
        Retype(Find<QComboBox>(w, "cboMonth")->lineEdit(), QStringLiteral("4"));
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("4"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void editingTheVenueRewritesTheNodeText() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Type='Concert' Year='1994' Month='5' Day='17' "
                          "Venue='Hall' Seeder='Joe'/>");
        SelectNode(w, QStringLiteral("s1"));
        // The keys are sent without giving the box the focus first. Arriving in a box selects its
        // text, and a selected "Hall" would be replaced by " Two" instead of being followed by it.
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" Two"));
        QCOMPARE(Attr(w, "1", "Venue"), QStringLiteral("Hall Two"));
        // The node text is built from the attributes: month 5 is padded to 05, the venue follows
        // the date, and the seeder comes last in brackets. A grade, once there is one, goes
        // between venue and seeder.
        QCOMPARE(FindNode(w, QStringLiteral("s1"))->text(),
                 QStringLiteral("1994-05-17 - Hall Two (Joe)"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());

        // Grade turns to capitals on its way into the catalog too.
        QTest::keyClicks(Find<QLineEdit>(w, "txtGrade"), QStringLiteral("a+"));
        QCOMPARE(Attr(w, "1", "Grade"), QStringLiteral("A+"));
        QCOMPARE(FindNode(w, QStringLiteral("s1"))->text(),
                 QStringLiteral("1994-05-17 - Hall Two (A+) (Joe)"));
    }

    void changingTheYearMovesTheNodeToItsGroup() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994' Venue='A'/><Item ID='2' Year='1996' "
                          "Venue='B'/>");
        SelectNode(w, QStringLiteral("s1"));
        Retype(Find<QComboBox>(w, "cboYear")->lineEdit(), QStringLiteral("1995"));
        QCOMPARE(Attr(w, "1", "Year"), QStringLiteral("1995"));
        // The node is looked up again after the edit, so the test holds whether the move keeps the
        // node object or makes a new one.
        TreeNode* node = FindNode(w, QStringLiteral("s1"));
        QVERIFY(node->parent());
        QCOMPARE(NodeKey(node->parent()), QStringLiteral("y1995"));
        // The listing was the only one of 1994, so that group has to go once it is empty, while
        // 1996 keeps its own listing and stays.
        QVERIFY(!FindNode(w, QStringLiteral("y1994")));
        QVERIFY(FindNode(w, QStringLiteral("y1996")));
        QCOMPARE(Tree(w)->currentNode(), node);
    }

    void dateBoxesCompleteFromTheirLists() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Month='5'/>");
        SelectNode(w, QStringLiteral("s1"));
        QLineEdit* year = Find<QComboBox>(w, "cboYear")->lineEdit();
        Find<QComboBox>(w, "cboYear")->setFocus();
        year->selectAll();
        QTest::keyClick(Find<QComboBox>(w, "cboYear"),
                        Qt::Key_Backspace);  // selection from the start: empties it
        QCOMPARE(year->text(), QString());
        // One digit is enough to complete: "1" becomes "1999" with the added "999" selected, so
        // that the next digit typed replaces the guess.
        QTest::keyClick(Find<QComboBox>(w, "cboYear"), Qt::Key_1);
        QCOMPARE(year->text(), QStringLiteral("1999"));
        QCOMPARE(year->selectedText(), QStringLiteral("999"));
        QTest::keyClick(Find<QComboBox>(w, "cboYear"), Qt::Key_9);
        // Backspace takes back the typed 9 and not merely the selected rest. What counts as typed
        // is then "1" again, which completes to "1999" with "999" selected, just as after the
        // first key.
        QTest::keyClick(Find<QComboBox>(w, "cboYear"), Qt::Key_Backspace);
        QCOMPARE(year->text(), QStringLiteral("1999"));
        QCOMPARE(year->selectedText(), QStringLiteral("999"));
        // Together with the "1" still standing this spells 1995. The last digit leaves nothing to
        // complete, so nothing is selected any more.
        QTest::keyClicks(Find<QComboBox>(w, "cboYear"), QStringLiteral("995"));
        QCOMPARE(year->text(), QStringLiteral("1995"));
        QVERIFY(!year->hasSelectedText());
        QTest::keyClick(Find<QComboBox>(w, "cboYear"), Qt::Key_3);  // no year begins with 19953
        QCOMPARE(year->text(), QStringLiteral("1995"));
        QCOMPARE(Attr(w, "1", "Year"), QStringLiteral("1995"));
        QCOMPARE(NodeKey(FindNode(w, QStringLiteral("s1"))->parent()), QStringLiteral("y1995"));

        Find<QComboBox>(w, "cboMonth")->setFocus();
        Find<QComboBox>(w, "cboMonth")->lineEdit()->selectAll();
        // "1" is a month in itself and is written at once, although 12 also begins with it. The 2
        // that follows extends it to "12" instead of starting over.
        QTest::keyClick(Find<QComboBox>(w, "cboMonth"), Qt::Key_1);
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("1"));
        QTest::keyClick(Find<QComboBox>(w, "cboMonth"), Qt::Key_2);
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("12"));
    }

    void firstLettersPickAFormatAndWriteIt() {
        MainWindowFixture f;
        // Open() is not used here because the test needs two formats that begin with M, with
        // others before and after them that the key must skip.
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nMPEG=Lossy\r\n"
                       "Quicktime=Lossy\r\n");
        const QString path =
            f.folder.write(QStringLiteral("Shows.xml"),
                           "<Catalog><Item ID='1' Year='1994' Format='FLAC'/></Catalog>");
        frmMain& w = f.start(path);
        w.show();
        SelectNode(w, QStringLiteral("s1"));
        Find<QComboBox>(w, "icbFormat")->setFocus();
        // Each M moves on to the next format with that first letter and wraps around at the end:
        // from FLAC to MP3, then MPEG, then MP3 again. The choice reaches the catalog with each
        // key, without a further step to confirm it.
        QTest::keyClick(Find<QComboBox>(w, "icbFormat"), Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QTest::keyClick(Find<QComboBox>(w, "icbFormat"), Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MPEG"));
        QTest::keyClick(Find<QComboBox>(w, "icbFormat"), Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("FormatMP3"));
        // Delete takes the box back to no format. The date added then reads empty too, and the
        // node falls back to the picture of a listing without a format.
        QTest::keyClick(Find<QComboBox>(w, "icbFormat"), Qt::Key_Delete);
        QCOMPARE(Attr(w, "1", "Format"), QString());
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("Unchecked"));
    }

    void storedInMarksTheCatalogWithoutTouchingTheNode() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        // Taken after the selection, so that anything the fill itself does to the node is already
        // in it. The box writes to the attribute Stored, which plays no part in the node's text.
        const QString before = FindNode(w, QStringLiteral("s1"))->text();
        QTest::keyClicks(Find<QLineEdit>(w, "txtStoredIn"), QStringLiteral("Box 3"));
        QCOMPARE(Attr(w, "1", "Stored"), QStringLiteral("Box 3"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QCOMPARE(FindNode(w, QStringLiteral("s1"))->text(), before);
    }

    void choosingAFormatSetsTheDateAddedAndTheIcon() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994' Venue='Hall'/>"
                          "<Item ID='2' Year='1994' Venue='Club' Format='MP3' "
                          "DateAdded='2001-02-03'/>");
        SelectNode(w, QStringLiteral("s1"));
        // Index 0 stands for no format. The formats themselves are found by their data, so these
        // steps do not depend on their positions.
        QCOMPARE(Find<QComboBox>(w, "icbFormat")->currentIndex(), 0);
        QVERIFY(Find<QLabel>(w, "lblDateAdded")->text().isEmpty());
        QVERIFY(!Find<QToolButton>(w, "cmdClearDate")->isEnabled());

        Find<QComboBox>(w, "icbFormat")
            ->setCurrentIndex(Find<QComboBox>(w, "icbFormat")->findData(QStringLiteral("FLAC")));
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("FLAC"));
        // The date comes from the fixture's clock and not from the system, which is what makes it
        // possible to compare it with a fixed day.
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));
        QCOMPARE(Find<QLabel>(w, "lblDateAdded")->text(), QStringLiteral("2010-06-15"));
        QVERIFY(Find<QToolButton>(w, "cmdClearDate")->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("FormatFLAC"));

        // Another format keeps the date on which the listing first got one.
        f.clock.set(QDate(2011, 1, 1));
        Find<QComboBox>(w, "icbFormat")
            ->setCurrentIndex(Find<QComboBox>(w, "icbFormat")->findData(QStringLiteral("MP3")));
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));

        Find<QComboBox>(w, "icbFormat")->setCurrentIndex(0);
        QCOMPARE(Attr(w, "1", "Format"), QString());
        // Going back to no format empties DateAdded but leaves the attribute in place, which the
        // text comparison alone could not show.
        QVERIFY(Item(w, "1").attribute("DateAdded"));
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        QVERIFY(Find<QLabel>(w, "lblDateAdded")->text().isEmpty());
        QVERIFY(!Find<QToolButton>(w, "cmdClearDate")->isEnabled());
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("Unchecked"));

        // Showing a listing that has a format writes nothing; the first change after it does.
        w.session().setModified(false);
        // The modified mark was cleared just before, as the edits to listing 1 had enabled Save
        // and would hide a write made by this fill.
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(Find<QComboBox>(w, "icbFormat")->currentData().toString(), QStringLiteral("MP3"));
        QCOMPARE(Find<QLabel>(w, "lblDateAdded")->text(), QStringLiteral("2001-02-03"));
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        QCOMPARE(Attr(w, "2", "Format"), QStringLiteral("MP3"));
        // Clearing the date leaves the format alone, so a listing can have a format and no date.
        // The button then disables itself, having nothing left to clear.
        QTest::mouseClick(Find<QToolButton>(w, "cmdClearDate"), Qt::LeftButton);
        QCOMPARE(Attr(w, "2", "DateAdded"), QString());
        QVERIFY(!Find<QToolButton>(w, "cmdClearDate")->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
        QCOMPARE(Attr(w, "2", "Format"), QStringLiteral("MP3"));
    }

    void wrongDateSwitchesTheIcon() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall' Format='FLAC'/>");
        SelectNode(w, QStringLiteral("s1"));
        TreeNode* node = FindNode(w, QStringLiteral("s1"));
        QTest::mouseClick(Find<QCheckBox>(w, "chkWrongDate"), Qt::LeftButton);
        QCOMPARE(Attr(w, "1", "WrongDate"), QStringLiteral("1"));
        // The wrong date mark wins over the format's picture. The format stays in the catalog, so
        // FormatFLAC returns as soon as the mark is taken off.
        QCOMPARE(NodeImage(node), QStringLiteral("WrongDate"));
        // A missing month or day shows as two question marks. The backslash between them is there
        // because two question marks followed by a minus sign form a trigraph, which a compiler
        // that honours trigraphs would turn into a tilde.
        QCOMPARE(node->text(), QStringLiteral("1994-?\?-?\? - Hall (wrong date)"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());

        QTest::mouseClick(Find<QCheckBox>(w, "chkWrongDate"), Qt::LeftButton);
        // Unchecking empties the attribute and does not remove it, so both its presence and its
        // empty text are checked.
        QVERIFY(Item(w, "1").attribute("WrongDate"));
        QCOMPARE(Attr(w, "1", "WrongDate"), QString());
        QCOMPARE(NodeImage(node), QStringLiteral("FormatFLAC"));
        QCOMPARE(node->text(), QStringLiteral("1994-?\?-?\? - Hall"));
    }

    void theTreesIconClickAndPopupWriteThroughThePanel() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' WrongDate='1' Format='MP3'/>");
        Find<QAction>(w, "mnuEditShowWrongDate")->setChecked(true);
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        // The position is taken once and used for both clicks, which works as long as the first
        // one does not move the node within the tree.
        const QPoint icon = SelectedListingIconRect(w).center();
        QTest::mouseClick(Tree(w)->viewport(), Qt::LeftButton, {}, icon);  // clears the mark only
        QCOMPARE(Attr(w, "1", "WrongDate"), QString());
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("FormatMP3"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());

        // MP3 is the last format: back to none.
        QTest::mouseClick(Tree(w)->viewport(), Qt::LeftButton, {}, icon);
        // With FLAC and MP3 as the only formats, the click that would go past MP3 lands on no
        // format, and the date added goes with it.
        QCOMPARE(Attr(w, "1", "Format"), QString());
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        // The popup goes through the same writing as the box: picking a format for a listing that
        // had none sets the date added and the picture as well.
        Entry(w, "mnuPopupFormat", 1)->trigger();  // FLAC
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("FLAC"));
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("FormatFLAC"));
    }

    // Each row starts from an Outtakes listing, which has the caption Title and no show box.
    // Concert is the row that brings the show box back, and also the one whose listing goes under
    // its year instead of a group named after the type.
    void theTypeDecidesTheLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("venueCaption");
        QTest::addColumn<bool>("showVisible");
        QTest::addColumn<QString>("group");
        QTest::newRow("Interview") << "Interview"
                                   << "Ven&ue" << false << "Interviews";
        QTest::newRow("Video") << "Video"
                               << "T&itle" << false << "Videos";
        QTest::newRow("Album") << "Album"
                               << "T&itle" << false << "Albums";
        QTest::newRow("Concert") << "Concert"
                                 << "Ven&ue" << true << "y1994";
    }
    void theTypeDecidesTheLabels() {
        QFETCH(QString, type);
        QFETCH(QString, venueCaption);
        QFETCH(bool, showVisible);
        QFETCH(QString, group);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Type='Outtakes' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(Find<QLabel>(w, "lblVenue")->text(), QStringLiteral("T&itle"));
        QVERIFY(!Find<QLineEdit>(w, "txtShow")->isVisible());
        const int index = Find<QComboBox>(w, "cboType")->findText(type);
        // findText() gives -1 for an unknown caption, and setting that index would clear the box
        // and make the later checks fail for a misleading reason.
        QVERIFY(index >= 0);
        Find<QComboBox>(w, "cboType")->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which QComboBox keeps for a choice made by
        // the user, so the signal is sent by hand to complete the choice.
        emit Find<QComboBox>(w, "cboType")->activated(index);
        QCOMPARE(Attr(w, "1", "Type"), type);
        QCOMPARE(Find<QLabel>(w, "lblVenue")->text(), venueCaption);
        // isVisible() is true only while the window and all parents are shown too, so the Concert
        // row also relies on the window being on screen.
        QCOMPARE(Find<QLineEdit>(w, "txtShow")->isVisible(), showVisible);
        QCOMPARE(Find<QLabel>(w, "lblShow")->isVisible(), showVisible);
        QCOMPARE(NodeKey(FindNode(w, QStringLiteral("s1"))->parent()), group);
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
    }

    void lengthTakesDigitsAndOneFullStop_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The characters are judged one by one as they arrive: "12.5" is taken, the second full
        // stop is dropped, and the 1 after it is still accepted, which gives "12.51".
        QTest::newRow("second full stop dropped") << "12.5.1"
                                                  << "12.51";
        QTest::newRow("letters and blanks dropped") << "9a0 m-"
                                                    << "90";
        QTest::newRow("six characters at most") << "12345678"
                                                << "123456";
    }
    void lengthTakesDigitsAndOneFullStop() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QLineEdit>(w, "txtLength"), typed);
        QCOMPARE(Find<QLineEdit>(w, "txtLength")->text(), expected);
        QCOMPARE(Attr(w, "1", "Length"), expected);
        // Deleting writes just as typing does: "12.51" becomes "12.5" in the catalog, and "123456"
        // becomes "12345".
        QTest::keyClick(Find<QLineEdit>(w, "txtLength"), Qt::Key_Backspace);
        QCOMPARE(Attr(w, "1", "Length"), expected.chopped(1));
    }

    void aListingMissingFromTheCatalogIsReportedAndNothingIsWritten() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/><Item ID='2' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        w.session().document().catalog().remove_child(Item(w, "2"));
        // The document is told of the removal only after the node is gone. The tree is not told,
        // so s2 is still there to be selected although its listing no longer exists.
        w.session().document().itemsRemoved();
        // The report has to be announced before the selection, because the fill runs and fails
        // inside SelectNode.
        f.dialogs.expectErrorReport();
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(f.dialogs.last().kind, ScriptedDialogs::Kind::ErrorReport);
        QVERIFY(!Editor(w)->isEnabled());
        QVERIFY(!Editor(w)->listing());
        QVERIFY(!Find<QAction>(w, "mnuEditCopyListing")->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuEditDeleteListing")->isEnabled());
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral("x"));
        // Listing 1 is the one to check, since it was the last to fill the panel. If the panel had
        // kept it as its target, the typed x would have ended up in its venue.
        QCOMPARE(Attr(w, "1", "Venue"), QString());
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        // The failed fill left the panel ready for the next listing.
        SelectNode(w, QStringLiteral("s1"));
        // The venue becomes exactly "y", so the x typed in between has not stayed in the box
        // either.
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral("y"));
        QCOMPARE(Attr(w, "1", "Venue"), QStringLiteral("y"));
    }

    void aGroupNodeHidesTheFields() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(Find<QLineEdit>(w, "txtVenue")->isVisible());
        for (QAction* entry :
             {Find<QAction>(w, "mnuEditSelectAll"), Find<QAction>(w, "mnuEditCopyListing"),
              Find<QAction>(w, "mnuEditDeleteListing")})
            QVERIFY(entry->isEnabled());

        SelectNode(w, QStringLiteral("y1994"));
        QVERIFY(!Editor(w)->isEnabled());
        const QList<QWidget*> controls =
            Editor(w)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // The fixed number makes sure the loop has controls to look at and makes a newly added one
        // show up here. Only direct children are counted, which leaves out inner parts such as the
        // line edit of a combo box.
        QCOMPARE(controls.size(), 36);
        for (QWidget* control : controls)
            QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
        for (QAction* entry :
             {Find<QAction>(w, "mnuEditSelectAll"), Find<QAction>(w, "mnuEditCopyListing"),
              Find<QAction>(w, "mnuEditDeleteListing")})
            QVERIFY(!entry->isEnabled());

        // Copy and delete are offered only while every listing is shown.
        Entry(w, "mnuViewFilter", 0)->setChecked(false);
        // Listing 1 has to pass the filter chosen here, or there would be no node left to select.
        // Select All depends on a listing being selected and not on the filter.
        Entry(w, "mnuViewFilter", 3)->setChecked(true);
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(Find<QAction>(w, "mnuEditSelectAll")->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuEditCopyListing")->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuEditDeleteListing")->isEnabled());
    }

    void aTrackListOnOneLineShowsOneTrackPerLine() {
        MainWindowFixture f;
        // In the stored texts a backslash followed by n stands for a line break, and a doubled
        // backslash for a single one. The notes therefore hold one real break, after "Line one",
        // and end in a visible backslash and an n.
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994'><SetList>Intro, Song A (live, acoustic), "
                          "Song B</SetList><Notes>Line one\\nLine two\\\\n</Notes></Item>");
        SelectNode(w, QStringLiteral("s1"));
        // The track list has no line breaks, so it is split at its commas, except for those within
        // brackets: "Song A (live, acoustic)" stays one track, and three lines result from four
        // commas' worth of text less the inner one.
        QCOMPARE(Find<QPlainTextEdit>(w, "txtSetList")->toPlainText(),
                 QStringLiteral("Intro\nSong A (live, acoustic)\nSong B"));
        QCOMPARE(Find<QPlainTextEdit>(w, "txtSetNotes")->toPlainText(),
                 QStringLiteral("Line one\nLine two\\n"));
        QCOMPARE(ElementText(Item(w, "1").child("SetList")),
                 QStringLiteral("Intro, Song A (live, acoustic), Song B"));
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());

        // A change writes the box as shown, CR LF escaped.
        QTextCursor end = Find<QPlainTextEdit>(w, "txtSetList")->textCursor();
        end.movePosition(QTextCursor::End);
        // textCursor() returns a copy, so moving it has no effect on the box until it is set
        // again.
        Find<QPlainTextEdit>(w, "txtSetList")->setTextCursor(end);
        Find<QPlainTextEdit>(w, "txtSetList")->setFocus();
        QTest::keyClick(Find<QPlainTextEdit>(w, "txtSetList"), Qt::Key_Return);
        QTest::keyClicks(Find<QPlainTextEdit>(w, "txtSetList"), QStringLiteral("Encore"));
        Find<QPlainTextEdit>(w, "txtSetList")->insertPlainText(QStringLiteral("\tlong"));
        // The first edit stores the split form for good: the commas between tracks are gone, each
        // line break is written as a backslash and n, and the tab as a backslash and t.
        QCOMPARE(ElementText(Item(w, "1").child("SetList")),
                 QStringLiteral("Intro\\nSong A (live, acoustic)\\nSong B\\nEncore\\tlong"));
        QVERIFY(Find<QAction>(w, "mnuFileSave")->isEnabled());
    }

    void multiLineTextsSurviveASaveAndAReopen() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        // The text holds what the escaping has to carry: a line break, a tab, a backslash of its
        // own and an empty line. The comment has commas instead, to show that it is not split into
        // lines as a track list is.
        const QString notes = QStringLiteral("First line\n\tindented \\ back\n\nafter a blank");
        const QString comment = QStringLiteral("One, two, three");
        Find<QPlainTextEdit>(w, "txtSetNotes")->setFocus();
        QTest::keyClicks(Find<QPlainTextEdit>(w, "txtSetNotes"), QStringLiteral("x"));
        Find<QPlainTextEdit>(w, "txtSetNotes")->selectAll();
        // insertPlainText() replaces the selection, so the x typed before is gone and the box
        // holds the notes alone.
        Find<QPlainTextEdit>(w, "txtSetNotes")->insertPlainText(notes);
        Find<QPlainTextEdit>(w, "txtComment")->setFocus();
        Find<QPlainTextEdit>(w, "txtComment")->insertPlainText(comment);
        QCOMPARE(ElementText(Item(w, "1").child("Notes")),
                 QStringLiteral("First line\\n\\tindented \\\\ back\\n\\nafter a blank"));
        QVERIFY(w.session().save());

        const QString path = w.session().path();
        // Opening the same path again makes the panel show what was read from the saved file, and
        // not what was left in memory.
        w.OpenCatalog(path);
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(Find<QPlainTextEdit>(w, "txtSetNotes")->toPlainText(), notes);
        QCOMPARE(Find<QPlainTextEdit>(w, "txtComment")->toPlainText(), comment);
    }

    void arrivingInABoxSelectsItsText() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='The Hall' Seeder='Joe'/>");
        QApplication::setActiveWindow(&w);
        // Qt gives the keyboard focus only within the active window, so the clicks below would not
        // count as arriving in a box before this has happened.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        SelectNode(w, QStringLiteral("s1"));
        for (QLineEdit* box : {Find<QLineEdit>(w, "txtVenue"), Find<QLineEdit>(w, "txtSeeder"),
                               Find<QComboBox>(w, "cboYear")->lineEdit()}) {
            // An existing selection is removed first, so the one found afterwards must come from
            // the click.
            box->deselect();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            // The selection may be made only after the click has been handled, since a mouse press
            // itself sets the cursor and clears any selection. QTRY_COMPARE keeps the event loop
            // running until it appears.
            QTRY_COMPARE(box->selectedText(), box->text());
        }
        // The track list keeps the cursor where the click put it.
        QTest::mouseClick(Find<QPlainTextEdit>(w, "txtSetList")->viewport(), Qt::LeftButton);
        // Work queued by the click gets its turn before the selection is read.
        QCoreApplication::processEvents();
        QVERIFY(!Find<QPlainTextEdit>(w, "txtSetList")->textCursor().hasSelection());
    }

    void groupPicturesFollowExpandAndCollapse() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/><Item ID='2' Type='Album'/>");
        TreeNode* year = FindNode(w, QStringLiteral("y1994"));
        TreeNode* albums = FindNode(w, QStringLiteral("Albums"));
        // Collapsing first gives a known start whatever state the tree was built in, so each later
        // picture follows from a real change.
        Tree(w)->setNodeExpanded(year, false);
        QCOMPARE(NodeImage(year), QStringLiteral("Closed"));
        Tree(w)->setNodeExpanded(year, true);
        QCOMPARE(NodeImage(year), QStringLiteral("Open"));
        Tree(w)->setNodeExpanded(year, false);
        QCOMPARE(NodeImage(year), QStringLiteral("Closed"));
        // The year group swaps between Closed and Open, but the albums group shows its own picture
        // even when expanded.
        Tree(w)->setNodeExpanded(albums, true);
        QCOMPARE(NodeImage(albums), QStringLiteral("CD"));
    }
};

QTEST_MAIN(PanelTest)
#include "test_panel.moc"
