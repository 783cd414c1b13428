/*
 * Drives the main window through the search dialog and compares the tree, the caption and the
 * message boxes with what was there before or with fixed expectations. A test calls Start to open
 * a copy of the fixture catalog, queues the answers for the coming dialogs, and only then triggers
 * mnuEditSearch, because the dialog is answered while that call runs. The fixture `f` is shared by
 * the helpers and lives from Start until cleanup. Cleanup also checks that no queued answer is
 * left over, and init resets the search criteria, which are shared between tests.
 */
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "search/SearchCriteria.h"
#include "search/frmSearch.h"

// The Search command as the user meets it: the dialog opened from the Edit menu, then the
// tree showing only the matches.
class SearchCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    // formats.ini has to be in the folder before the window starts, since
    // dialogOpensWithTheWindowsTypesAndFormats expects FLAC among the window's formats. The
    // returned reference is good until cleanup resets `f`.
    frmMain& Start() {
        f = std::make_unique<MainWindowFixture>();
        f->folder.write(QStringLiteral("formats.ini"), "[Formats]\r\nFLAC=Lossless\r\n");
        const QString path = f->folder.copyFixture(QStringLiteral("search_catalog.xml"),
                                                   QStringLiteral("Shows.xml"));
        frmMain& w = f->start(path);
        w.show();
        return w;
    }

    // The tree as text: every node's key and text, children indented, in display order.
    static QStringList TreeText(const frmMain& w) {
        QStringList lines;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i) {
            const TreeNode* group = Tree(w)->topLevelNode(i);
            // A group line looks like "y1977|1977"; a child line is two spaces and the key, "
            // s1". ListingKeys tells the two apart by those spaces.
            lines << NodeKey(group) + QLatin1Char('|') + group->text();
            for (int j = 0; j < group->childCount(); ++j)
                lines << QStringLiteral("  ") + NodeKey(group->child(j));
        }
        return lines;
    }

    // Drops the group lines, so that a test can check which listings are shown without depending
    // on how they are grouped.
    static QStringList ListingKeys(const frmMain& w) {
        QStringList keys;
        for (const QString& line : TreeText(w)) {
            if (line.startsWith(QLatin1String("  ")))
                keys << line.trimmed();
        }
        return keys;
    }

    // Answers the search dialog: `fill` sets the boxes, then OK is clicked.
    void Search(const std::function<void(frmSearch&)>& fill) {
        // This only queues the answer: the lambda runs when the dialog opens, after Search has
        // returned, so `fill` is captured by value. The cast below relies on the dialog name given
        // here.
        f->dialogs.driveModal(QStringLiteral("frmSearch"), [fill](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            fill(search);
            QTest::mouseClick(search.cmdOK, Qt::LeftButton);
            return search.result();
        });
    }

    // The caller still has to trigger mnuEditSearch. The venue is copied into the lambda for the
    // same reason as `fill` in Search.
    void SearchVenue(const QString& venue) {
        Search([venue](frmSearch& d) { QTest::keyClicks(d.txtVenue, venue); });
    }

    // A pending answer means that a dialog the test counted on never appeared. Recorded failures
    // are checked first because their text says more than a bare count. This reads `f`, so a test
    // must have called Start.
    void VerifyNoFailures() {
        QVERIFY2(f->dialogs.failures().isEmpty(), qPrintable(f->dialogs.failures().join('\n')));
        QCOMPARE(f->dialogs.pending(), 0);
    }

  private slots:
    // The dialog opens with values from the last criteria, so a type or format left by one test
    // could narrow the search of the next.
    void init() { LastSearchCriteria() = SearchCriteria(); }
    void cleanup() {
        // A failing check returns only from VerifyNoFailures, so the fixture below is still
        // destroyed and the next test gets a new window.
        VerifyNoFailures();
        f.reset();
    }

    void cancelLeavesTreeSelectionAndPanel_data() {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close button") << true;
    }
    // Records the visible state, types a term and abandons the dialog in one of two ways, then
    // compares the state again. Listing s3 is selected first so that the panel has contents which
    // could change.
    void cancelLeavesTreeSelectionAndPanel() {
        QFETCH(bool, closeButton);
        frmMain& w = Start();
        TreeNode* listing = FindNode(w, QStringLiteral("s3"));
        QVERIFY(listing);
        Tree(w)->setCurrentNode(listing);
        const QStringList tree = TreeText(w);
        const QString title = w.windowTitle();
        const bool panelShown = Find<QLineEdit>(w, "txtVenue")->isVisible();
        const QString venue = Find<QLineEdit>(w, "txtVenue")->text();
        // An xml_node is a handle, and == on two of them asks whether they refer to the same node.
        // The later comparison therefore fails for a different node even if its contents are
        // equal.
        const pugi::xml_node item = Editor(w)->listing();
        QCOMPARE(AttributeText(item, "ID"), QStringLiteral("3"));
        // Without a visible, filled panel at this point, the comparisons after the dialog would
        // prove little.
        QVERIFY(panelShown);
        QCOMPARE(venue, QStringLiteral("Fillmore East"));

        f->dialogs.driveModal(QStringLiteral("frmSearch"), [closeButton](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            // "fill" matches two listings, as the next test shows, so a search that ran despite
            // the cancel would change the tree.
            QTest::keyClicks(search.txtVenue, QStringLiteral("fill"));
            if (closeButton)
                search.close();
            else
                QTest::mouseClick(search.cmdCancel, Qt::LeftButton);
            return search.result();
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();

        QCOMPARE(f->dialogs.count(ScriptedDialogs::Kind::Modal), 1);
        QCOMPARE(TreeText(w), tree);
        QCOMPARE(Tree(w)->currentNode(), listing);
        QCOMPARE(Editor(w)->listing(), item);
        QCOMPARE(Find<QLineEdit>(w, "txtVenue")->isVisible(), panelShown);
        QCOMPARE(Find<QLineEdit>(w, "txtVenue")->text(), venue);
        QCOMPARE(w.windowTitle(), title);
    }

    void matchesReplaceTheTreeAndTheCaptionCountsThem() {
        frmMain& w = Start();
        // Totals are ticked, yet the group captions expected below are the bare years: the tree of
        // matches carries no totals.
        Find<QAction>(w, "mnuEditShowYearTotals")->setChecked(true);
        // The lower-case "fill" has to find "Fillmore East", the venue of s3, so matching ignores
        // case and accepts a part of the name.
        SearchVenue(QStringLiteral("fill"));
        Find<QAction>(w, "mnuEditSearch")->trigger();

        QCOMPARE(TreeText(w), (QStringList{"y1977|1977", "  s1", "y1978|1978", "  s3"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 2 Items)"));
        QCOMPARE(w.shownCount(), 2);
        // The first group is selected, so the panel is hidden as for any group.
        QCOMPARE(Tree(w)->currentNode(), Tree(w)->topLevelNode(0));
        QVERIFY(!Find<QLineEdit>(w, "txtVenue")->isVisible());
        QCOMPARE(f->dialogs.count(ScriptedDialogs::Kind::Message), 0);
        QCOMPARE(LastSearchCriteria().Venue, QStringLiteral("fill"));
    }

    void matchesOfAnUntickedTypeAreNotShown() {
        frmMain& w = Start();
        // value(5) gives a null pointer if the menu has fewer entries, which the check below turns
        // into a test failure instead of a crash.
        QAction* videos = Entries(w, "mnuEditGroupsItem").value(5);
        QVERIFY(videos);
        videos->trigger();
        QVERIFY(!videos->isChecked());
        // Year 1980 is the Video at Barton Hall, Red Rocks a listing of the type Concert Video.
        Search([](frmSearch& d) {
            d.cboYear->setEditText(QStringLiteral("1980"));
            QTest::keyClicks(d.txtVenue, QStringLiteral("red"));
            // The year and the venue fit different listings. Choice 1 must accept a listing that
            // fits either term, or nothing would be found.
            d.optSearchType[1]->setChecked(true);
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();

        // The Video of 1980 matches but is hidden, while the Concert Video stays: unticking a type
        // hides that exact type, not others whose name contains it.
        QCOMPARE(ListingKeys(w), QStringList{"s5"});
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 1 Items)"));
    }

    void hiddenOrNoMatchesShowTheMessageAndTheWholeCatalog_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<bool>("untickVideos");
        QTest::newRow("no listing matches") << "Carnegie" << false;
        // Barton does match a listing, but its type is unticked, so the search ends as if nothing
        // had been found.
        QTest::newRow("every match hidden") << "Barton" << true;
    }
    void hiddenOrNoMatchesShowTheMessageAndTheWholeCatalog() {
        QFETCH(QString, venue);
        QFETCH(bool, untickVideos);
        frmMain& w = Start();
        if (untickVideos)
            Entries(w, "mnuEditGroupsItem").value(5)->trigger();
        // Taken after the type is unticked, because the tree must return to what was shown just
        // before the search, still without the hidden type.
        const QStringList whole = TreeText(w);
        const QString title = w.windowTitle();
        QVERIFY(!whole.isEmpty());

        SearchVenue(venue);
        // Queued second because the message box follows the search dialog.
        f->dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuEditSearch")->trigger();

        const ScriptedDialogs::Question& shown = f->dialogs.last();
        QCOMPARE(shown.kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(shown.text, QStringLiteral("No matches were found."));
        QCOMPARE(shown.title, QStringLiteral("No matches"));
        QCOMPARE(shown.buttons, MsgButtons::OK);
        QCOMPARE(shown.icon, MsgIcon::Information);
        QCOMPARE(TreeText(w), whole);
        QCOMPARE(w.windowTitle(), title);
    }

    // A lone blank and a year of 0 both count as an empty box, although each box holds text.
    void criteriaWithoutTermAreRefusedWithAMessage_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("a blank") << "txtSeeder"
                                 << " ";
        QTest::newRow("year 0") << "cboYear"
                                << "0";
    }
    void criteriaWithoutTermAreRefusedWithAMessage() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        frmMain& w = Start();
        const QStringList tree = TreeText(w);
        TreeNode* current = Tree(w)->currentNode();
        Search([box, text](frmSearch& d) {
            // The row gives only an object name. For "cboYear" no QLineEdit of that name is found,
            // so the pointer is null and the combo box branch runs.
            if (auto* edit = d.findChild<QLineEdit*>(box))
                edit->setText(text);
            else
                d.findChild<QComboBox*>(box)->setEditText(text);
        });
        f->dialogs.answerMessage(MsgAnswer::OK);
        Find<QAction>(w, "mnuEditSearch")->trigger();

        QCOMPARE(f->dialogs.last().text, QStringLiteral("Please enter something to search for."));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("Search"));
        QCOMPARE(f->dialogs.last().icon, MsgIcon::Information);
        // The refusal has to be an ordinary message, not a reported program error.
        QCOMPARE(f->dialogs.count(ScriptedDialogs::Kind::ErrorReport), 0);
        QCOMPARE(TreeText(w), tree);
        QCOMPARE(Tree(w)->currentNode(), current);
    }

    void dialogOpensWithTheWindowsTypesAndFormats() {
        frmMain& w = Start();
        // Set before the dialog opens, which must preselect both values.
        LastSearchCriteria().Type = QStringLiteral("Concert Video");
        LastSearchCriteria().Format = QStringLiteral("FLAC");
        QStringList types, formats;
        QString type, format;
        // Capturing by reference works here because the dialog runs inside trigger() below, while
        // these locals still exist.
        f->dialogs.driveModal(QStringLiteral("frmSearch"), [&](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            for (int i = 0; i < search.cboType->count(); ++i)
                types << search.cboType->itemText(i);
            for (int i = 0; i < search.icbFormat->count(); ++i)
                formats << search.icbFormat->itemText(i);
            type = search.cboType->currentText();
            format = search.icbFormat->currentText();
            QTest::mouseClick(search.cmdCancel, Qt::LeftButton);
            return search.result();
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();

        // The dialog's type list must have one empty entry ahead of the window's types; its format
        // list must equal the window's, in the same order.
        QStringList windowTypes{QString()}, windowFormats;
        for (int i = 0; i < Find<QComboBox>(w, "cboType")->count(); ++i)
            windowTypes << Find<QComboBox>(w, "cboType")->itemText(i);
        for (int i = 0; i < Find<QComboBox>(w, "icbFormat")->count(); ++i)
            windowFormats << Find<QComboBox>(w, "icbFormat")->itemText(i);
        QVERIFY(windowTypes.contains(QStringLiteral("Concert Video")));
        QVERIFY(windowFormats.contains(QStringLiteral("FLAC")));
        QCOMPARE(types, windowTypes);
        QCOMPARE(formats, windowFormats);
        QCOMPARE(type, QStringLiteral("Concert Video"));
        QCOMPARE(format, QStringLiteral("FLAC"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// after it.
QTEST_MAIN(SearchCommandTest)
#include "test_search.moc"
