#include <QSignalSpy>
#include <QTest>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "stats/TreeStatistics.h"
#include "tree/CatalogTree.h"

// What the statistics window takes from the main window's tree: the listings it shows and
// the year groups it opens.
class TreeStatisticsTest : public QObject {
    Q_OBJECT

    CatalogDocument document;

    // The groups 1994 and Albums as the tree would show them with the listing 2 filtered
    // out; the key of a listing that is no longer in the catalog is passed over.
    void Fill(CatalogTree& tree) {
        CatalogTreeModel& nodes = tree.nodes();
        TreeNode* year = nodes.makeNode("y1994", "1994", "Closed");
        TreeNode* albums = nodes.makeNode("Albums", "Albums", "CD");
        nodes.place(nullptr, year);
        nodes.place(nullptr, albums);
        nodes.place(year, nodes.makeNode("s3", "1994-05-01 b", "Unchecked"));
        nodes.place(year, nodes.makeNode("s1", "1994-05-02 a", "FormatFLAC"));
        nodes.place(albums, nodes.makeNode("s4", "x", "FormatMP3"));
        nodes.place(albums, nodes.makeNode("s99", "y", "Unchecked"));
    }

  private slots:
    void initTestCase() {
        QVERIFY(
            document.loadBytes("<Catalog><Item ID='1' Year='1994'/><Item ID='2' Year='1994'/>"
                               "<Item ID='3' Year='1994'/><Item ID='4' Type='Album'/>"
                               "</Catalog>"));
    }

    static QStringList Ids(const QVector<pugi::xml_node>& items) {
        QStringList ids;
        for (pugi::xml_node item : items)
            ids << AttributeText(item, "ID") + AttributeText(item, "Venue");
        return ids;
    }

    void shownListingsAreTheTreesInTreeOrder() {
        CatalogTree tree(nullptr);
        Fill(tree);
        QCOMPARE(Ids(ShownListings(tree, document)), (QStringList{"3", "1", "4"}));
    }

    // The filter box leaves out of view the listings it does not show, and hides the groups
    // left empty.
    void listingsLeftOutOfViewAreNotShown() {
        CatalogTree tree(nullptr);
        Fill(tree);
        QCOMPARE(tree.nodes().findNode(u"y1994")->child(0)->key(), QStringLiteral("s3"));
        tree.narrow({0, 1, 1, 1});  // s3 left out
        QCOMPARE(Ids(ShownListings(tree, document)), (QStringList{"1", "4"}));
        tree.narrow({0, 1, 0, 0});  // Albums left empty
        QCOMPARE(Ids(ShownListings(tree, document)), QStringList{"1"});
        tree.narrow({});
        QCOMPARE(Ids(ShownListings(tree, document)), (QStringList{"3", "1", "4"}));
    }

    // Two listings of one ID have one node, the first one's; a group may bear a listing's
    // key.
    void aSharedIdCountsOnce() {
        CatalogDocument shared;
        QVERIFY(
            shared.loadBytes("<Catalog><Item ID='7' Venue='a'/><Item ID='7' Venue='b'/>"
                             "<Item ID='8' Type='s9'/><Item ID='9'/></Catalog>"));
        CatalogTree tree(nullptr);
        CatalogTreeModel& nodes = tree.nodes();
        TreeNode* year = nodes.makeNode("y0", "0", "Closed");
        TreeNode* type = nodes.makeNode("s9", "s9", "Closed");
        nodes.place(nullptr, year);
        nodes.place(nullptr, type);
        nodes.place(year, nodes.makeNode("s7", "a", "Unchecked"));
        nodes.place(type, nodes.makeNode("s8", "b", "Unchecked"));
        QCOMPARE(Ids(ShownListings(tree, shared)), (QStringList{"7a", "8"}));
    }

    void aYearGroupIsSelectedAndOpened() {
        CatalogTree tree(nullptr);
        Fill(tree);
        QSignalSpy current(&tree, &CatalogTree::currentNodeChanged);
        QVERIFY(SelectYearGroup(tree, 1994));
        TreeNode* group = tree.nodes().findNode(u"y1994");
        QCOMPARE(tree.currentNode(), group);
        QVERIFY(tree.isNodeSelected(group));
        QVERIFY(tree.isExpanded(tree.nodes().indexOf(group)));
        QCOMPARE(current.count(), 1);

        QVERIFY(!SelectYearGroup(tree, 1995));
        QCOMPARE(tree.currentNode(), group);
    }
};

QTEST_MAIN(TreeStatisticsTest)
#include "test_tree_statistics.moc"
