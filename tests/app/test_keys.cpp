/*
 * Drives the main window with synthetic keys, clicks and menu triggers, then reads back the tree's
 * current node, the catalog's XML attributes and the record of scripted dialogs. Each test builds
 * its own window over a small catalog and a format list, both written to the fixture's folder
 * before the program starts. Nodes go by keys: s4 is the listing with ID 4, y1995 a year group.
 * Most tests select a node first, because the keys, icon clicks and popup entries act on the
 * current one. Answers to dialogs are queued ahead of the key that opens them, as the dialog runs
 * inside that key click.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// The window's keys, the tree's icon click and popup menu, Select All and label editing.
class KeysTest : public QObject {
    Q_OBJECT

    // In tree order: 1994 [s1 FLAC, s2 no format, s3 wrong date], 1995 [s4 MP3, s5 FLAC],
    // Albums [s6 no format].
    static QByteArray Catalog() {
        // The expectations below depend on these details: only listing 1 has a DateAdded, listings
        // 2 and 6 have no Format attribute at all, and the highest ID is 6, so a copied listing is
        // expected as 7. Adding or reordering items shifts the walking rows and the counts.
        return "<?xml version=\"1.0\"?>\n<Catalog>"
               "<Item ID=\"1\" Year=\"1994\" Month=\"1\" Venue=\"A\" Format=\"FLAC\" "
               "DateAdded=\"2001-02-03\"/>"
               "<Item ID=\"2\" Year=\"1994\" Month=\"2\" Venue=\"B\"/>"
               "<Item ID=\"3\" Year=\"1994\" Month=\"3\" Venue=\"C\" Format=\"FLAC\" "
               "WrongDate=\"1\"/>"
               "<Item ID=\"4\" Year=\"1995\" Month=\"1\" Venue=\"D\" Format=\"MP3\"/>"
               "<Item ID=\"5\" Year=\"1995\" Month=\"2\" Venue=\"E\" Format=\"FLAC\"/>"
               "<Item ID=\"6\" Type=\"Album\" Venue=\"F\"/>"
               "</Catalog>\n";
    }

    // A started, shown and active window over the six listings, with shorthands for the selection
    // and the document. The fixture is a member, so it outlives every use of the window pointer
    // and is still there when the destructor body runs.
    struct Window {
        MainWindowFixture f;
        frmMain* w = nullptr;
        QString path;

        Window() {
            // The order of these lines matters as well as their content: icon clicks step through
            // the formats in this order, and the popup lists them so after its entry for no
            // format. The file has to exist before start() opens the catalog.
            f.folder.write(QStringLiteral("formats.ini"),
                           "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nOdd=lossless\r\n");
            path = f.folder.write(QStringLiteral("Shows.xml"), Catalog());
            w = &f.start(path);
            w->show();
            w->activateWindow();
            // Keyboard focus needs an active window, so the wait comes before any test can call
            // setFocus(). Expanding the groups afterwards gives the listings rows that can be
            // clicked.
            QVERIFY(QTest::qWaitForWindowActive(w));
            Tree(*w)->expandAll();
        }
        // Runs as the test function returns, so each test using Window also checks that the
        // scripted dialogs recorded no failure.
        ~Window() { QCOMPARE(f.dialogs.failures(), QStringList()); }

        // Makes the node current as a precondition of the test, then reads the key back, so that a
        // selection the program refused or moved shows up here and not as a wrong result later.
        void select(const QString& key) {
            TreeNode* node = FindNode(*w, key);
            QVERIFY2(node, qPrintable(key));
            Tree(*w)->setCurrentNode(node);
            QCOMPARE(Selected(), key);
        }
        QString Selected() const { return NodeKey(Tree(*w)->currentNode()); }
        // Looked up by ID at each call instead of being kept, so a read after a copy, delete or
        // edit sees the document as it is now. An unknown ID gives an empty pugixml node, which
        // tests as false.
        pugi::xml_node item(const char* id) const { return w->session().document().findItem(id); }
        QString attribute(const char* id, const char* name) const {
            return AttributeText(item(id), name);
        }
        // The tree is reached through Tree() and the other controls by object name. A name that
        // matches nothing gives null.
        QWidget* widget(const QString& name) const {
            return name == QLatin1String("trv") ? Tree(*w) : w->findChild<QWidget*>(name);
        }
        // Needs a listing as the current node, since a group has no icon rectangle. The rectangle
        // is in viewport coordinates, so the click goes to the viewport and not to the tree widget
        // around it.
        void clickIcon(Qt::MouseButton button = Qt::LeftButton) {
            const QRect icon = SelectedListingIconRect(*w);
            QVERIFY(!icon.isEmpty());
            QTest::mouseClick(Tree(*w)->viewport(), button, {}, icon.center());
        }
    };

  private slots:
    void ctrlKeysWalkTheTree_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("to");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // The plain Ctrl rows step one node at a time through groups and listings alike: y1994,
        // s1, s2, s3, y1995, s4, s5, the Albums group, s6. PgDn and F3 go forward, PgUp and F2
        // back, and either end of the tree holds the selection where it is.
        QTest::newRow("Ctrl+PgDn from a group") << "y1994" << int(Qt::Key_PageDown) << ctrl << "s1";
        QTest::newRow("Ctrl+PgDn from a group's last listing")
            << "s3" << int(Qt::Key_PageDown) << ctrl << "y1995";
        QTest::newRow("Ctrl+PgDn from the last node")
            << "s6" << int(Qt::Key_PageDown) << ctrl << "s6";
        QTest::newRow("Ctrl+F3 from a listing") << "s1" << int(Qt::Key_F3) << ctrl << "s2";
        QTest::newRow("Ctrl+PgUp from a group") << "y1995" << int(Qt::Key_PageUp) << ctrl << "s3";
        QTest::newRow("Ctrl+PgUp from a group's first listing")
            << "s4" << int(Qt::Key_PageUp) << ctrl << "y1995";
        QTest::newRow("Ctrl+PgUp from the first node")
            << "y1994" << int(Qt::Key_PageUp) << ctrl << "y1994";
        QTest::newRow("Ctrl+F2 from a listing") << "s2" << int(Qt::Key_F2) << ctrl << "s1";
        // From s1 the walk passes s2 (no format), s3 (wrong date) and the group y1995 before it
        // stops at s4. The way back from s4 passes the same three and ends at s1.
        QTest::newRow("Ctrl+Shift+PgDn skips Unchecked, WrongDate and groups")
            << "s1" << int(Qt::Key_PageDown) << ctrlShift << "s4";
        QTest::newRow("Ctrl+Shift+F3 from a group")
            << "y1995" << int(Qt::Key_F3) << ctrlShift << "s4";
        // After s5 come only the Albums group and s6, which has no format, so there is nothing to
        // stop at and the selection must not move.
        QTest::newRow("Ctrl+Shift+PgDn with none left")
            << "s5" << int(Qt::Key_PageDown) << ctrlShift << "s5";
        QTest::newRow("Ctrl+Shift+PgUp back over the skipped ones")
            << "s4" << int(Qt::Key_PageUp) << ctrlShift << "s1";
        QTest::newRow("Ctrl+Shift+F2 with none left")
            << "s1" << int(Qt::Key_F2) << ctrlShift << "s1";
    }
    void ctrlKeysWalkTheTree() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, to);
        Window t;
        t.select(from);
        Tree(*t.w)->setFocus();
        QTest::keyClick(Tree(*t.w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(t.Selected(), to);
        // Current and selected are separate states in a Qt item view, so a move that changed only
        // the current node would pass the check above and fail here.
        QVERIFY(Tree(*t.w)->isNodeSelected(Tree(*t.w)->currentNode()));
        // The panel follows the selection.
        QCOMPARE(Find<QLineEdit>(*t.w, "txtVenue")->isVisible(), to.startsWith(QLatin1Char('s')));
        // A key starting with s is a listing and the rest is its ID: for "s4" the editor must hold
        // listing 4. Group keys have no listing to compare.
        if (to.startsWith(QLatin1Char('s')))
            QCOMPARE(AttributeText(Editor(*t.w)->listing(), "ID"), to.mid(1));
    }

    // The window sees the key before the control with the focus; the move is made once.
    void keysActOnceWhateverHasTheFocus_data() {
        QTest::addColumn<QString>("focus");
        for (const char* name :
             {"trv", "txtVenue", "txtLength", "txtSetList", "cboYear", "cboType", "icbFormat"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void keysActOnceWhateverHasTheFocus() {
        QFETCH(QString, focus);
        Window t;
        t.select(QStringLiteral("s1"));
        QWidget* target = t.widget(focus);
        QVERIFY(target);
        target->setFocus();
        // Confirms that the focus really arrived, otherwise the row would test some other control
        // under this one's name.
        QCOMPARE(t.w->focusWidget(), target);
        const QString venue = Find<QLineEdit>(*t.w, "txtVenue")->text();
        QTest::keyClick(target, Qt::Key_PageDown, Qt::ControlModifier);
        // One step from s1 is s2. Had both the window and the focused control passed the key on to
        // the tree, the selection would be at s3.
        QCOMPARE(t.Selected(), QStringLiteral("s2"));
        QTest::keyClick(target, Qt::Key_F1);
        // The list gains an entry for each help call, so comparing it whole also catches a second
        // call.
        QCOMPARE(t.f.shell.helpContexts, QList<int>{1000});
        QTest::keyClick(target, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.Selected(), QStringLiteral("s1"));
        // Page keys can change the value of a combo box or move within a text box. Back on s1, the
        // venue, the format and the modified flag show that the focused control did not act on
        // them too.
        QCOMPARE(Find<QLineEdit>(*t.w, "txtVenue")->text(), venue);
        QCOMPARE(t.attribute("1", "Format"), QStringLiteral("FLAC"));
        QVERIFY(!t.w->session().isModified());
        // Alt with Ctrl is no walking key: a text box keeps it, and the tree stays.
        if (qobject_cast<QLineEdit*>(target) || qobject_cast<QPlainTextEdit*>(target)) {
            QTest::keyClick(target, Qt::Key_PageDown, Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(t.Selected(), QStringLiteral("s1"));
        }
    }

    void copyAndDeleteKeysActOnce_data() {
        QTest::addColumn<QString>("focus");
        for (const char* name : {"trv", "txtSetList", "cboYear"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void copyAndDeleteKeysActOnce() {
        QFETCH(QString, focus);
        Window t;
        t.select(QStringLiteral("s4"));
        // Counts by a fresh query at each call, so the same lambda serves before the copy, after
        // it and after the delete.
        const auto items = [&] {
            return t.w->session().document().selectNodes(QStringLiteral("/Catalog/Item")).size();
        };
        const size_t before = items();
        t.widget(focus)->setFocus();
        QTest::keyClick(t.widget(focus), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        // Six listings become seven. A key handled twice would give eight, and the selection would
        // not be on s7.
        QCOMPARE(items(), before + 1);
        QCOMPARE(t.Selected(), QStringLiteral("s7"));
        QCOMPARE(t.attribute("7", "Venue"), QStringLiteral("D"));

        // One question, answered once: a second delete would ask again.
        t.f.dialogs.answerMessage(MsgAnswer::Yes);
        // The copy selects a new listing and may move the focus, so the next key goes to whichever
        // control holds it now and not to the one the row names.
        QWidget* focused = t.w->focusWidget();
        QTest::keyClick(focused, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.f.dialogs.last().text,
                 QStringLiteral("Are you sure you want to delete this listing?"));
        QCOMPARE(items(), before);
        // The count alone would not show which listing went: the copy must be gone and its source,
        // s4, still there.
        QVERIFY(!t.item("7"));
        QVERIFY(t.item("4"));
    }

    // A menu entry's shortcut runs its command once from any control, and not while the
    // entry's menu is disabled (no catalog open).
    void menuShortcutsFollowTheirMenus() {
        {
            // This window has no catalog and lives in its own block, so that it is destroyed
            // before the second one starts.
            MainWindowFixture f;
            frmMain& w = f.start();
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(!Find<QMenu>(w, "mnuEdit")->menuAction()->isEnabled());
            QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(&w, Qt::Key_F5);
            // With the Edit menu disabled, neither key may reach a command, so no dialog of any
            // kind has been asked for.
            QCOMPARE(f.dialogs.asked().size(), 0);
        }
        Window t;
        t.select(QStringLiteral("s1"));
        Find<QPlainTextEdit>(*t.w, "txtSetList")->setFocus();
        // The script stands in for the search dialog and returns at once. It is counted each time
        // it is used, so a count of 1 means that the shortcut fired from inside the text box, and
        // fired once.
        t.f.dialogs.driveModal(QStringLiteral("frmSearch"), [](QDialog&) { return 0; });
        QTest::keyClick(Find<QPlainTextEdit>(*t.w, "txtSetList"), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(t.f.dialogs.count(ScriptedDialogs::Kind::Modal), 1);
    }

    void copyAndDeleteKeysDoNothingUnderAFilter() {
        Window t;
        // The filter comes before the selection because it changes what the tree holds. s1 is
        // FLAC, which formats.ini calls Lossless, so it is still there to be selected.
        Entry(*t.w, "mnuViewFilter", 1)->trigger();  // Lossless Only
        t.select(QStringLiteral("s1"));
        QVERIFY(!Find<QAction>(*t.w, "mnuEditCopyListing")->isEnabled());
        QVERIFY(!Find<QAction>(*t.w, "mnuEditDeleteListing")->isEnabled());
        Tree(*t.w)->setFocus();
        const auto items =
            t.w->session().document().selectNodes(QStringLiteral("/Catalog/Item")).size();
        // The menu entries are disabled, but the window handles these keys as well, so both ways
        // in must be closed. The item count, selection and modified flag together rule out a copy,
        // a delete and a copy followed by a delete.
        QTest::keyClick(Tree(*t.w), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(Tree(*t.w), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.w->session().document().selectNodes(QStringLiteral("/Catalog/Item")).size(),
                 items);
        QCOMPARE(t.Selected(), QStringLiteral("s1"));
        QVERIFY(!t.w->session().isModified());
    }

    void iconClicksCycleThroughEveryFormat() {
        Window t;
        t.select(QStringLiteral("s2"));
        QStringList formats;
        for (int i = 0; i < 4; ++i) {
            t.clickIcon();
            formats << t.attribute("2", "Format");
            // The tree's picture has to follow the attribute at each step: "FLAC" gives
            // "FormatFLAC", and an empty format gives "Unchecked".
            QCOMPARE(NodeImage(FindNode(*t.w, QStringLiteral("s2"))),
                     formats.last().isEmpty() ? QStringLiteral("Unchecked")
                                              : QStringLiteral("Format") + formats.last());
        }
        QCOMPARE(formats, (QStringList{"FLAC", "MP3", "Odd", ""}));
        // No format again: the date added went with it.
        QCOMPARE(t.attribute("2", "DateAdded"), QString());
        QVERIFY(t.w->session().isModified());
        // The fifth click starts the round again. Listing 2 has no date in the catalog and lost
        // the one it gained, so the date expected here is one the program sets when a listing goes
        // from no format to a format.
        t.clickIcon();
        QCOMPARE(t.attribute("2", "Format"), QStringLiteral("FLAC"));
        QCOMPARE(t.attribute("2", "DateAdded"), QStringLiteral("2010-06-15"));
    }

    void iconClickOnTheLastFormatClearsIt() {
        Window t;
        t.select(QStringLiteral("s4"));  // MP3
        // MP3 is the second of three formats: the first click goes on to Odd, the second runs past
        // the end of the list and leaves no format.
        t.clickIcon();
        t.clickIcon();
        QCOMPARE(t.attribute("4", "Format"), QStringLiteral(""));
        QCOMPARE(t.attribute("4", "DateAdded"), QString());
    }

    void iconClickClearsAWrongDateFirst() {
        Window t;
        t.select(QStringLiteral("s3"));
        QVERIFY(Find<QCheckBox>(*t.w, "chkWrongDate")->isChecked());
        t.clickIcon();
        // A null QString equals an empty one, so this line cannot tell an emptied attribute from a
        // missing one. The pugixml handle on the next line can, as it is true only while the
        // attribute exists.
        QCOMPARE(t.attribute("3", "WrongDate"), QString());
        QVERIFY(t.item("3").attribute("WrongDate"));  // cleared, not removed
        // The first click is used up by the wrong date and leaves FLAC alone. Only the second one
        // moves on to MP3.
        QCOMPARE(t.attribute("3", "Format"), QStringLiteral("FLAC"));
        QCOMPARE(NodeImage(FindNode(*t.w, QStringLiteral("s3"))), QStringLiteral("FormatFLAC"));
        t.clickIcon();
        QCOMPARE(t.attribute("3", "Format"), QStringLiteral("MP3"));
    }

    // The band that reacts is where the tree draws the listing's picture, to the pixel.
    void iconRectangleIsWhereTheIconIsDrawn() {
        // Built without Window because the picture file must be in the Formats folder before the
        // program starts. A 16 by 16 block of plain red makes the drawn area recognisable by
        // colour alone.
        MainWindowFixture f;
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QDir().mkpath(f.folder.file(QStringLiteral("Formats")));
        QVERIFY(red.save(f.folder.file(QStringLiteral("Formats/FLAC.bmp")), "BMP"));
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), Catalog());
        frmMain& w = f.start(path);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Tree(w)->expandAll();
        TreeNode* node = FindNode(w, QStringLiteral("s5"));
        Tree(w)->setCurrentNode(node);
        // The rectangle is read while s5 is still the selected listing, since the helper works
        // from the selection, and only then is the selection cleared.
        const QRect icon = SelectedListingIconRect(w);
        QCOMPARE(icon.size(), QSize(16, 16));
        // Unselected, so the picture is drawn as it is.
        Tree(w)->clearSelection();
        const QImage shot = Tree(w)->viewport()->grab().toImage();
        const QRgb pure = qRgb(255, 0, 0);
        // All 256 pixels must be red, which shows that the rectangle does not reach beyond the
        // picture. The mask drops the alpha byte, so only the colour is compared.
        for (int x = icon.left(); x <= icon.right(); ++x)
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                QCOMPARE(shot.pixel(x, y) & 0xFFFFFF, pure & 0xFFFFFF);
        // One pixel further out on either side must be another colour, which shows that the
        // rectangle is not narrower than the picture.
        QVERIFY(shot.pixel(icon.left() - 1, icon.center().y()) != pure);
        QVERIFY(shot.pixel(icon.right() + 1, icon.center().y()) != pure);
    }

    void clicksAwayFromTheIconChangeNothing() {
        Window t;
        t.select(QStringLiteral("s1"));
        const QRect icon = SelectedListingIconRect(*t.w);
        const QRect row = Tree(*t.w)->visualNodeRect(FindNode(*t.w, QStringLiteral("s1")));
        // The row contains the icon, so clicks at the icon's middle height stay on s1 and differ
        // from an icon click only in their x position.
        QVERIFY(row.contains(icon));
        // On the text, and left of the icon where the tree draws its lines.
        QTest::mouseClick(Tree(*t.w)->viewport(), Qt::LeftButton, {},
                          QPoint(icon.right() + 40, icon.center().y()));
        QTest::mouseClick(Tree(*t.w)->viewport(), Qt::LeftButton, {},
                          QPoint(icon.left() - 3, icon.center().y()));
        QCOMPARE(t.attribute("1", "Format"), QStringLiteral("FLAC"));
        // A group node has no format to change.
        t.select(QStringLiteral("y1995"));
        QVERIFY(SelectedListingIconRect(*t.w).isEmpty());
        QVERIFY(!t.w->session().isModified());
    }

    void popupTicksTheCurrentFormat_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<int>("ticked");
        // Entry 0 stands for no format, so a format's entry is its place in formats.ini plus one:
        // FLAC is 1 and MP3 is 2.
        QTest::newRow("no format") << "s2" << 0;
        QTest::newRow("FLAC") << "s1" << 1;
        QTest::newRow("MP3") << "s4" << 2;
    }
    void popupTicksTheCurrentFormat() {
        QFETCH(QString, listing);
        QFETCH(int, ticked);
        Window t;
        t.select(listing);
        t.clickIcon(Qt::RightButton);
        QVERIFY(Find<QMenu>(*t.w, "mnuPopup")->isVisible());
        QStringList captions;
        QList<int> checked;
        for (int i = 0; i < Entries(*t.w, "mnuPopupFormat").size(); ++i) {
            captions << Entry(*t.w, "mnuPopupFormat", i)->text();
            if (Entry(*t.w, "mnuPopupFormat", i)->isChecked())
                checked << i;
        }
        // The menu is closed before the comparisons, because a failed one returns from the test
        // and would leave the popup open.
        Find<QMenu>(*t.w, "mnuPopup")->close();
        QCOMPARE(captions, (QStringList{"<Don't Have>", "&FLAC", "&MP3", "&Odd"}));
        QCOMPARE(checked, QList<int>{ticked});
        // A right click on the icon opens the menu without stepping the format on as a left click
        // does.
        QVERIFY(!t.w->session().isModified());
    }

    void popupEntriesSetTheFormat() {
        Window t;
        t.select(QStringLiteral("s1"));
        // Entries can be triggered without opening the popup, as they act on the current listing.
        // Going from FLAC to MP3 keeps the date the listing already has, while entry 0 removes
        // format and date together.
        Entry(*t.w, "mnuPopupFormat", 2)->trigger();
        QCOMPARE(t.attribute("1", "Format"), QStringLiteral("MP3"));
        QCOMPARE(t.attribute("1", "DateAdded"), QStringLiteral("2001-02-03"));
        Entry(*t.w, "mnuPopupFormat", 0)->trigger();
        QCOMPARE(t.attribute("1", "Format"), QString());
        QCOMPARE(t.attribute("1", "DateAdded"), QString());
        QCOMPARE(NodeImage(FindNode(*t.w, QStringLiteral("s1"))), QStringLiteral("Unchecked"));
    }

    void selectAllOnlyInTextBoxes() {
        Window t;
        t.select(QStringLiteral("s1"));
        Find<QPlainTextEdit>(*t.w, "txtSetList")->setPlainText(QStringLiteral("One\nTwo"));
        Find<QPlainTextEdit>(*t.w, "txtSetList")->setFocus();
        QTest::keyClick(Find<QPlainTextEdit>(*t.w, "txtSetList"), Qt::Key_A, Qt::ControlModifier);
        // QTextCursor gives a line break in selected text as U+2029, not as a newline.
        QCOMPARE(Find<QPlainTextEdit>(*t.w, "txtSetList")->textCursor().selectedText(),
                 QStringLiteral("One\u2029Two"));

        Find<QLineEdit>(*t.w, "txtVenue")->setFocus();
        // Taking the focus can select a box's text by itself. Pending events are run first and the
        // text then deselected, so that a selection found afterwards can come only from Ctrl+A.
        QCoreApplication::processEvents();
        Find<QLineEdit>(*t.w, "txtVenue")->deselect();
        QTest::keyClick(Find<QLineEdit>(*t.w, "txtVenue"), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Find<QLineEdit>(*t.w, "txtVenue")->selectedText(), QStringLiteral("A"));

        Find<QComboBox>(*t.w, "cboYear")->setFocus();
        QCoreApplication::processEvents();
        Find<QComboBox>(*t.w, "cboYear")->lineEdit()->deselect();
        QTest::keyClick(Find<QComboBox>(*t.w, "cboYear"), Qt::Key_A, Qt::ControlModifier);
        // An editable combo box holds a line edit but does not count as a text box here: Ctrl+A
        // selects nothing in it and leaves the year as it was.
        QVERIFY(!Find<QComboBox>(*t.w, "cboYear")->lineEdit()->hasSelectedText());
        QCOMPARE(Find<QComboBox>(*t.w, "cboYear")->currentText(), QStringLiteral("1994"));
    }

    void labelsAreNeverEditedInPlace() {
        Window t;
        t.select(QStringLiteral("s1"));
        TreeNode* node = FindNode(*t.w, QStringLiteral("s1"));
        const QRect row = Tree(*t.w)->visualNodeRect(node);
        Tree(*t.w)->setFocus();
        // Tries the usual ways into an editor: a click on the current row, a double click and
        // plain F2. The edit() call then asks for one directly, without any trigger, so the check
        // does not rest on the trigger setting alone.
        QTest::mouseClick(Tree(*t.w)->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(Tree(*t.w)->viewport(), Qt::LeftButton, {}, row.center());
        QTest::keyClick(Tree(*t.w), Qt::Key_F2);
        Tree(*t.w)->edit(Tree(*t.w)->nodes().indexOf(node));
        QCOMPARE(Tree(*t.w)->findChildren<QLineEdit*>().size(), 0);
        QCOMPARE(Tree(*t.w)->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file and has
// no header from which its meta-object code could be built.
QTEST_MAIN(KeysTest)
#include "test_keys.moc"
