#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "tree/CatalogTree.h"

// The catalog tree's own model and view, without the main window.
class CatalogTreeTest : public QObject {
    Q_OBJECT

    static QStringList Texts(const CatalogTreeModel& model, const TreeNode* parent = nullptr) {
        QStringList texts;
        const int count = parent ? parent->childCount() : model.topLevelCount();
        for (int i = 0; i < count; ++i)
            texts << (parent ? parent->child(i) : model.topLevel(i))->text();
        return texts;
    }

    // Every node sits at the row it says, and the model's index of that row leads to it.
    static void VerifyRows(const CatalogTreeModel& model) {
        for (int g = 0; g < model.topLevelCount(); ++g) {
            const TreeNode* group = model.topLevel(g);
            QCOMPARE(group->row(), g);
            QCOMPARE(model.node(model.index(g, 0)), group);
            for (int c = 0; c < group->childCount(); ++c) {
                QCOMPARE(group->child(c)->row(), c);
                QCOMPARE(group->child(c)->parent(), group);
                QCOMPARE(model.node(model.index(c, 0, model.indexOf(group))), group->child(c));
            }
        }
    }

  private slots:
    // A build sorts each level once at its end; nodes added later are put in their place one
    // at a time. Both must give the order of the texts compared without regard to case, equal
    // texts staying in the order they came.
    void buildAndSortedInsertionAgree() {
        const QStringList texts{"1994-05-01 - Hall",
                                "1994-05-01 - hall",
                                "Albums",
                                "albums",
                                "Bootlegs",
                                "Éclair",
                                "eclair",
                                "écrin",
                                "Zürich",
                                "zurich",
                                "Straße",
                                "STRASSE",
                                "Ωmega",
                                "ωmega",
                                "1969",
                                "",
                                "[live]",
                                "_under",
                                "Zebra",
                                "apple",
                                "Apple",
                                "ǅemal",
                                "ǆemal",
                                "1994-05"};
        CatalogTreeModel built(nullptr, nullptr);
        QAbstractItemModelTester builtTester(&built);
        built.beginBuild();
        for (const QString& text : texts)
            built.place(nullptr, built.makeNode(text, text, QString()));
        built.endBuild();

        CatalogTreeModel inserted(nullptr, nullptr);
        QAbstractItemModelTester insertedTester(&inserted);
        for (const QString& text : texts)
            inserted.place(nullptr, inserted.makeNode(text, text, QString()));

        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(Texts(built), expected);
        QCOMPARE(Texts(inserted), expected);
        VerifyRows(built);
        VerifyRows(inserted);
    }

    void removingAndMovingNodesKeepsRowsRight() {
        CatalogTreeModel model(nullptr, nullptr);
        QAbstractItemModelTester tester(&model);
        model.beginBuild();
        TreeNode* y1994 = model.makeNode("y1994", "1994", "Closed");
        TreeNode* albums = model.makeNode("Albums", "Albums", "CD");
        model.place(nullptr, albums);
        model.place(nullptr, y1994);
        QVector<TreeNode*> listings;
        for (const char* text : {"c", "a", "d", "b"}) {
            listings << model.makeNode(QStringLiteral("s") + text, text, "Unchecked");
            model.place(y1994, listings.last());
        }
        model.endBuild();
        QCOMPARE(Texts(model), (QStringList{"1994", "Albums"}));
        QCOMPARE(Texts(model, y1994), (QStringList{"a", "b", "c", "d"}));

        model.remove(listings[1]);  // "a"
        QCOMPARE(Texts(model, y1994), (QStringList{"b", "c", "d"}));
        VerifyRows(model);

        // Renamed and moved to the other group, as an edit of its type does.
        model.takeOut(listings[0]);
        model.setText(listings[0], "zz");
        model.place(albums, listings[0]);
        QCOMPARE(Texts(model, y1994), (QStringList{"b", "d"}));
        QCOMPARE(Texts(model, albums), (QStringList{"zz"}));
        VerifyRows(model);

        // Keys are unique while their node lives; removal frees the key with the node.
        QCOMPARE(model.findNode(u"sb"), listings[3]);
        QCOMPARE(model.makeNode("sb", "again", "Unchecked"), nullptr);
        QCOMPARE(model.findNode(u"sa"), nullptr);
        model.remove(y1994);
        QCOMPARE(model.findNode(u"sb"), nullptr);
        QCOMPARE(model.findNode(u"y1994"), nullptr);
        QCOMPARE(Texts(model), (QStringList{"Albums"}));
        TreeNode* again = model.makeNode("y1977", "1977", "Closed");
        model.place(nullptr, again);
        QCOMPARE(Texts(model), (QStringList{"1977", "Albums"}));
        QCOMPARE(again->childCount(), 0);
        VerifyRows(model);

        model.clear();
        QCOMPARE(model.topLevelCount(), 0);
    }

    // Nodes of a build view their texts in blocks the model keeps until it is cleared.
    void nodesOfViewsReadTheKeptBlocks() {
        CatalogTreeModel model(nullptr, nullptr);
        {
            auto block = std::make_shared<QString>(QStringLiteral("s7Hall"));
            TreeNode* node = model.makeNodeOfViews(QStringView(*block).left(2),
                                                   QStringView(*block).mid(2), "Unchecked");
            model.keepTexts(block);
            model.place(nullptr, node);
        }
        QCOMPARE(model.topLevel(0)->key(), QStringLiteral("s7"));
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Hall"));
        QCOMPARE(model.data(model.index(0, 0), CatalogTreeModel::KeyRole).toString(),
                 QStringLiteral("s7"));
    }

    // The view reports the current node through its own signal, which a blocker holds back.
    void currentNodeIsReportedUnlessBlocked() {
        CatalogTree tree(nullptr);
        TreeNode* first = tree.nodes().makeNode("a", "a", QString());
        TreeNode* second = tree.nodes().makeNode("b", "b", QString());
        tree.nodes().place(nullptr, first);
        tree.nodes().place(nullptr, second);
        QSignalSpy changed(&tree, &CatalogTree::currentNodeChanged);
        tree.setCurrentNode(second);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<TreeNode*>(), second);
        QVERIFY(tree.isNodeSelected(second));
        {
            const QSignalBlocker quiet(&tree);
            tree.setCurrentNode(first);
        }
        QCOMPARE(changed.size(), 1);
        QCOMPARE(tree.currentNode(), first);
        QVERIFY(tree.isNodeSelected(first));
        QVERIFY(!tree.isNodeSelected(second));
    }
};

QTEST_MAIN(CatalogTreeTest)
#include "test_catalog_tree.moc"
