#include <QAction>
#include <QHash>
#include <QSet>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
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
            keys << NodeKey(group->child(i));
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
        QCOMPARE(Texts(Tree(w)), (QStringList{"1994", "1995", "Albums", "Soundboard"}));
        TreeNode* y1994 = FindNode(w, QStringLiteral("y1994"));
        QVERIFY(y1994);
        QCOMPARE(Texts(y1994),
                 (QStringList{"1994-02-08 - hall", "1994-02-?? - Barn", "1994-11-?? - Club"}));
        QCOMPARE(Keys(y1994), (QStringList{"s5", "s6", "s2"}));
        QCOMPARE(Keys(FindNode(w, QStringLiteral("Soundboard"))), QStringList{"s4"});

        QStringList images;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i)
            images << NodeImage(Tree(w)->topLevelNode(i));
        QCOMPARE(images, (QStringList{"Closed", "Closed", "CD", "Closed"}));
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s3"))), QStringLiteral("Unchecked"));
        QCOMPARE(w.shownCount(), 6);
        // The first root node is selected after the build.
        QCOMPARE(Tree(w)->currentNode(), Tree(w)->topLevelNode(0));
        QVERIFY(!Editor(w)->isEnabled());  // a group shows no listing

        // A rebuild gives the same tree, with every node found by its key again.
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QCOMPARE(Texts(Tree(w)), (QStringList{"1994", "1995", "Albums", "Soundboard"}));
        QCOMPARE(Keys(FindNode(w, QStringLiteral("y1994"))), (QStringList{"s5", "s6", "s2"}));
        QCOMPARE(FindNode(w, QStringLiteral("s1"))->parent(), FindNode(w, QStringLiteral("y1995")));
        QCOMPARE(w.shownCount(), 6);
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
        QCOMPARE(Texts(Tree(w)),
                 (QStringList{"0", "Bootlegs", "Interviews", "Outtakes", "Videos"}));
        QCOMPARE(Keys(FindNode(w, QStringLiteral("y0"))), (QStringList{"s6", "s1"}));
        QStringList images;
        for (int i = 0; i < Tree(w)->topLevelNodeCount(); ++i)
            images << NodeImage(Tree(w)->topLevelNode(i));
        QCOMPARE(images, (QStringList{"Closed", "CD", "Interview", "Music", "Video"}));
    }

    void unknownTypeJoinsTheCatalogWithoutEnablingSave() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID=\"1\" Type=\"Radio Show\" Venue=\"KROQ\"/>");
        QCOMPARE(Texts(Tree(w)), QStringList{"Radio Show"});
        QCOMPARE(w.session().document().selectNodes(QStringLiteral("/Catalog/Type")).size(),
                 size_t(1));
        QCOMPARE(
            ElementText(w.session().document().selectSingleNode(QStringLiteral("/Catalog/Type"))),
            QStringLiteral("Radio Show"));
        QAction* entry = TypeEntry(w, QStringLiteral("Radio Show"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("&Radio Show"));
        QVERIFY(!w.session().isModified());
        // The next rebuild finds the type and adds nothing more.
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QCOMPARE(w.session().document().selectNodes(QStringLiteral("/Catalog/Type")).size(),
                 size_t(1));
    }

    void untickedTypesAreLeftOut() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Type=\"Album\" Venue=\"A\"/>"
                          "<Item ID=\"2\" Type=\"Concert\" Year=\"1994\" Venue=\"C\"/>");
        Entry(w, "mnuEditGroupsItem", 0)->setChecked(false);
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QCOMPARE(Texts(Tree(w)), QStringList{"1994"});
        QCOMPARE(w.shownCount(), 1);
        QVERIFY(!FindNode(w, QStringLiteral("s1")));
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
        QCOMPARE(Texts(Tree(w)),
                 (QStringList{"1994       ( 2 / 1 / 4 )", "Radio Show       ( 0 / 1 / 1 )"}));
        // The wrong-dated listing is shown, with its own image, and counts in no total.
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s5"))), QStringLiteral("WrongDate"));
        QCOMPARE(NodeImage(FindNode(w, QStringLiteral("s1"))), QStringLiteral("FormatFLAC"));
        QCOMPARE(w.shownCount(), 6);
        // Counting again replaces the counts instead of adding to them: a format chosen in
        // the panel counts its group again.
        QComboBox* format = Find<QComboBox>(w, "icbFormat");
        SelectNode(w, QStringLiteral("s6"));
        format->setCurrentIndex(format->findData(QStringLiteral("FLAC")));
        QCOMPARE(FindNode(w, QStringLiteral("Radio Show"))->text(),
                 QStringLiteral("Radio Show       ( 1 / 0 / 1 )"));

        // The counts follow the images: a listing whose format was cleared counts in the
        // total only.
        TreeNode* first = FindNode(w, QStringLiteral("s1"));
        SelectNode(w, QStringLiteral("s1"));
        format->setCurrentIndex(0);
        QCOMPARE(NodeImage(first), QStringLiteral("Unchecked"));
        QCOMPARE(Tree(w)
                     ->nodes()
                     .data(Tree(w)->nodes().indexOf(first), Qt::DecorationRole)
                     .value<QIcon>()
                     .pixmap(16)
                     .toImage(),
                 Tree(w)->images()->Icon(QStringLiteral("Unchecked")).pixmap(16).toImage());
        QCOMPARE(Tree(w)->topLevelNode(0)->text(), QStringLiteral("1994       ( 1 / 1 / 4 )"));
        format->setCurrentIndex(format->findData(QStringLiteral("FLAC")));
        QCOMPARE(Tree(w)->topLevelNode(0)->text(), QStringLiteral("1994       ( 2 / 1 / 4 )"));

        // With wrong-dated listings hidden they are neither shown nor counted.
        Find<QAction>(w, "mnuEditShowWrongDate")->setChecked(false);
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QVERIFY(!FindNode(w, QStringLiteral("s5")));
        QCOMPARE(w.shownCount(), 5);
        QCOMPARE(Tree(w)->topLevelNode(0)->text(), QStringLiteral("1994       ( 2 / 1 / 4 )"));
    }

    void filtersKeepEmptyGroups() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"A\" Format=\"MP3\"/>"
                          "<Item ID=\"2\" Year=\"1995\" Venue=\"B\" Format=\"FLAC\"/>"
                          "<Item ID=\"3\" Year=\"1995\" Venue=\"C\"/>",
                          false, "FLAC=Lossless\r\nMP3=Lossy\r\n");
        Entry(w, "mnuViewFilter", 0)->setChecked(false);
        Entry(w, "mnuViewFilter", 1)->setChecked(true);  // "&Lossless Only"
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        QCOMPARE(Texts(Tree(w)), (QStringList{"1994", "1995"}));
        QCOMPARE(FindNode(w, QStringLiteral("y1994"))->childCount(), 0);
        QCOMPARE(Keys(FindNode(w, QStringLiteral("y1995"))), QStringList{"s2"});
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 1 Items)"));
    }

    // Listings without an ID, or with one another listing has, are left out of the tree and
    // named in one message after the build, however many there are; no error report.
    void listingsWithoutAnUnusedIdAreSkippedAndNamedOnce() {
        MainWindowFixture f;
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = Open(f,
                          "<Item Year=\"1994\" Venue=\"No ID\"/>"
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"First\"/>"
                          "<Item ID=\"1\" Year=\"1995\" Venue=\"Same ID\"/>"
                          "<Item ID=\"2\" Year=\"1996\" Venue=\"After\"/>");
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::ErrorReport), 0);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        const ScriptedDialogs::Question& told = f.dialogs.last();
        QCOMPARE(told.text, QStringLiteral("1 listing is not shown because its ID is already used "
                                           "by another listing: 1.\r\n\r\n1 listing is not "
                                           "shown because it has no ID."));
        QCOMPARE(told.title, QStringLiteral("Listings not shown"));
        QCOMPARE(told.buttons, MsgButtons::OK);
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QCOMPARE(w.shownCount(), 2);
        QCOMPARE(Texts(FindNode(w, QStringLiteral("y1994"))), QStringList{"1994-?\?-?? - First"});
        QCOMPARE(Keys(FindNode(w, QStringLiteral("y1996"))), QStringList{"s2"});
        QCOMPARE(FindNode(w, QStringLiteral("s1"))->parent(), FindNode(w, QStringLiteral("y1994")));

        // Thirty duplicated IDs (one of them three times) and three listings without one: the
        // first ten IDs, how many more, and the counts.
        QByteArray items;
        for (int id = 1; id <= 30; ++id)
            items += "<Item ID='" + QByteArray::number(id) + "' Venue='A'/><Item ID='" +
                     QByteArray::number(id) + "' Venue='B'/>";
        items += "<Item ID='7' Venue='C'/><Item/><Item Venue='D'/><Item ID='' Venue='E'/>";
        f.dialogs.answerMessage(MsgAnswer::OK);
        w.OpenCatalog(f.folder.write(QStringLiteral("Twice.xml"), Catalog(items)));
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 2);
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("31 listings are not shown because their IDs are already used by "
                                "other listings: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 20 more.\r\n\r\n"
                                "3 listings are not shown because they have no ID."));
        QCOMPARE(w.shownCount(), 30);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A large catalog's keys are checked on many threads at once: the first listing of an ID
    // in the file is still the one shown, and the others are named in the file's order,
    // however far apart they lie.
    void theFirstListingOfAnIdWinsInALargeCatalog() {
        MainWindowFixture f;
        const int count = 40000;
        QByteArray items;
        for (int i = 1; i <= count; ++i) {
            const int id = i == 10 ? count - 1 : i == count ? 5 : i;
            items += "<Item ID='" + QByteArray::number(id) + "' Year='1990' Venue='At " +
                     QByteArray::number(i) + "'/>";
        }
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = Open(f, items);
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("2 listings are not shown because their IDs are already used by "
                                "other listings: 39999, 5."));
        QCOMPARE(w.shownCount(), count - 2);
        QCOMPARE(FindNode(w, QStringLiteral("s%1").arg(count - 1))->text(),
                 QStringLiteral("1990-?\?-?? - At 10"));
        QVERIFY(!FindNode(w, QStringLiteral("s10")));
        QCOMPARE(FindNode(w, QStringLiteral("s5"))->text(), QStringLiteral("1990-?\?-?? - At 5"));
    }

    // A large catalog's listings are read in ranges side by side: what a listing meets is
    // still met in document order, at the first listing that meets it, however the ranges
    // fall. A format first seen on a wrong-dated listing or on one without an ID is asked
    // about at its first listing that shows it.
    void questionsOfALargeBuildComeInDocumentOrder() {
        const int count = 50000;
        const QHash<int, const char*> formats{
            {5, "DAT"},        {6, "Cassette"},     {100, "Reel"},   {200, "DAT"},
            {300, "Cassette"}, {20000, "Minidisc"}, {40000, "Reel"}, {45000, "DAT"}};
        QByteArray items;
        for (int i = 0; i < count; ++i) {
            items +=
                (i == 6 ? QByteArray("<Item") : "<Item ID='" + QByteArray::number(i + 1) + "'") +
                " Year='" + QByteArray::number(1990 + i % 5) + "' Venue='At " +
                QByteArray::number(i) + "' Format='" + formats.value(i, "FLAC") + "'" +
                (i == 5 ? " WrongDate='1'" : "") + "/>";
        }
        MainWindowFixture f;
        for (int question = 0; question < 4; ++question)
            f.dialogs.answerMessage(MsgAnswer::No);
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = Open(f, items, false, "FLAC=Lossless\r\n");
        QStringList asked;
        for (const ScriptedQuestions::Question& question : f.dialogs.asked())
            asked << question.text.section(QLatin1Char('\r'), 0, 0);
        QCOMPARE(asked,
                 QStringList({QStringLiteral("Detected a new format type: Reel"),
                              QStringLiteral("Detected a new format type: DAT"),
                              QStringLiteral("Detected a new format type: Cassette"),
                              QStringLiteral("Detected a new format type: Minidisc"),
                              QStringLiteral("1 listing is not shown because it has no ID.")}));
        QCOMPARE(w.shownCount(), count - 1);
        QCOMPARE(FindNode(w, QStringLiteral("s6"))->image(), QStringLiteral("WrongDate"));
        QCOMPARE(FindNode(w, QStringLiteral("s201"))->image(), QStringLiteral("FormatDAT"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // A group's listing nodes are made when the group is first read. Until then the tree
    // must answer as if every node had been made at the build: the counts, the totals and
    // the caption at once, the questions of the build in document order, and every node
    // (key, text, image, sorted place) when a group is read or a listing looked up.
    void treeReadsAsIfEveryNodeWereMade() {
        const char* const venues[] = {"hall", "Hall",
                                      "\xC3\x89"
                                      "clair",
                                      "eclair", "Arena"};
        const char* const formats[] = {"FLAC", "MP3", "", "DVD", "FLAC"};
        QByteArray content = "<Type>Radio Show</Type>";
        const int count = 3000;
        for (int i = 1; i <= count; ++i) {
            const char* type = i % 10 == 0   ? "Album"
                               : i % 20 == 3 ? "Radio Show"
                               : i % 33 == 4 ? "Soundboard"
                                             : "";
            content += QStringLiteral(
                           "<Item ID=\"%1\" Type=\"%2\" Year=\"%3\" Month=\"%4\" "
                           "Venue=\"%5\" Format=\"%6\" WrongDate=\"%7\"/>")
                           .arg(i)
                           .arg(QLatin1String(type))
                           .arg(1970 + i % 11)
                           .arg(i % 3 ? i % 12 + 1 : 0)
                           .arg(QString::fromUtf8(venues[i % 5]))
                           .arg(QLatin1String(formats[i % 5]))
                           .arg(i % 97 == 0 ? 1 : 0)
                           .toUtf8();
        }
        MainWindowFixture f;
        f.dialogs.answerMessage(MsgAnswer::No);  // DVD: not lossless
        frmMain& w = Open(f, content, true, "FLAC=Lossless\r\nMP3=Lossy\r\n");
        // Met at the build, once: the unknown format and the type the catalog did not list.
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QVERIFY(f.dialogs.asked()[0].text.contains(QStringLiteral("DVD")));
        QVERIFY(FindNode(w, QStringLiteral("Soundboard")));
        QCOMPARE(w.shownCount(), count);

        const CatalogTree* tree = Tree(w);
        const QStringList groupTexts = Texts(tree);
        QVector<int> counts;
        for (int g = 0; g < tree->topLevelNodeCount(); ++g)
            counts << tree->topLevelNode(g)->childCount();

        int shown = 0;
        QSet<QString> keys;
        for (int g = 0; g < tree->topLevelNodeCount(); ++g) {
            const TreeNode* group = tree->topLevelNode(g);
            QCOMPARE(group->childCount(), counts[g]);
            for (int c = 0; c < group->childCount(); ++c) {
                const TreeNode* node = group->child(c);
                QCOMPARE(node->parent(), group);
                QCOMPARE(node->row(), c);
                keys << node->key();
                const pugi::xml_node item = w.session().document().findItem(node->key().mid(1));
                QVERIFY(item);
                QCOMPARE(node->text(), DisplayName(item));
                const QString format = AttributeText(item, "Format");
                QCOMPARE(node->image(), IsWrongDate(item)  ? QStringLiteral("WrongDate")
                                        : format.isEmpty() ? QStringLiteral("Unchecked")
                                                           : QStringLiteral("Format") + format);
                if (c > 0) {
                    const TreeNode* before = group->child(c - 1);
                    const int order = before->text().compare(node->text(), Qt::CaseInsensitive);
                    QVERIFY(order < 0 || (order == 0 && before->key().mid(1).toInt() <
                                                            node->key().mid(1).toInt()));
                }
            }
            shown += group->childCount();
        }
        QCOMPARE(shown, count);
        QCOMPARE(keys.size(), count);
        // The totals counted at the build are those of the nodes made since.
        Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
        Find<QAction>(w, "mnuEditShowYearTotals")->trigger();
        QCOMPARE(Texts(tree), groupTexts);

        // A look-up by key finds a listing of a group not read since the rebuild.
        Find<QAction>(w, "mnuEditRefresh")->trigger();
        const TreeNode* found = FindNode(w, QStringLiteral("s1234"));
        QVERIFY(found);
        QCOMPARE(found->text(),
                 DisplayName(w.session().document().findItem(QStringLiteral("1234"))));
        QCOMPARE(found->parent()->child(found->row()), found);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void caption() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID=\"1\" Venue=\"A\"/><Item ID=\"2\" Venue=\"B\"/>");
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Shows (Showing 2 Items)"));
        w.OpenCatalog(f.folder.write(QStringLiteral("Empty.xml"), Catalog("")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tapeshelf: Empty"));
        QCOMPARE(Tree(w)->topLevelNodeCount(), 0);
    }

    void editMovesTheListingToItsNewGroup() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID=\"1\" Year=\"1994\" Venue=\"Moving\"/>"
                          "<Item ID=\"2\" Year=\"1995\" Venue=\"Zoo\"/>");
        TreeNode* node = FindNode(w, QStringLiteral("s1"));
        Tree(w)->setCurrentNode(node);
        QComboBox* year = Find<QComboBox>(w, "cboYear");
        QLineEdit* venue = Find<QLineEdit>(w, "txtVenue");

        year->setEditText(QStringLiteral("1995"));
        venue->selectAll();
        QTest::keyClicks(venue, QStringLiteral("Arena"));
        QVERIFY(w.session().isModified());
        QVERIFY(!FindNode(w, QStringLiteral("y1994")));
        QCOMPARE(Texts(Tree(w)), QStringList{"1995"});
        QCOMPARE(Texts(FindNode(w, QStringLiteral("y1995"))),
                 (QStringList{"1995-?\?-?? - Arena", "1995-?\?-?? - Zoo"}));
        QCOMPARE(Tree(w)->currentNode(), node);

        // Within its group the listing moves to its sorted row as it is typed, and back with
        // the undo; it stays the current, selected row, and the view's rows read the group.
        CatalogTree* tree = Tree(w);
        TreeNode* group = node->parent();
        const auto viewTexts = [&] {
            QStringList texts;
            const QModelIndex at = tree->nodes().indexOf(group);
            for (int row = 0; row < tree->model()->rowCount(at); ++row)
                texts << tree->model()->index(row, 0, at).data().toString();
            return texts;
        };
        venue->selectAll();
        QTest::keyClicks(venue, QStringLiteral("Zulu"));
        QCOMPARE(Texts(group), (QStringList{"1995-?\?-?? - Zoo", "1995-?\?-?? - Zulu"}));
        QCOMPARE(viewTexts(), Texts(group));
        QCOMPARE(tree->currentNode(), node);
        QVERIFY(tree->isNodeSelected(node));
        Find<QAction>(w, "mnuEditUndo")->trigger();
        QCOMPARE(Texts(group), (QStringList{"1995-?\?-?? - Moving", "1995-?\?-?? - Zoo"}));
        QCOMPARE(viewTexts(), Texts(group));
        QCOMPARE(tree->currentNode(), node);
        QVERIFY(tree->isNodeSelected(node));
        venue->selectAll();
        QTest::keyClicks(venue, QStringLiteral("Arena"));

        // A year no group has yet gets its group, in its sorted place.
        year->setEditText(QStringLiteral("1990"));
        QCOMPARE(Texts(Tree(w)), (QStringList{"1990", "1995"}));
        QCOMPARE(node->parent(), FindNode(w, QStringLiteral("y1990")));

        // The panel's own fill changes the boxes but is no edit: nothing moves or changes.
        w.session().setModified(false);
        SelectNode(w, QStringLiteral("s2"));
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(!w.session().isModified());
        QCOMPARE(node->text(), QStringLiteral("1990-?\?-?? - Arena"));
        QCOMPARE(Texts(FindNode(w, QStringLiteral("y1995"))), QStringList{"1995-?\?-?? - Zoo"});
    }
};

QTEST_MAIN(TreeTest)
#include "test_tree.moc"
