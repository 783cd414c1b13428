#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "editor/ListingEditor.h"
#include "search/frmSearch.h"
#include "support/ProgramIcon.h"
#include "tree/CatalogTree.h"

// The main window as a newcomer meets it: its icon, the editor frame's caption, the keys a
// desktop program answers.
class FirstUseTest : public QObject {
    Q_OBJECT

    static QImage Picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

    static frmMain& OpenShows(MainWindowFixture& f) {
        frmMain& w = f.openCatalog(
            "<Item ID='1' Year='1994' Venue='Hall' Format='FLAC'/>"
            "<Item ID='2' Year='1995' Venue='Club'/>");
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the main window did not become active");
        Tree(w)->expandAll();
        return w;
    }

    // Five listings; FLAC is lossless, MP3 lossy.
    static frmMain& OpenConcerts(MainWindowFixture& f) {
        frmMain& w = f.openCatalog(
            "<Item ID='1' Year='1994' Venue='Fillmore West' Format='FLAC'/>"
            "<Item ID='2' Year='1994' Venue='Winterland' Format='FLAC'/>"
            "<Item ID='3' Year='1995' Venue='Hallenstadion, Z\xc3\xbcrich' Format='MP3'/>"
            "<Item ID='4' Year='1995' Venue='Fillmore East' Format='MP3'/>"
            "<Item ID='5' Type='Album' Year='1996' Venue='Live at the Fillmore' Format='FLAC'/>",
            "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the main window did not become active");
        return w;
    }

    // The keys of the listings and groups the tree shows, in tree order: the rows its view
    // is given and does not hide.
    static QStringList Visible(const frmMain& w) {
        const CatalogTree* tree = Tree(w);
        const QAbstractItemModel* model = tree->model();
        QStringList keys;
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            if (tree->isRowHidden(g, QModelIndex()))
                continue;
            keys << group.data(CatalogTreeModel::KeyRole).toString();
            for (int row = 0; row < model->rowCount(group); ++row)
                if (!tree->isRowHidden(row, group))
                    keys << model->index(row, 0, group).data(CatalogTreeModel::KeyRole).toString();
        }
        return keys;
    }

    static void Filter(frmMain& w, const QString& text) {
        auto* box = Find<QLineEdit>(w, "txtFilter");
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

  private slots:
    // The main window, and through it every window it owns, shows the program's icon; the
    // About box shows it beside its texts.
    void everyWindowShowsTheProgramIcon() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        const QImage program = Picture(ProgramIcon());
        QVERIFY(!program.isNull());
        QCOMPARE(Picture(w.windowIcon()), program);
        QCOMPARE(Picture(QApplication::windowIcon()), program);
        bool shown = false;
        f.dialogs.driveModal(QStringLiteral("frmAbout"), [&](QDialog& about) {
            shown = true;
            [&] {
                QCOMPARE(Picture(about.windowIcon()), program);
                QVERIFY(!about.findChild<QLabel*>(QStringLiteral("imgIcon"))->pixmap().isNull());
            }();
            return int(QDialog::Accepted);
        });
        Find<QAction>(w, "mnuHelpAbout")->trigger();
        QVERIFY(shown);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The frame names the listing it shows, and no listing once it shows none: a group
    // selected, another catalog opened.
    void frameCaptionNamesOnlyTheListingShown() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 2"));
        Tree(w)->setCurrentNode(FindNode(w, QStringLiteral("y1995")));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information"));
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 1"));
        w.OpenCatalog(f.folder.write(QStringLiteral("Empty.xml"), "<Catalog/>"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // Ctrl+Q quits as Exit does, through the save question.
    void ctrlQQuitsThroughTheSaveQuestion() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QWidget>(w, "txtVenue"), QStringLiteral(" East"));
        f.dialogs.answerMessage(MsgAnswer::Cancel);
        QTest::keyClick(Find<QWidget>(w, "txtVenue"), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.last().text, QStringLiteral("Save your changes?"));
        QVERIFY(w.isVisible());
        f.dialogs.answerMessage(MsgAnswer::No);
        QTest::keyClick(Tree(w), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 2);
        QVERIFY(!w.isVisible());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The Menu key and Shift+F10 open the listing's popup below its node; on a group, none.
    void menuKeysOpenThePopupAtTheSelectedListing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeysOpenThePopupAtTheSelectedListing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        CatalogTree* tree = Tree(w);
        SelectNode(w, QStringLiteral("s1"));
        tree->setFocus();
        auto* popup = Find<QMenu>(w, "mnuPopup");
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(popup->isVisible());
        const QRect node = tree->visualNodeRect(FindNode(w, QStringLiteral("s1")));
        const QPoint at = tree->viewport()->mapFromGlobal(popup->pos());
        QVERIFY2(at.y() >= node.top() && at.y() <= node.bottom() + 1 && at.x() >= node.left() &&
                     at.x() <= node.right(),
                 qPrintable(QStringLiteral("popup at %1,%2").arg(at.x()).arg(at.y())));
        QVERIFY(Entry(w, "mnuPopupFormat", 1)->isChecked());  // FLAC
        popup->close();

        tree->setCurrentNode(FindNode(w, QStringLiteral("y1995")));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!popup->isVisible());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // After an open the Save command says whether the catalog differs from its file: not
    // after leaving unsaved changes with No (Open Catalog, New Catalog, a recent file), yes
    // when reading had to change it (bytes that were no text), so that the changes are saved
    // or refused knowingly. Leaving an untouched catalog asks nothing.
    void saveStateAfterAnOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("Open Catalog after No") << "open" << false;
        QTest::newRow("New Catalog after No") << "new" << false;
        QTest::newRow("recent file after No") << "recent" << false;
        QTest::newRow("bytes replaced while reading") << "replaced" << true;
    }
    void saveStateAfterAnOpen() {
        QFETCH(QString, how);
        QFETCH(bool, unsaved);
        MainWindowFixture f;
        const QString other = f.folder.write(
            QStringLiteral("Other.xml"),
            how == QLatin1String("replaced")
                ? QByteArray("<?xml version='1.0' encoding='UTF-8'?><Catalog><Item ID='7' "
                             "Venue='Caf\xe9'/></Catalog>")
                : QByteArray("<Catalog><Item ID='7' Venue='Cafe'/></Catalog>"));
        frmMain& w = OpenShows(f);
        if (how == QLatin1String("recent")) {
            w.OpenCatalog(other);
            w.OpenCatalog(f.folder.file(QStringLiteral("Shows.xml")));
        }
        auto* save = Find<QAction>(w, "mnuFileSave");
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QWidget>(w, "txtVenue"), QStringLiteral(" East"));
        QVERIFY(save->isEnabled());
        f.dialogs.answerMessage(MsgAnswer::No);  // the save question
        if (how == QLatin1String("open") || how == QLatin1String("replaced")) {
            f.dialogs.answerOpenFile(other);
            if (unsaved)
                f.dialogs.answerMessage(MsgAnswer::OK);  // what reading changed
            Find<QAction>(w, "mnuFileOpenCatalog")->trigger();
        } else if (how == QLatin1String("new")) {
            f.dialogs.answerSaveFile(f.folder.file(QStringLiteral("Fresh.xml")));
            Find<QAction>(w, "mnuFileNewCatalog")->trigger();
        } else {
            Entry(w, "mnuFileMRU", 1)->trigger();
        }
        QVERIFY(f.dialogs.failures().isEmpty());
        QVERIFY(w.session().path() != f.folder.file(QStringLiteral("Shows.xml")));
        QCOMPARE(save->isEnabled(), unsaved);
        QCOMPARE(w.session().isModified(), unsaved);
        if (unsaved)
            f.dialogs.answerMessage(MsgAnswer::No);
        const int asked = f.dialogs.count(ScriptedDialogs::Kind::Message);
        QVERIFY(f.close());
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), asked + (unsaved ? 1 : 0));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A splitter stands between the tree and the frame: dragged, it sets the tree's share,
    // which a resize keeps and the settings keep for the next start ("Splitter" in "Main");
    // the frame's fields grow with the frame.
    void splitterSharesTheWidthAndIsKept() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        SelectNode(w, QStringLiteral("s1"));
        auto* splitter = Find<QSplitter>(w, "splMain");
        QCOMPARE(splitter->widget(1), static_cast<QWidget*>(Editor(w)));
        const QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(const_cast<QSplitterHandle*>(handle), Qt::LeftButton, {}, grip);
        QTest::mouseMove(const_cast<QSplitterHandle*>(handle), grip - QPoint(100, 0));
        QTest::mouseRelease(const_cast<QSplitterHandle*>(handle), Qt::LeftButton, {},
                            grip - QPoint(100, 0));
        const auto share = [&] {
            const QList<int> sizes = splitter->sizes();
            return double(sizes[0]) / (sizes[0] + sizes[1]);
        };
        const double dragged = share();
        QVERIFY2(dragged < 0.4, qPrintable(QString::number(dragged)));

        auto* venue = Find<QWidget>(w, "txtVenue");
        const int venueWidth = venue->width();
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w.resize(1400, 900);
        QVERIFY(qAbs(share() - dragged) < 0.002);
        QVERIFY(venue->width() > venueWidth);

        QVERIFY(f.close());
        f.window.reset();
        frmMain& again = f.start(f.folder.file(QStringLiteral("Shows.xml")));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        auto* restored = Find<QSplitter>(again, "splMain");
        const QList<int> sizes = restored->sizes();
        QVERIFY(qAbs(double(sizes[0]) / (sizes[0] + sizes[1]) - dragged) < 0.002);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // Typing a year passes the listing through the groups of the years the box proposes on
    // the way; only the group it ends in stays open (and the one the user had opened).
    void typingAYearLeavesOnlyTheFinalGroupOpen() {
        MainWindowFixture f;
        frmMain& w = f.openCatalog(
            "<Item ID='1' Year='1994' Venue='A'/><Item ID='5' Year='1994' Venue='E'/>"
            "<Item ID='2' Year='1999' Venue='B'/><Item ID='3' Year='1979' Venue='C'/>"
            "<Item ID='4' Year='1977' Venue='D'/>");
        CatalogTree* tree = Tree(w);
        tree->setNodeExpanded(FindNode(w, QStringLiteral("y1994")), true);
        SelectNode(w, QStringLiteral("s1"));
        QComboBox* year = Find<QComboBox>(w, "cboYear");
        year->setFocus();
        year->lineEdit()->selectAll();
        QTest::keyClick(year, Qt::Key_Backspace);
        QTest::keyClicks(year, QStringLiteral("1977"));
        QCOMPARE(NodeKey(FindNode(w, QStringLiteral("s1"))->parent()), QStringLiteral("y1977"));
        QStringList open;
        for (int g = 0; g < tree->topLevelNodeCount(); ++g)
            if (tree->isExpanded(tree->nodes().indexOf(tree->topLevelNode(g))))
                open << NodeKey(tree->topLevelNode(g));
        QCOMPARE(open, (QStringList{"y1977", "y1994"}));
        QCOMPARE(NodeKey(tree->currentNode()), QStringLiteral("s1"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // As the user types, the tree narrows to the listings whose name holds every word, case
    // and accents aside; typing ahead is taken in one update; the caption counts them.
    void filterBoxNarrowsTheTreeAsTheUserTypes() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        const QStringList all{"y1994", "s1", "s2", "y1995", "s4", "s3", "Albums", "s5"};
        QCOMPARE(Visible(w), all);
        auto* box = Find<QLineEdit>(w, "txtFilter");
        QVERIFY(box->isVisible());
        QVERIFY(box->geometry().bottom() < Tree(w)->geometry().top());
        QTest::keyClicks(box, QStringLiteral("FILL"));
        QCOMPARE(Visible(w), all);  // not after each letter
        QTRY_COMPARE(Visible(w), (QStringList{"y1994", "s1", "y1995", "s4", "Albums", "s5"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 3 Items)"));

        Filter(w, QStringLiteral("fillmore  EAST"));
        QCOMPARE(Visible(w), (QStringList{"y1995", "s4"}));
        Filter(w, QStringLiteral("zurich"));
        QCOMPARE(Visible(w), (QStringList{"y1995", "s3"}));
        Filter(w, QStringLiteral("Z\u00fcrich"));
        QCOMPARE(Visible(w), (QStringList{"y1995", "s3"}));
        Filter(w, QStringLiteral("1994 winter"));
        QCOMPARE(Visible(w), (QStringList{"y1994", "s2"}));
        Filter(w, QStringLiteral("Budokan"));
        QCOMPARE(Visible(w), QStringList());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A category list holds what the tree shows: the rows the box hides are not listed.
    void filterBoxNarrowsTheCategoryLists() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        Filter(w, QStringLiteral("fillmore"));
        QString title;
        int entries = -1;
        f.dialogs.driveModal(QStringLiteral("frmList"), [&](QDialog& dialog) {
            title = dialog.windowTitle();
            entries = dialog.findChild<QListView*>(QStringLiteral("lst"))->model()->rowCount();
            return int(QDialog::Rejected);
        });
        Entry(w, "mnuListType", 0)->trigger();  // Lossless
        QCOMPARE(title, QStringLiteral("List: Lossless - 2 out of 3"));
        QCOMPARE(entries, 2);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The box narrows what the view options let into the tree, and its text stays through
    // Refresh and a change of the filter; a search shows its matches whole and empties it.
    void filterBoxFollowsTheViewOptionsAndGivesWayToASearch() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        Filter(w, QStringLiteral("fillmore"));
        Entry(w, "mnuViewFilter", 1)->trigger();  // Lossless Only
        QCOMPARE(Visible(w), (QStringList{"y1994", "s1", "Albums", "s5"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 2 Items)"));
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QCOMPARE(Find<QLineEdit>(w, "txtFilter")->text(), QStringLiteral("fillmore"));
        QCOMPARE(Visible(w), (QStringList{"y1994", "s1", "Albums", "s5"}));
        Entry(w, "mnuViewFilter", 0)->trigger();  // All
        QCOMPARE(Visible(w), (QStringList{"y1994", "s1", "y1995", "s4", "Albums", "s5"}));

        f.dialogs.driveModal(QStringLiteral("frmSearch"), [](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            search.txtVenue->setText(QStringLiteral("Winterland"));
            QTest::mouseClick(search.cmdOK, Qt::LeftButton);
            return search.result();
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();
        QCOMPARE(Find<QLineEdit>(w, "txtFilter")->text(), QString());
        QCOMPARE(Visible(w), (QStringList{"y1994", "s2"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 1 Items)"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The webpage holds what the tree shows: the listings the filter box leaves.
    void webpageHoldsTheListingsTheFilterLeaves() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        Filter(w, QStringLiteral("fillmore"));
        const QString page = f.folder.file(QStringLiteral("shows.html"));
        f.dialogs.driveModal(QStringLiteral("frmViewAsWebpage"), [&](QDialog& dialog) {
            f.dialogs.answerSaveFile(page).driveModal(QStringLiteral("frmScanProgress"),
                                                      WaitForWork);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdView")),
                              Qt::LeftButton);
            return dialog.result();
        });
        Find<QAction>(w, "mnuViewAsWebPage")->trigger();
        const QString html = QString::fromUtf8(ReadFileBytes(page));
        // Each listing's row has two such cells: its date, then its venue.
        QStringList cells;
        for (const QString& line : html.split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("    <td nowrap>")))
                cells << line.mid(15).chopped(5);
        QStringList venues;
        for (int i = 1; i < cells.size(); i += 2)
            venues << cells[i];
        QCOMPARE(venues, (QStringList{"Fillmore West", "Fillmore East", "Live at the Fillmore"}));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // Ctrl+L, and "/" in the tree, go to the box; Escape empties it and the whole tree
    // shows again with the listing chosen meanwhile still selected.
    void filterBoxKeysAndClearingKeepTheSelection() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        auto* box = Find<QLineEdit>(w, "txtFilter");
        CatalogTree* tree = Tree(w);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), QString());  // the "/" is no text of the filter

        Filter(w, QStringLiteral("fillmore"));
        Tree(w)->expandAll();
        SelectNode(w, QStringLiteral("s4"));
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
        QCOMPARE(Visible(w),
                 (QStringList{"y1994", "s1", "s2", "y1995", "s4", "s3", "Albums", "s5"}));
        QCOMPARE(NodeKey(tree->currentNode()), QStringLiteral("s4"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 4"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 5 Items)"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A listing chosen before the box leaves it out stays chosen, also once the tree has the
    // focus: the panel keeps it and its edits and their undoing reach it, and it is selected
    // in view once the box is emptied.
    void filterBoxKeepsTheListingItLeavesOut() {
        MainWindowFixture f;
        frmMain& w = OpenConcerts(f);
        CatalogTree* tree = Tree(w);
        tree->expandAll();
        SelectNode(w, QStringLiteral("s2"));  // Winterland
        Filter(w, QStringLiteral("fillmore"));
        QCOMPARE(Visible(w), (QStringList{"y1994", "s1", "y1995", "s4", "Albums", "s5"}));
        tree->setFocus(Qt::TabFocusReason);
        QCOMPARE(NodeKey(tree->currentNode()), QStringLiteral("s2"));
        QVERIFY(tree->isNodeSelected(tree->currentNode()));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 2"));

        auto* venue = Find<QLineEdit>(w, "txtVenue");
        QTest::keyClicks(venue, QStringLiteral(" Ballroom"));
        QVERIFY(FindNode(w, QStringLiteral("s2"))->text().contains(QLatin1String("Ballroom")));
        Find<QAction>(w, "mnuEditUndo")->trigger();
        QCOMPARE(venue->text(), QStringLiteral("Winterland"));
        QVERIFY(!FindNode(w, QStringLiteral("s2"))->text().contains(QLatin1String("Ballroom")));
        QCOMPARE(NodeKey(tree->currentNode()), QStringLiteral("s2"));
        QCOMPARE(Visible(w), (QStringList{"y1994", "s1", "y1995", "s4", "Albums", "s5"}));

        auto* box = Find<QLineEdit>(w, "txtFilter");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(tree->currentIndex(), tree->nodes().indexOf(FindNode(w, QStringLiteral("s2"))));
        QVERIFY(tree->selectionModel()->isSelected(tree->currentIndex()));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 2"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }
};

QTEST_MAIN(FirstUseTest)
#include "test_first_use.moc"
