#include <QAction>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "session/CatalogSession.h"

// The catalog tree as the main window builds it from an opened catalog.
class TreeTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& content) {
        return "<?xml version=\"1.0\"?>\n<Catalog>" + content + "</Catalog>\n";
    }

    // Start-up in a folder whose settings switch the year totals as asked, then the catalog.
    static frmMain& Open(MainWindowFixture& f, const QByteArray& content, bool totals = false,
                         const QByteArray& formatsIni = {}) {
        f.folder.write(QStringLiteral("tapeshelf.ini"), QByteArray("[Settings]\r\nYearTotals=") +
                                                            (totals ? "True" : "False") + "\r\n");
        if (!formatsIni.isEmpty())
            f.folder.write(QStringLiteral("formats.ini"), "[Formats]\r\n" + formatsIni);
        return f.start(f.folder.write(QStringLiteral("Shows.xml"), Catalog(content)));
    }

    static QStringList Texts(const CatalogTree* tree) {
        QStringList texts;
        for (int i = 0; i < tree->topLevelNodeCount(); ++i)
            texts << tree->topLevelNode(i)->text();
        return texts;
    }
    static QStringList Texts(const TreeNode* group) {
        QStringList texts;
        for (int i = 0; i < group->childCount(); ++i)
            texts << group->child(i)->text();
        return texts;
    }
    static QStringList Keys(const TreeNode* group) {
        QStringList keys;
        for (int i = 0; i < group->childCount(); ++i)
            keys << frmMain::NodeKey(group->child(i));
        return keys;
    }

  private slots:
    void groupsAndListingsAreSorted() {
        MainWindowFixture f;
        frmMain& w = Open(
            f,
            "<Type>Soundboard</Type>"
            "<Item ID=\"1\" Type=\"Concert\" Year=\"1995\" Month=\"3\" Venue=\"Arena\"/>"
            "<Item ID=\"2\" Type=\"Concert\" Year=\"1994\" Month=\"11\" Venue=\"Club\"/>"
            "<Item ID=\"3\" Type=\"Album\" Year=\"1990\" Venue=\"First\"/>"
            "<Item ID=\"4\" Type=\"Soundboard\" Venue=\"Desk\"/>"
            "<Item ID=\"5\" Type=\"Concert\" Year=\"1994\" Month=\"2\" Day=\"8\" Venue=\"hall\"/>"
            "<Item ID=\"6\" Type=\"Concert\" Year=\"1994\" Month=\"2\" Venue=\"Barn\"/>");
        QCOMPARE(Texts(w.trv), (QStringList{"1994", "1995", "Albums", "Soundboard"}));
        TreeNode* y1994 = w.FindNode(QStringLiteral("y1994"));
        QVERIFY(y1994);
        QCOMPARE(Texts(y1994),
                 (QStringList{"1994-02-08 - hall", "1994-02-?? - Barn", "1994-11-?? - Club"}));
        QCOMPARE(Keys(y1994), (QStringList{"s5", "s6", "s2"}));
        QCOMPARE(Keys(w.FindNode(QStringLiteral("Soundboard"))), QStringList{"s4"});

        QStringList images;
        for (int i = 0; i < w.trv->topLevelNodeCount(); ++i)
            images << frmMain::NodeImage(w.trv->topLevelNode(i));
        QCOMPARE(images, (QStringList{"Closed", "Closed", "CD", "Closed"}));
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s3"))), QStringLiteral("Unchecked"));
        QCOMPARE(w.ShownCount, 6);
        // The first root node is selected after the build.
        QCOMPARE(w.trv->currentNode(), w.trv->topLevelNode(0));
        QVERIFY(!w.IsListingSelected());

        // A rebuild gives the same tree, with every node found by its key again.
        w.LoadShows();
        QCOMPARE(Texts(w.trv), (QStringList{"1994", "1995", "Albums", "Soundboard"}));
        QCOMPARE(Keys(w.FindNode(QStringLiteral("y1994"))), (QStringList{"s5", "s6", "s2"}));
        QCOMPARE(w.FindNode(QStringLiteral("s1"))->parent(), w.FindNode(QStringLiteral("y1995")));
        QCOMPARE(w.ShownCount, 6);
    }

    void builtInGroupsAndTheYearZero() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Venue=\"Somewhere\"/>"
                          "<Item ID=\"2\" Type=\"Video\" Venue=\"V\"/>"
                          "<Item ID=\"3\" Type=\"Outtakes\" Venue=\"O\"/>"
                          "<Item ID=\"4\" Type=\"Interview\" Venue=\"I\"/>"
                          "<Item ID=\"5\" Type=\"Bootleg\" Venue=\"B\"/>"
                          "<Item ID=\"6\" Type=\"Concert\" Year=\"abc\" Venue=\"Nowhere\"/>");
        QCOMPARE(Texts(w.trv), (QStringList{"0", "Bootlegs", "Interviews", "Outtakes", "Videos"}));
        QCOMPARE(Keys(w.FindNode(QStringLiteral("y0"))), (QStringList{"s6", "s1"}));
        QStringList images;
        for (int i = 0; i < w.trv->topLevelNodeCount(); ++i)
            images << frmMain::NodeImage(w.trv->topLevelNode(i));
        QCOMPARE(images, (QStringList{"Closed", "CD", "Interview", "Music", "Video"}));
    }

    void unknownTypeJoinsTheCatalogWithoutEnablingSave() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID=\"1\" Type=\"Radio Show\" Venue=\"KROQ\"/>");
        QCOMPARE(Texts(w.trv), QStringList{"Radio Show"});
        QCOMPARE(w.Document().selectNodes(QStringLiteral("/Catalog/Type")).size(), size_t(1));
        QCOMPARE(ElementText(w.Document().selectSingleNode(QStringLiteral("/Catalog/Type"))),
                 QStringLiteral("Radio Show"));
        QAction* entry = w.FindTypeMenuItem(QStringLiteral("Radio Show"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("&Radio Show"));
        QVERIFY(!w.session().isModified());
        // The next rebuild finds the type and adds nothing more.
        w.LoadShows();
        QCOMPARE(w.Document().selectNodes(QStringLiteral("/Catalog/Type")).size(), size_t(1));
    }

    void untickedTypesAreLeftOut() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Type=\"Album\" Venue=\"A\"/>"
                          "<Item ID=\"2\" Type=\"Concert\" Year=\"1994\" Venue=\"C\"/>");
        w.mnuEditGroupsItem[0]->setChecked(false);
        w.LoadShows();
        QCOMPARE(Texts(w.trv), QStringList{"1994"});
        QCOMPARE(w.ShownCount, 1);
        QVERIFY(!w.FindNode(QStringLiteral("s1")));
    }

    void yearTotals() {
        MainWindowFixture f;
        frmMain& w =
            Open(f,
                 "<Item ID=\"1\" Year=\"1994\" Venue=\"A\" Format=\"FLAC\"/>"
                 "<Item ID=\"2\" Year=\"1994\" Venue=\"B\" Format=\"SHN\"/>"
                 "<Item ID=\"3\" Year=\"1994\" Venue=\"C\" Format=\"MP3\"/>"
                 "<Item ID=\"4\" Year=\"1994\" Venue=\"D\"/>"
                 "<Item ID=\"5\" Year=\"1994\" Venue=\"E\" Format=\"FLAC\" WrongDate=\"1\"/>"
                 "<Item ID=\"6\" Type=\"Radio Show\" Venue=\"F\" Format=\"MP3\"/>",
                 true, "FLAC=Lossless\r\nMP3=Lossy\r\nSHN=Lossless\r\n");
        QCOMPARE(Texts(w.trv),
                 (QStringList{"1994       ( 2 / 1 / 4 )", "Radio Show       ( 0 / 1 / 1 )"}));
        // The wrong-dated listing is shown, with its own image, and counts in no total.
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s5"))), QStringLiteral("WrongDate"));
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))),
                 QStringLiteral("FormatFLAC"));
        QCOMPARE(w.ShownCount, 6);
        // Counting again replaces the counts instead of adding to them.
        w.AddYearCount(w.FindNode(QStringLiteral("Radio Show")));
        QCOMPARE(w.FindNode(QStringLiteral("Radio Show"))->text(),
                 QStringLiteral("Radio Show       ( 0 / 1 / 1 )"));

        // The counts follow the images: a listing whose format was cleared counts in the
        // total only.
        TreeNode* first = w.FindNode(QStringLiteral("s1"));
        w.SetNodeImage(first, QStringLiteral("Unchecked"));
        QCOMPARE(frmMain::NodeImage(first), QStringLiteral("Unchecked"));
        QCOMPARE(w.trv->nodes()
                     .data(w.trv->nodes().indexOf(first), Qt::DecorationRole)
                     .value<QIcon>()
                     .pixmap(16)
                     .toImage(),
                 w.iml().Icon(QStringLiteral("Unchecked")).pixmap(16).toImage());
        w.AddYearCount(w.FindNode(QStringLiteral("y1994")));
        QCOMPARE(w.trv->topLevelNode(0)->text(), QStringLiteral("1994       ( 1 / 1 / 4 )"));

        // With wrong-dated listings hidden they are neither shown nor counted.
        w.mnuEditShowWrongDate->setChecked(false);
        w.LoadShows();
        QVERIFY(!w.FindNode(QStringLiteral("s5")));
        QCOMPARE(w.ShownCount, 5);
        QCOMPARE(w.trv->topLevelNode(0)->text(), QStringLiteral("1994       ( 2 / 1 / 4 )"));
    }

    void filtersKeepEmptyGroups() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"A\" Format=\"MP3\"/>"
                          "<Item ID=\"2\" Year=\"1995\" Venue=\"B\" Format=\"FLAC\"/>"
                          "<Item ID=\"3\" Year=\"1995\" Venue=\"C\"/>",
                          false, "FLAC=Lossless\r\nMP3=Lossy\r\n");
        w.mnuViewFilter[0]->setChecked(false);
        w.mnuViewFilter[1]->setChecked(true);  // "&Lossless Only"
        w.LoadShows();
        QCOMPARE(Texts(w.trv), (QStringList{"1994", "1995"}));
        QCOMPARE(w.FindNode(QStringLiteral("y1994"))->childCount(), 0);
        QCOMPARE(Keys(w.FindNode(QStringLiteral("y1995"))), QStringList{"s2"});
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 1 Items)"));
    }

    void listingsWhoseNodeCannotBeMadeAreReportedAndSkipped() {
        MainWindowFixture f;
        f.dialogs.expectErrorReport().expectErrorReport();
        frmMain& w = Open(f,
                          "<Item Year=\"1994\" Venue=\"No ID\"/>"
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"First\"/>"
                          "<Item ID=\"1\" Year=\"1995\" Venue=\"Same ID\"/>"
                          "<Item ID=\"2\" Year=\"1996\" Venue=\"After\"/>");
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::ErrorReport), 2);
        for (const ScriptedDialogs::Question& q : f.dialogs.asked()) {
            QVERIFY(q.information.contains(QStringLiteral("Module: frm")));
            QVERIFY(q.information.contains(QStringLiteral("Procedure: AddShowToTree")));
        }
        QVERIFY(f.dialogs.asked().last().information.contains(QStringLiteral("Error #35602")));
        QCOMPARE(w.ShownCount, 2);
        QCOMPARE(Texts(w.FindNode(QStringLiteral("y1994"))), QStringList{"1994-?\?-?? - First"});
        QCOMPARE(Keys(w.FindNode(QStringLiteral("y1996"))), QStringList{"s2"});
        QCOMPARE(w.FindNode(QStringLiteral("s1"))->parent(), w.FindNode(QStringLiteral("y1994")));
    }

    void caption() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID=\"1\" Venue=\"A\"/><Item ID=\"2\" Venue=\"B\"/>");
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 2 Items)"));
        w.OpenCatalog(f.folder.write(QStringLiteral("Empty.xml"), Catalog("")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Empty"));
        QCOMPARE(w.trv->topLevelNodeCount(), 0);
    }

    void editMovesTheListingToItsNewGroup() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"Moving\"/>"
                          "<Item ID=\"2\" Year=\"1995\" Venue=\"Zoo\"/>");
        TreeNode* node = w.FindNode(QStringLiteral("s1"));
        w.trv->setCurrentNode(node);
        w.CurrentItem = w.Document().findItem(QStringLiteral("1"));

        SetAttributeText(w.CurrentItem, "Year", QStringLiteral("1995"));
        SetAttributeText(w.CurrentItem, "Venue", QStringLiteral("Arena"));
        w.UpdateListName();
        QVERIFY(w.session().isModified());
        QVERIFY(!w.FindNode(QStringLiteral("y1994")));
        QCOMPARE(Texts(w.trv), QStringList{"1995"});
        QCOMPARE(Texts(w.FindNode(QStringLiteral("y1995"))),
                 (QStringList{"1995-?\?-?? - Arena", "1995-?\?-?? - Zoo"}));
        QCOMPARE(w.trv->currentNode(), node);

        // A year no group has yet gets its group, in its sorted place.
        SetAttributeText(w.CurrentItem, "Year", QStringLiteral("1990"));
        w.UpdateListName();
        QCOMPARE(Texts(w.trv), (QStringList{"1990", "1995"}));
        QCOMPARE(node->parent(), w.FindNode(QStringLiteral("y1990")));

        // While the panel is being filled nothing happens.
        SetAttributeText(w.CurrentItem, "Venue", QStringLiteral("Club"));
        w.PanelFilling = true;
        w.UpdateListName();
        QCOMPARE(node->text(), QStringLiteral("1990-?\?-?? - Arena"));
    }
};

QTEST_MAIN(TreeTest)
#include "test_tree.moc"
