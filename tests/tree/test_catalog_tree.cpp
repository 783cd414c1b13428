#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTest>
#include <algorithm>
#include <memory>

#include "formats/ImageList.h"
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

    // Every node sits at the row it says, the model's index of that row leads to it and is
    // the index the node is found at; a group says it has children, a listing never does.
    static void VerifyRows(const CatalogTreeModel& model) {
        for (int g = 0; g < model.topLevelCount(); ++g) {
            const TreeNode* group = model.topLevel(g);
            QCOMPARE(group->row(), g);
            QCOMPARE(model.node(model.index(g, 0)), group);
            const QModelIndex groupAt = model.indexOf(group);
            QCOMPARE(model.hasChildren(groupAt), group->childCount() > 0);
            for (int c = 0; c < group->childCount(); ++c) {
                const QModelIndex at = model.index(c, 0, groupAt);
                QCOMPARE(group->child(c)->row(), c);
                QCOMPARE(group->child(c)->parent(), group);
                QCOMPARE(model.node(at), group->child(c));
                QCOMPARE(model.indexOf(group->child(c)), at);
                QCOMPARE(model.parent(at), groupAt);
                QVERIFY(!model.hasChildren(at));
                QVERIFY(model.flags(at) & Qt::ItemNeverHasChildren);
            }
        }
    }

    // The texts of the rows the view is given under `parent`, as the view reads them.
    static QStringList ViewTexts(const CatalogTreeModel& model, const TreeNode* parent) {
        QStringList texts;
        const QModelIndex at = model.indexOf(parent);
        for (int row = 0; row < model.rowCount(at); ++row) {
            const TreeNode* node = model.node(model.index(row, 0, at));
            texts << node->text();
            if (model.indexOf(node) != model.index(row, 0, at) ||
                model.parent(model.index(row, 0, at)) != at)
                texts << QStringLiteral("(index astray)");
        }
        return texts;
    }

    // Groups "1994" (listings a to d) and "Albums" (listing e), in a view.
    static void FillTwoGroups(CatalogTree& tree) {
        CatalogTreeModel& model = tree.nodes();
        TreeNode* year = model.makeNode("y1994", "1994", "Closed");
        TreeNode* albums = model.makeNode("Albums", "Albums", "CD");
        model.place(nullptr, year);
        model.place(nullptr, albums);
        for (const char* text : {"a", "b", "c", "d"})
            model.place(year, model.makeNode(QStringLiteral("s") + text, text, "Unchecked"));
        model.place(albums, model.makeNode("se", "e", "Unchecked"));
    }

    // The tree's rows as its own delegate draws them, and as the style draws them alone.
    static std::pair<QImage, QImage> DrawnBothWays(CatalogTree& tree) {
        QAbstractItemDelegate* own = tree.itemDelegate();
        const QImage drawn = tree.grab().toImage();
        QStyledItemDelegate plain;
        tree.setItemDelegate(&plain);
        const QImage styled = tree.grab().toImage();
        tree.setItemDelegate(own);
        return {drawn, styled};
    }

    static QStringList ShownTexts(const CatalogTree& tree) {
        QStringList texts;
        tree.forEachShownListing([&](const TreeNode* listing) { texts << listing->text(); });
        return texts;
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

    // A build leaves the groups' listings waiting for their nodes. Whatever reads the tree
    // (counts, rows, the index by key, the view's model) must find it as if every node had
    // been made at once: the same order, the same keys, texts and images, whether a look-up
    // makes one group's nodes or every group's are made side by side.
    void waitingListingsReadAsMadeNodes_data() {
        QTest::addColumn<int>("copies");  // of the texts below, each listing of a key of its own
        QTest::addColumn<bool>("allAtOnce");
        QTest::newRow("a look-up") << 1 << false;
        QTest::newRow("all at once") << 1 << true;
        QTest::newRow("all at once, on several threads") << 6000 << true;
    }
    void waitingListingsReadAsMadeNodes() {
        QFETCH(int, copies);
        QFETCH(bool, allAtOnce);
        const QStringList texts{"1977-05-08 - Barton Hall",
                                "1977-05-07 - Boston Garden",
                                "1977-05-08 - barton hall",
                                "1977-05-08 - Barton Hall",
                                "1977-05-09 - Aud",
                                "Éclair",
                                "eclair",
                                "1977-05-07 - Boston Garden"};
        const int count = int(texts.size()) * copies;
        auto block = std::make_shared<QString>();
        for (int i = 0; i < count; ++i)
            *block += QStringLiteral("s%1").arg(i, 6, 10, QLatin1Char('0')) + texts[i % 8];
        const QStringView all(*block);
        // Each listing: "sNNNNNN" and its text, one block for all.
        QVector<std::pair<QStringView, QStringView>> listings;
        qsizetype at = 0;
        for (int i = 0; i < count; ++i) {
            listings.append({all.mid(at, 7), all.mid(at + 7, texts[i % 8].size())});
            at += 7 + texts[i % 8].size();
        }
        auto build = [&](CatalogTreeModel& model, bool waiting) {
            model.beginBuild();
            TreeNode* groups[2] = {model.makeNode("y1977", "1977", "Closed"),
                                   model.makeNode("Albums", "Albums", "CD")};
            model.place(nullptr, groups[1]);
            model.place(nullptr, groups[0]);
            model.keepTexts(block);
            for (int i = 0; i < listings.size(); ++i) {
                TreeNode* group = groups[i % 3 == 2 ? 1 : 0];
                const QString image = i % 2 ? QStringLiteral("FLAC") : QStringLiteral("Unchecked");
                if (waiting) {
                    QVERIFY(model.addListingOfViews(group, listings[i].first, listings[i].second,
                                                    image));
                } else {
                    TreeNode* node =
                        model.makeNodeOfViews(listings[i].first, listings[i].second, image);
                    model.place(group, node);
                }
            }
            model.endBuild();
        };
        CatalogTreeModel made(nullptr, nullptr), waiting(nullptr, nullptr);
        QAbstractItemModelTester madeTester(&made), waitingTester(&waiting);
        build(made, false);
        build(waiting, true);

        // Counted before any node is made, the images too.
        const int inYears = count - count / 3;
        QCOMPARE(waiting.rowCount(waiting.index(0, 0)), inYears);
        QCOMPARE(waiting.topLevel(1)->childCount(), count / 3);
        if (copies == 1) {
            QStringList images;
            waiting.topLevel(0)->forEachChildImage([&](const QString& image) { images << image; });
            images.sort();
            QCOMPARE(images,
                     (QStringList{"FLAC", "FLAC", "FLAC", "Unchecked", "Unchecked", "Unchecked"}));
        }

        if (allAtOnce) {
            waiting.makeAllWaitingChildren();
            QVERIFY(!waiting.topLevel(0)->childrenWaiting());
            QVERIFY(!waiting.topLevel(1)->childrenWaiting());
        }
        // A look-up by key makes the nodes of the listing's group.
        TreeNode* found = waiting.findNode(u"s000005");
        QVERIFY(found);
        QCOMPARE(found->text(), QStringLiteral("Éclair"));
        QCOMPARE(found->image(), QStringLiteral("FLAC"));
        QCOMPARE(found->parent(), waiting.topLevel(1));
        QCOMPARE(waiting.topLevel(0)->childCount(), inYears);
        QCOMPARE(waiting.findNode(u"s999999"), nullptr);
        QCOMPARE(waiting.findNode(u"y1977"), waiting.topLevel(0));

        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Texts(waiting, waiting.topLevel(g)), Texts(made, made.topLevel(g)));
            for (int c = 0; c < made.topLevel(g)->childCount(); ++c) {
                const TreeNode* a = made.topLevel(g)->child(c);
                const TreeNode* b = waiting.topLevel(g)->child(c);
                QCOMPARE(b->key(), a->key());
                QCOMPARE(b->image(), a->image());
                QCOMPARE(waiting.findNode(a->keyView()), b);
                QCOMPARE(b->parent(), waiting.topLevel(g));
            }
        }
        VerifyRows(waiting);
    }

    // Keys stay unique with listings waiting: a second listing of a key, or one with a
    // group's key, is refused; a removed group takes its waiting listings' keys with it.
    void waitingListingsKeepKeysUnique() {
        CatalogTreeModel model(nullptr, nullptr);
        QAbstractItemModelTester tester(&model);
        const auto block = std::make_shared<QString>(QStringLiteral("s1s2y1977"));
        const QStringView all(*block);
        model.keepTexts(block);
        model.beginBuild();
        TreeNode* year = model.makeNode("y1977", "1977", "Closed");
        TreeNode* other = model.makeNode("y1978", "1978", "Closed");
        model.place(nullptr, year);
        model.place(nullptr, other);
        QVERIFY(model.addListingOfViews(year, all.mid(0, 2), u"b", "Unchecked"));
        QVERIFY(model.addListingOfViews(other, all.mid(2, 2), u"a", "Unchecked"));
        QVERIFY(!model.addListingOfViews(other, all.mid(0, 2), u"again", "Unchecked"));
        QVERIFY(!model.addListingOfViews(year, all.mid(4, 5), u"a group's key", "Unchecked"));
        model.endBuild();
        QCOMPARE(year->childCount(), 1);
        QCOMPARE(other->childCount(), 1);
        QCOMPARE(model.makeNode("s2", "again", "Unchecked"), nullptr);

        // Outside a build a listing is placed at once, the group's waiting ones made first.
        QVERIFY(model.addListingOfViews(year, u"s3", u"a", "Unchecked"));
        QCOMPARE(Texts(model, year), (QStringList{"a", "b"}));
        VerifyRows(model);

        model.remove(other);
        QCOMPARE(model.findNode(u"s2"), nullptr);
        TreeNode* back = model.makeNode("s2", "back", "Unchecked");
        QVERIFY(back);
        model.place(year, back);
        QCOMPARE(Texts(model, year), (QStringList{"a", "b", "back"}));
        VerifyRows(model);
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

    // Narrowed, the view is given only the listings in view, while the nodes stay whole for
    // whatever walks them; edits made meanwhile reach the view at the right rows, and
    // widening gives every row back.
    void narrowingLeavesListingsOutOfTheViewsRows() {
        CatalogTree tree(nullptr);
        CatalogTreeModel& model = tree.nodes();
        QAbstractItemModelTester tester(&model);
        FillTwoGroups(tree);
        TreeNode* year = model.findNode(u"y1994");
        TreeNode* albums = model.findNode(u"Albums");
        tree.setNodeExpanded(year, true);
        tree.setNodeExpanded(albums, true);
        tree.narrow({1, 0, 1, 0, 0});  // a, c; not e
        QCOMPARE(ViewTexts(model, year), (QStringList{"a", "c"}));
        QVERIFY(tree.isRowHidden(albums->row(), QModelIndex()));
        QCOMPARE(Texts(model, year), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(model.findNode(u"sb")->row(), 1);
        QVERIFY(!model.indexOf(model.findNode(u"sb")).isValid());
        QVERIFY(tree.leavesOutNodes());
        QCOMPARE(ShownTexts(tree), (QStringList{"a", "c"}));
        QVERIFY(tree.isExpanded(model.indexOf(year)));

        // Placed listings are in view; taken out, in view or not, they leave no row behind.
        model.place(year, model.makeNode("sbb", "bb", "Unchecked"));
        QCOMPARE(ViewTexts(model, year), (QStringList{"a", "bb", "c"}));
        model.remove(model.findNode(u"sc"));
        model.remove(model.findNode(u"sb"));
        QCOMPARE(ViewTexts(model, year), (QStringList{"a", "bb"}));
        TreeNode* d = model.findNode(u"sd");
        model.takeOut(d);
        model.setText(d, "dd");
        model.place(albums, d);
        QCOMPARE(ViewTexts(model, albums), (QStringList{"dd"}));
        TreeNode* year1977 = model.makeNode("y1977", "1977", "Closed");
        model.place(nullptr, year1977);
        model.place(year1977, model.makeNode("sf", "f", "Unchecked"));
        QCOMPARE(ViewTexts(model, year1977), (QStringList{"f"}));
        // Its group stays as the narrowing left it (hidden) until the tree is narrowed again.
        QCOMPARE(ShownTexts(tree), (QStringList{"f", "a", "bb"}));
        QCOMPARE(Texts(model, year), (QStringList{"a", "bb"}));

        tree.narrow({});
        QVERIFY(!tree.leavesOutNodes());
        QVERIFY(!tree.isRowHidden(albums->row(), QModelIndex()));
        QCOMPARE(ViewTexts(model, albums), (QStringList{"dd", "e"}));
        QCOMPARE(ShownTexts(tree), (QStringList{"f", "a", "bb", "dd", "e"}));
        QVERIFY(tree.isExpanded(model.indexOf(year)));
        QVERIFY(tree.isExpanded(model.indexOf(albums)));
        VerifyRows(model);
    }

    // A listing given a text that sorts elsewhere in its group moves among its group's rows:
    // the rows between change their listing, every other row and the layout stay, and the
    // persistent indexes (the current row, the selection) follow their listings.
    void listingMovesWithinItsGroup_data() {
        QTest::addColumn<std::vector<char>>("inView");  // empty: not narrowed
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");  // the group's listings afterwards
        const std::vector<char> every;
        QTest::newRow("down past two") << every << "sb"
                                       << "d2" << QStringList{"sa", "sc", "sd", "sb", "se"};
        QTest::newRow("down to the end") << every << "sb"
                                         << "z" << QStringList{"sa", "sc", "sd", "se", "sb"};
        QTest::newRow("up to the start") << every << "sd"
                                         << "0" << QStringList{"sd", "sa", "sb", "sc", "se"};
        QTest::newRow("after an equal text") << every << "se"
                                             << "B" << QStringList{"sa", "sb", "se", "sc", "sd"};
        QTest::newRow("in place") << every << "sc"
                                  << "c2" << QStringList{"sa", "sb", "sc", "sd", "se"};
        // Narrowed to a, c and e (the other group's listing too).
        const std::vector<char> ace{1, 0, 1, 0, 1, 1};
        QTest::newRow("narrowed, down past listings out of view")
            << ace << "sa"
            << "d2" << QStringList{"sb", "sc", "sd", "sa", "se"};
        QTest::newRow("narrowed, up to the start")
            << ace << "se"
            << "0" << QStringList{"se", "sa", "sb", "sc", "sd"};
        QTest::newRow("narrowed, past a listing out of view")
            << ace << "sc"
            << "a2" << QStringList{"sa", "sc", "sb", "sd", "se"};
    }

    void listingMovesWithinItsGroup() {
        QFETCH(std::vector<char>, inView);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        CatalogTree tree(nullptr);
        CatalogTreeModel& model = tree.nodes();
        QAbstractItemModelTester tester(&model);
        TreeNode* year = model.makeNode("y1994", "1994", "Closed");
        TreeNode* albums = model.makeNode("Albums", "Albums", "CD");
        model.place(nullptr, year);
        model.place(nullptr, albums);
        for (const char* listing : {"a", "b", "c", "d", "e"})
            model.place(year, model.makeNode(QStringLiteral("s") + listing, listing, "Unchecked"));
        model.place(albums, model.makeNode("sf", "f", "Unchecked"));
        tree.setNodeExpanded(year, true);
        tree.narrow(inView);
        TreeNode* moved = model.findNode(key);
        TreeNode* other = model.findNode(key == u"sa" ? u"sb" : u"sa");
        tree.setCurrentNode(moved);
        const QModelIndex yearAt = model.indexOf(year);
        std::vector<const TreeNode*> rowsBefore;
        std::vector<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(yearAt); ++row) {
            held.emplace_back(model.index(row, 0, yearAt));
            rowsBefore.push_back(model.node(held.back()));
        }
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.moveInItsGroup(moved, text));

        QStringList keysNow;
        for (int row = 0; row < year->childCount(); ++row)
            keysNow << year->child(row)->key();
        QCOMPARE(keysNow, keys);
        QCOMPARE(moved->text(), text);
        QCOMPARE(removed.size() + inserted.size() + layout.size(), 0);
        // Every row of the view that now shows another listing was told so.
        QSet<int> told;
        for (const QList<QVariant>& signal : changed) {
            const QModelIndex first = signal[0].toModelIndex(), last = signal[1].toModelIndex();
            QCOMPARE(model.parent(first), yearAt);
            for (int row = first.row(); row <= last.row(); ++row)
                told.insert(row);
        }
        QCOMPARE(model.rowCount(yearAt), int(rowsBefore.size()));
        QStringList expectedInView;
        for (int row = 0; row < model.rowCount(yearAt); ++row) {
            const TreeNode* now = model.node(model.index(row, 0, yearAt));
            QVERIFY2(now == rowsBefore[size_t(row)] || told.contains(row), qPrintable(now->key()));
            QCOMPARE(model.node(held[size_t(row)]), rowsBefore[size_t(row)]);
            QCOMPARE(QModelIndex(held[size_t(row)]), model.indexOf(rowsBefore[size_t(row)]));
        }
        for (const QString& listing : keys)
            if (model.inView(model.findNode(listing)))
                expectedInView << model.findNode(listing)->text();
        QCOMPARE(ViewTexts(model, year), expectedInView);
        QCOMPARE(tree.currentNode(), moved);
        QCOMPARE(tree.currentIndex(), model.indexOf(moved));
        QVERIFY(tree.isNodeSelected(moved));
        QVERIFY(!tree.isNodeSelected(other));
        if (inView.empty())
            VerifyRows(model);
    }

    // A current listing left out of view stays current, selected as it was, without a
    // report; it is the view's current row again once back in view. One made current while
    // left out is reported; one removed meanwhile is current no longer.
    void currentListingLeftOutStaysCurrent() {
        CatalogTree tree(nullptr);
        CatalogTreeModel& model = tree.nodes();
        FillTwoGroups(tree);
        TreeNode* a = model.findNode(u"sa");
        TreeNode* b = model.findNode(u"sb");
        tree.setCurrentNode(b);
        QSignalSpy changed(&tree, &CatalogTree::currentNodeChanged);
        tree.narrow({1, 0, 0, 0, 1});
        QVERIFY(!tree.currentIndex().isValid());
        QCOMPARE(tree.currentNode(), b);
        QVERIFY(tree.isNodeSelected(b));
        tree.narrow({0, 0, 0, 0, 1});
        QCOMPARE(tree.currentNode(), b);
        tree.narrow({});
        QCOMPARE(tree.currentIndex(), model.indexOf(b));
        QVERIFY(tree.selectionModel()->isSelected(model.indexOf(b)));
        QCOMPARE(changed.size(), 0);

        tree.narrow({1, 0, 0, 0, 1});
        tree.setCurrentNode(a);
        QCOMPARE(tree.currentNode(), a);
        tree.setCurrentNode(b);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[1][0].value<TreeNode*>(), b);
        QCOMPARE(tree.currentNode(), b);
        QVERIFY(tree.isNodeSelected(b));
        QVERIFY(!tree.isNodeSelected(a));
        model.remove(b);
        QCOMPARE(tree.currentNode(), nullptr);
        tree.narrow({});
        QVERIFY(!tree.currentIndex().isValid());
    }

    // The tree keeps its rows' texts laid out between draws; what it draws must be what the
    // style draws: texts that fit and texts elided, a selected row with the focus, the same
    // rows again in a narrower tree and after a listing is renamed, and a text the style draws
    // alone. In every style there is.
    void rowsDrawAsTheStyleDrawsThem_data() {
        QTest::addColumn<QString>("styleName");
        for (const QString& name : QStyleFactory::keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void rowsDrawAsTheStyleDrawsThem() {
        QFETCH(QString, styleName);
        const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        const ImageList images;
        CatalogTree tree(&images);
        tree.setStyle(style.get());
        CatalogTreeModel& model = tree.nodes();
        TreeNode* year = model.makeNode("y1994", "1994", "Closed");
        model.place(nullptr, year);
        const QStringList texts{
            "1994-05-01 - Hall",
            "1994-06-12 - Boston Garden, Boston, MA (early and late shows) (AUD > DAT, B+)",
            "1994-07-04 - <b>Not bold</b> & Co", "1994-08-19 - Ludwigsburg (Schloß) – « live »",
            // Two variants of one text, which the font's elision would choose between.
            QStringLiteral("1994-09-01 - A first variant, too long to fit in the row\u009cShort")};
        for (int i = 0; i < texts.size(); ++i)
            model.place(year, model.makeNode(QStringLiteral("s%1").arg(i), texts[i], "Unchecked"));
        tree.resize(320, 160);
        tree.show();
        tree.expandAll();
        tree.setFocus();
        tree.setCurrentNode(year->child(1));
        QCoreApplication::processEvents();

        for (const int width : {320, 180, 320}) {
            tree.resize(width, 160);
            QCoreApplication::processEvents();
            for (int round = 0; round < 2; ++round) {  // the second time from the texts kept
                const auto [drawn, styled] = DrawnBothWays(tree);
                QCOMPARE(drawn, styled);
            }
        }
        model.setText(year->child(0), "1994-05-01 - Hall (renamed, and long enough to be cut)");
        QCoreApplication::processEvents();
        const auto [drawn, styled] = DrawnBothWays(tree);
        QCOMPARE(drawn, styled);
    }
};

QTEST_MAIN(CatalogTreeTest)
#include "test_catalog_tree.moc"
