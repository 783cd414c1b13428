/*
 * Checks which listings each of the four list types picks from a tree, how they are sorted and
 * counted, how far the list scrolls, what an export writes and how the window's place is kept. A
 * test calls Open, which loads a catalog, builds the tree from it through FillTree and hands back
 * a Window with the list form not yet filled. LoadList then takes the list type and the
 * ListSource, which ties tree and document together. Answers for the scripted dialogs are queued
 * before the action that asks for them, and the recorded questions are read afterwards.
 */
#include <QDir>
#include <QListView>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include "tree/CatalogTree.h"

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "lists/frmList.h"
#include "support/clsINI.h"

// The category list window over a tree of the tests' own making: groups at the root,
// listings under them, each with its key and image.
class FrmListTest : public QObject {
    Q_OBJECT

    const QStringList captions{"&Lossless", "L&ossy", "&Need Lossless", "&Do Not Have"};

    // Venue is the display name here. The tree sorts each group, but its listings are not in
    // alphabetical order over the groups: the concerts ("") come before "bravo" and "hotel".
    static constexpr const char* kCatalog =
        "<Catalog>"
        "<Item ID='1' Type='Album' Venue='hotel' Format='APE'/>"
        "<Item ID='2' Venue='Charlie' Format='MP3'/>"
        "<Item ID='3' Venue='Alpha' Format='FLAC'/>"
        "<Item ID='4' Venue='Delta' Format='Odd'/>"
        "<Item ID='5' Venue='echo'/>"
        "<Item ID='6' Venue='Foxtrot' Format='FLAC' WrongDate='1'/>"
        "<Item ID='7' Venue='Golf' WrongDate='1'/>"
        "<Item ID='8' Type='Album' Venue='bravo' Format='MP3'/>"
        "</Catalog>";

    // Owns everything one test needs. The settings take the dialogs by name, so the dialogs must
    // be declared before them, and the list is destroyed before the settings and dialogs it was
    // built with. The source holds the addresses of the tree and the document, so a Window is kept
    // on the heap and not moved once Open has filled it.
    struct Window {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        clsINI settings{dialogs};
        CatalogDocument document;
        CatalogTree tree{nullptr};
        std::unique_ptr<frmList> list;
        ListSource source;
    };

    // 1 stands for a lossless format, 2 for a lossy one and 0 for one it does not know. An empty
    // format gives 0 just as "Odd" does, yet the tests expect "echo" (no format) under Do Not Have
    // and "Delta" (Odd) in no list, so the flag alone does not decide.
    static int Flag(const QString& format) {
        if (format == QLatin1String("FLAC") || format == QLatin1String("APE"))
            return 1;
        if (format == QLatin1String("MP3"))
            return 2;
        return 0;
    }

    // The tree as the main window would show it, keeping the listings `shown` lets in.
    static void FillTree(Window& w, const std::function<bool(pugi::xml_node)>& shown) {
        QHash<QString, TreeNode*> groups;
        for (pugi::xml_node item : w.document.catalog().children("Item")) {
            const QString type = AttributeText(item, "Type");
            // The reference points into the hash, where a new type starts as null, so filling it
            // below also remembers the group for the next listing of that type. It holds only
            // because nothing else is inserted before it is used.
            TreeNode*& group = groups[type];
            if (!group) {
                // An empty type cannot serve as a key of its own, so that group gets "y0"; the
                // others use the type for both key and text.
                group = w.tree.nodes().makeNode(type.isEmpty() ? QStringLiteral("y0") : type, type,
                                                QStringLiteral("Closed"));
                w.tree.nodes().place(nullptr, group);
            }
            // Tested after the group is made, so a group whose listings are all held back still
            // stands in the tree, empty.
            if (!shown(item))
                continue;
            const QString format = AttributeText(item, "Format");
            // A wrong date wins over the format: Foxtrot is FLAC but gets "WrongDate", while hotel
            // gets "FormatAPE" and echo, without a format, "Unchecked".
            const QString image = AttributeText(item, "WrongDate") == QLatin1String("1")
                                      ? QStringLiteral("WrongDate")
                                  : format.isEmpty() ? QStringLiteral("Unchecked")
                                                     : QStringLiteral("Format") + format;
            // The key is "s" and the identifier, such as "s5" for echo, and is the node's link
            // back to its listing in the document.
            TreeNode* node =
                w.tree.nodes().makeNode(QStringLiteral("s") + AttributeText(item, "ID"),
                                        AttributeText(item, "Venue"), image);
            w.tree.nodes().place(group, node);
        }
    }

    // Builds a window over the given catalog, with the tree holding just the listings `shown`
    // accepts. LoadList is left to the test, so the state before loading can be checked too.
    std::unique_ptr<Window> Open(
        const char* catalog = kCatalog,
        const std::function<bool(pugi::xml_node)>& shown = [](pugi::xml_node) { return true; }) {
        auto w = std::make_unique<Window>();
        w->settings.LoadINI(w->folder.file(QStringLiteral("tapeshelf.ini")));
        // QVERIFY returns without a value and so cannot be used in a function that returns the
        // window; a bad fixture ends the whole run instead.
        if (!w->document.loadBytes(catalog))
            qFatal("fixture is not well-formed");
        FillTree(*w, shown);
        w->source.tree = &w->tree;
        w->source.losslessFlag = &FrmListTest::Flag;
        w->source.displayName = [](pugi::xml_node item) { return AttributeText(item, "Venue"); };
        w->source.document = &w->document;
        w->list = std::make_unique<frmList>(w->dialogs, w->settings, w->folder.path(), captions);
        return w;
    }

  private slots:
    void listsHoldTheirCategorySorted_data() {
        QTest::addColumn<int>("listType");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("caption");
        // The list type is the index into `captions`, whose "&" marks do not appear in the title.
        // Sorting ignores case and runs across the groups: "bravo" from Album precedes "Charlie",
        // a concert, though by character code "C" would come first. Delta, Foxtrot and Golf are
        // expected in no list, which leaves 5 of the 8 listings as the total.
        QTest::newRow("lossless") << 0 << QStringList{"Alpha", "hotel"}
                                  << "List: Lossless - 2 out of 5";
        QTest::newRow("lossy") << 1 << QStringList{"bravo", "Charlie"}
                               << "List: Lossy - 2 out of 5";
        QTest::newRow("need lossless")
            << 2 << QStringList{"bravo", "Charlie", "echo"} << "List: Need Lossless - 3 out of 5";
        QTest::newRow("do not have")
            << 3 << QStringList{"echo"} << "List: Do Not Have - 1 out of 5";
    }
    void listsHoldTheirCategorySorted() {
        QFETCH(int, listType);
        QFETCH(QStringList, entries);
        QFETCH(QString, caption);
        auto w = Open();
        QCOMPARE(w->list->windowTitle(), QStringLiteral("List:"));
        w->list->LoadList(listType, w->source);
        QCOMPARE(RowTexts(w->list->lst->model()), entries);
        QCOMPARE(w->list->windowTitle(), caption);
        QCOMPARE(w->list->ListType, listType);
    }

    void needLosslessIsLossyAndDoNotHaveTogether() {
        QStringList together;
        // A fresh window for each type keeps one load from affecting the next.
        for (int listType : {1, 3}) {
            auto w = Open();
            w->list->LoadList(listType, w->source);
            together << RowTexts(w->list->lst->model());
        }
        auto w = Open();
        w->list->LoadList(2, w->source);
        QStringList need = RowTexts(w->list->lst->model());
        // Both sides are sorted by the same plain comparison, because joining two lists need not
        // give the order of one. Capitals come first here, so each becomes Charlie, bravo, echo.
        std::sort(together.begin(), together.end());
        std::sort(need.begin(), need.end());
        QCOMPARE(need, together);
    }

    void onlyWhatTheTreeShowsIsConsidered() {
        // As under a filter or after a search: the lossy listings are not in the tree.
        auto w = Open(kCatalog, [](pugi::xml_node item) {
            return AttributeText(item, "Format") != QLatin1String("MP3");
        });
        w->list->LoadList(1, w->source);
        // Without the two MP3 listings the total falls from 5 to 3 (hotel, Alpha and echo), so it
        // counts what is in the tree and not what the catalog holds.
        QCOMPARE(w->list->lst->model()->rowCount(), 0);
        QCOMPARE(w->list->windowTitle(), QStringLiteral("List: Lossy - 0 out of 3"));

        auto matches = Open(kCatalog, [](pugi::xml_node item) {
            return AttributeText(item, "Venue").startsWith(QLatin1Char('e'));
        });
        matches->list->LoadList(2, matches->source);
        QCOMPARE(RowTexts(matches->list->lst->model()), QStringList{"echo"});
        QCOMPARE(matches->list->windowTitle(), QStringLiteral("List: Need Lossless - 1 out of 1"));
    }

    void emptyTreeGivesAnEmptyList() {
        auto w = Open("<Catalog/>");
        w->list->LoadList(0, w->source);
        QCOMPARE(w->list->lst->model()->rowCount(), 0);
        QCOMPARE(w->list->windowTitle(), QStringLiteral("List: Lossless - 0 out of 0"));
        QCOMPARE(w->dialogs.asked().size(), 0);
    }

    void listingMissingFromTheCatalogIsReported() {
        auto w = Open();
        // Taken out after the tree was filled, so the tree still has the node "s5" but the
        // document no longer has a listing for it. The document is told of the removal only once
        // the node is gone.
        w->document.findItem(QStringLiteral("5"))
            .parent()
            .remove_child(w->document.findItem(QStringLiteral("5")));
        w->document.itemsRemoved();
        w->dialogs.expectErrorReport();
        w->list->LoadList(2, w->source);
        QCOMPARE(w->dialogs.last().kind, ScriptedDialogs::Kind::ErrorReport);
        QVERIFY(w->dialogs.last().information.contains("Module: frmList\r\nProcedure: LoadList"));
        // The title is set only by a load that completes, so it keeps its initial text.
        QCOMPARE(w->list->windowTitle(), QStringLiteral("List:"));
        // The listings met before the missing one stay in the window.
        QCOMPARE(RowTexts(w->list->lst->model()), (QStringList{"Charlie"}));
    }

    // Every row takes the widest entry's size, so the list scrolls as far as the widest entry
    // in the list's font (not the one of most characters), and little further.
    void listScrollsAsFarAsItsWidestEntry_data() {
        QTest::addColumn<QStringList>("venues");
        // 150 narrow letters against 100 wide ones: a width judged by the number of characters
        // would pick the wrong entry.
        const QString narrow = QString(150, QLatin1Char('i'));
        const QString wide = QString(100, QLatin1Char('W'));
        QTest::newRow("wide letters, fewer of them")
            << QStringList{"Alpha", narrow, "Zulu", "Bravo", wide, "Charlie"};
        QTest::newRow("another script")
            << QStringList{"Alpha", narrow, QString::fromUtf8("\u0416\u0428\u042e").repeated(40),
                           "Bravo", QString::fromUtf8("\u042f")};
        QTest::newRow("one entry") << QStringList{wide};
    }
    void listScrollsAsFarAsItsWidestEntry() {
        QFETCH(QStringList, venues);
        QByteArray catalog = "<Catalog>";
        // Every listing is FLAC, so list type 0 takes them all and the row count equals the number
        // of venues.
        for (int i = 0; i < venues.size(); ++i)
            catalog += QStringLiteral("<Item ID='%1' Venue='%2' Format='FLAC'/>")
                           .arg(i + 1)
                           .arg(venues[i])
                           .toUtf8();
        catalog += "</Catalog>";
        auto w = Open(catalog.constData());
        w->list->LoadList(0, w->source);
        QCOMPARE(w->list->lst->model()->rowCount(), venues.size());
        QListView* lst = w->list->lst;
        qreal widest = 0;
        for (const QString& venue : venues)
            widest = std::max(widest, QFontMetricsF(lst->font()).horizontalAdvance(venue));
        w->list->show();
        // The scroll bar's maximum is the part of the content beyond the viewport, so adding the
        // viewport's width gives the full width that can be reached.
        const auto extent = [lst] {
            return lst->horizontalScrollBar()->maximum() + lst->viewport()->width();
        };
        // The scroll range is settled only after the window is shown and its layout has run, hence
        // the repeated try. Once it is wide enough, the next check limits the excess to less than
        // 40 pixels.
        QTRY_VERIFY2(extent() >= widest, qPrintable(QString::number(extent())));
        QVERIFY2(extent() < widest + 40, qPrintable(QString::number(extent())));
    }

    void exportWritesTheListsOrderWithCrLf() {
        auto w = Open();
        w->list->LoadList(2, w->source);
        const QString path = w->folder.file(QStringLiteral("out.txt"));
        w->dialogs.answerSaveFile(path);
        w->list->mnuFileExport->trigger();
        const FileDialogRequest& request = w->dialogs.last().request;
        QCOMPARE(request.fileName, QStringLiteral("Need Lossless.txt"));
        QCOMPARE(request.title, QStringLiteral("Export list to file"));
        QCOMPARE(request.filter, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QCOMPARE(request.filterIndex, 1);
        QCOMPARE(request.folder, w->folder.path());
        QCOMPARE(request.defaultExt, QStringLiteral("txt"));
        // Every entry ends in CR LF, the last one included, and the order is that of the window.
        QCOMPARE(ReadFileBytes(path), QByteArray("bravo\r\nCharlie\r\necho\r\n"));
    }

    void exportOfAnEmptyListEmptiesTheFile() {
        auto w = Open(kCatalog, [](pugi::xml_node) { return false; });
        w->list->LoadList(3, w->source);
        // The file starts with content, so the test can tell an emptied file from one left alone;
        // that it still exists is checked separately from its bytes.
        const QString path = w->folder.write(QStringLiteral("Do Not Have.txt"), "old content\r\n");
        w->dialogs.answerSaveFile(path);
        w->list->mnuFileExport->trigger();
        QCOMPARE(w->dialogs.last().request.fileName, QStringLiteral("Do Not Have.txt"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(ReadFileBytes(path), QByteArray());
    }

    void cancelledExportWritesNothing() {
        auto w = Open();
        w->list->LoadList(0, w->source);
        // An empty path is how the save dialog reports a cancel. The single question counted below
        // is that dialog, so no message follows it.
        w->dialogs.answerSaveFile(QString());
        w->list->mnuFileExport->trigger();
        QCOMPARE(QDir(w->folder.path()).entryList({"*.txt"}, QDir::Files), QStringList());
        QCOMPARE(w->dialogs.asked().size(), 1);
    }

    void failedExportIsReported() {
        auto w = Open();
        w->list->LoadList(0, w->source);
        // The folders in this path do not exist, so opening the file fails. Two answers are queued
        // in the order they are needed: the path first, then the error report.
        w->dialogs.answerSaveFile(w->folder.file(QStringLiteral("missing/folder/out.txt")))
            .expectErrorReport();
        w->list->mnuFileExport->trigger();
        QVERIFY(w->dialogs.last().information.contains(
            "Module: frmList\r\nProcedure: cmdExport_Click"));
        QVERIFY2(
            w->dialogs.last().text.contains(
                QStringLiteral("The list could not be exported.\r\n\r\n") +
                QDir::toNativeSeparators(w->folder.file(QStringLiteral("missing/folder/out.txt"))) +
                QStringLiteral("\r\n\r\nNo such file or directory")),
            qPrintable(w->dialogs.last().text));
    }

    void windowKeepsItsPlaceAndDesignSize() {
        auto w = Open();
        frmList& first = *w->list;
        const QSize design = first.size();
        QCOMPARE(first.minimumSize(), design);
        first.show();
        // Width and height grow by different amounts, so a mix-up of the two would show. The list
        // must follow the resize, keeping 8 pixels to each side and below the menu bar.
        first.setGeometry(40, 50, design.width() + 90, design.height() + 30);
        QCOMPARE(first.lst->geometry(), QRect(8, first.menuBar->height() + 8, first.width() - 16,
                                              first.height() - first.menuBar->height() - 16));
        const QRect placed = first.geometry();
        // Called directly to store the place; the second form then reads it from the same settings
        // object.
        first.Form_Unload();
        first.hide();
        // The stored width is the pixel width times 15, so a window 400 wide is kept as "6000".
        QCOMPARE(w->settings.ReadString("List", "Width"), QString::number(placed.width() * 15));

        frmList again(w->dialogs, w->settings, w->folder.path(), captions);
        QCOMPARE(again.size(), placed.size());
        // The minimum stays at the design size even though the window opens larger, so the user
        // can still shrink it back.
        QCOMPARE(again.minimumSize(), design);
    }
};

// The generated moc code needs the full class definition, so it is included after the class and
// not at the top.
QTEST_MAIN(FrmListTest)
#include "test_frmlist.moc"
