/*
 * Drives the compare window and the trade list dialog through their widgets, found by object name,
 * and reads back what the lists, labels and written files show. Window sets up a temporary folder,
 * my catalog, the other one and the compare window, and its callbacks add chosen listings to my
 * catalog. Tests with other data build the window from Sides instead. Dialogs are answered from a
 * script, so the answers have to be queued before the click that opens them.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "compare/AddFromOther.h"
#include "compare/OtherCollection.h"
#include "compare/frmCompare.h"
#include "compare/frmTradeList.h"
#include "formats/FormatRegistry.h"
#include "support/clsINI.h"

// Selects the whole row and adds it to the selection, because no Clear flag is included. A second
// call therefore keeps the rows chosen before.
constexpr auto SelectRow = QItemSelectionModel::Select | QItemSelectionModel::Rows;

// A column's texts, row by row, as the list shows them.
QStringList Column(QTreeView* list, int column) {
    // Goes through the view's own model, so the texts come in the order currently shown, also
    // after a sort.
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, column).data().toString();
    return texts;
}

// "Mine" and `other` compared, no format known.
CompareSides Sides(const QVector<pugi::xml_node>& mine, const OtherCollection& other,
                   const QString& otherName) {
    // Holds a pointer to other and node handles into my catalog. Both must outlive the window, so
    // the tests declare them before it. addToCatalog stays unset here.
    CompareSides sides;
    sides.mineName = "Mine";
    sides.mine = mine;
    sides.otherName = otherName;
    sides.other = &other;
    sides.result = other.compareWith(mine);
    sides.losslessFlag = [](const QString&) { return 0; };
    return sides;
}

// The compare window over two small catalogs in a temporary program folder.
class FrmCompareTest : public QObject {
    Q_OBJECT

    static constexpr const char* kMine =
        "<Catalog>"
        "<Item ID='1' Year='1977' Month='5' Day='8' Venue='Barton Hall' Format='MP3'/>"
        "<Item ID='2' Year='1978' Venue='Only Mine' Format='FLAC'/>"
        "<Item ID='3' Type='Album' Year='1970' Venue='Studio' Format='FLAC'/>"
        "</Catalog>";
    // 7 pairs with my listing 1 in spite of the leading zeros, the small letters and the full
    // stop, and 9 pairs with my 3. 8 and 10 have no partner and neither has my 2, which gives tab
    // counts of 1, 2 and 2.
    static constexpr const char* kOther =
        "<Catalog>"
        "<Item ID='7' Year='1977' Month='05' Day='08' Venue='barton hall.' Format='FLAC'/>"
        "<Item ID='8' Year='1990' Venue='Theirs' Format='Reel' Source='AUD'/>"
        "<Item ID='9' Type='Album' Year='1970' Venue='Studio' Format='Vinyl'/>"
        "<Item ID='10' Year='1991' Venue='Theirs Too'/>"
        "</Catalog>";

    // The order of the members matters: window comes after the dialogs, formats and catalogs it
    // uses and is therefore destroyed before them. The callbacks capture this, so a Window has to
    // stay where it was built.
    struct Window {
        ProgramFolder folder{true};
        ScriptedDialogs dialogs;
        FormatRegistry formats{dialogs};
        CatalogDocument mine;
        OtherCollection other;
        QByteArray formatsIni;
        QByteArray otherBytes;
        std::unique_ptr<frmCompare> window;
        QVector<pugi::xml_node> added;

        Window() {
            formats.LoadFormats(folder.path());
            // Taken after the formats are loaded but before the other catalog is read, so a later
            // difference can only come from the reading or the window.
            formatsIni = ReadFileBytes(folder.file("formats.ini"));
            mine.loadBytes(kMine);
            const QString otherPath = folder.write("Other.xml", kOther);
            otherBytes = kOther;
            QString error;
            // Ends the whole program, as a test built on a half-filled Window would only give
            // misleading failures.
            if (!other.readCatalog(otherPath, &error))
                qFatal("%s", qPrintable(error));
            CompareSides sides;
            sides.mineName = "Mine";
            sides.mine = mine.listings();
            sides.otherName = "Other";
            sides.other = &other;
            sides.result = other.compareWith(sides.mine);
            sides.losslessFlag = [this](const QString& f) { return formats.KnownLosslessFlag(f); };
            // Stands in for the main window's part: it adds to my catalog with a fixed date, so
            // DateAdded can be predicted, and keeps the new nodes for the test. The returned count
            // appears in the message to the user.
            sides.addToCatalog = [this](const QVector<pugi::xml_node>& chosen) {
                added = AddListingsFromOther(mine, chosen, QDate(2026, 1, 2));
                return int(added.size());
            };
            window = std::make_unique<frmCompare>(dialogs, folder.path(), sides);
            window->show();
        }
        template <typename T>
        T* find(const char* name) {
            // Aborts on a missing name instead of returning null, so callers can use the result at
            // once. QVERIFY would not compile here, since its plain return does not fit a function
            // with a result.
            T* child = window->findChild<T*>(QString::fromLatin1(name));
            if (!child)
                qFatal("no %s", name);
            return child;
        }
        QStringList column(const char* list, int column) {
            QStringList texts;
            return Column(find<QTreeView>(list), column);
        }
    };

  private slots:
    void tabsAndRows() {
        Window w;
        auto* tabs = w.find<QTabWidget>("tabs");
        QCOMPARE(tabs->tabText(0), QStringLiteral("Only in Mine (1)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Only in Other (2)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("In both (2)"));
        // Column 1 is the venue. In the list of pairs, column 3 is my format, column 4 the other
        // side's, and column 7 marks a better copy over there.
        QCOMPARE(w.column("lstOnlyMine", 1), QStringList{"Only Mine"});
        QCOMPARE(w.column("lstOnlyOther", 1), (QStringList{"Theirs", "Theirs Too"}));
        // In both: both formats side by side; the other side's lossless copy of a lossy one
        // is marked (FLAC lossless, MP3 lossy in the sample formats; Vinyl is unknown).
        QCOMPARE(w.column("lstBoth", 3), (QStringList{"FLAC", "MP3"}));
        // Rows start in date order, so the 1970 album comes before the 1977 concert. The album
        // pairs FLAC with Vinyl and gets no mark; the concert pairs MP3 with FLAC and gets "Yes".
        QCOMPARE(w.column("lstBoth", 4), (QStringList{"Vinyl", "FLAC"}));
        QCOMPARE(w.column("lstBoth", 7), (QStringList{"", "Yes"}));
        w.find<QTreeView>("lstBoth")->sortByColumn(7, Qt::DescendingOrder);
        QCOMPARE(w.column("lstBoth", 7), (QStringList{"Yes", ""}));
        // The formats must move along with the mark, which shows that whole rows were sorted and
        // not one column.
        QCOMPARE(w.column("lstBoth", 3), (QStringList{"MP3", "FLAC"}));
        QVERIFY(!w.find<QLabel>("lblRule")->text().isEmpty());
        // Only a trade list has lines that can be skipped, so a catalog shows no such label.
        QVERIFY(w.find<QLabel>("lblSkipped")->isHidden());
    }

    // The other side's file and formats.ini stay as they were: the other side's unknown
    // formats are neither registered nor asked about.
    void otherSideUntouched() {
        // Building the Window already reads the other catalog and opens the comparison, so nothing
        // more has to be done before the checks.
        Window w;
        QCOMPARE(ReadFileBytes(w.folder.file("Other.xml")), w.otherBytes);
        QCOMPARE(ReadFileBytes(w.folder.file("formats.ini")), w.formatsIni);
        QCOMPARE(w.formats.FindFormat("Reel"), -1);
        QCOMPARE(w.dialogs.asked().size(), 0);
    }

    void exports() {
        Window w;
        w.find<QTabWidget>("tabs")->setCurrentIndex(1);
        const QString text = w.folder.file("only.txt");
        // The click returns only when the export is finished, so both the file name and the
        // handling of the progress window must be in place before it.
        w.dialogs.answerSaveFile(text).driveModal("frmScanProgress", WaitForWork);
        w.find<QPushButton>("cmdExportText")->click();
        // The suggested name is made from the tab's title without its count, plus the ending of
        // the chosen format.
        QCOMPARE(w.dialogs.asked()[0].request.fileName, QStringLiteral("Only in Other.txt"));
        const QStringList lines = QString::fromUtf8(ReadFileBytes(text)).split("\r\n");
        // Two listings, each ended by CR LF, split into three parts, the last of them empty.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains("Theirs"));

        const QString csv = w.folder.file("only.csv");
        w.dialogs.answerSaveFile(csv).driveModal("frmScanProgress", WaitForWork);
        w.find<QPushButton>("cmdExportCsv")->click();
        const QByteArray csvText = ReadFileBytes(csv);
        QVERIFY(csvText.startsWith("\xEF\xBB\xBFID,Type,Year"));
        // The header and two listings make three line ends. The byte order mark before the header
        // lets spreadsheet programs recognise UTF-8.
        QCOMPARE(csvText.count("\r\n"), 3);

        w.find<QTabWidget>("tabs")->setCurrentIndex(2);
        const QString html = w.folder.file("both.html");
        w.dialogs.answerSaveFile(html).driveModal("frmScanProgress", WaitForWork);
        w.find<QPushButton>("cmdExportHtml")->click();
        const QString page = QString::fromUtf8(ReadFileBytes(html));
        // "In both" exports this catalog's listings.
        QVERIFY(page.contains("Barton Hall"));
        // The full stop and small letters are the other side's spelling of the same show, so
        // finding them would mean that the wrong side was written.
        QVERIFY(!page.contains("barton hall."));

        // A file that cannot be written is reported; the folder keeps no half-written file.
        const QStringList files = QDir(w.folder.path()).entryList(QDir::Files | QDir::Hidden);
        // The folder itself is given as the file to save, and a folder cannot be opened for
        // writing as a file. The names were listed beforehand with hidden ones included, so a
        // leftover temporary file would be noticed.
        w.dialogs.answerSaveFile(w.folder.path())
            .driveModal("frmScanProgress", WaitForWork)
            .answerMessage(MsgAnswer::OK);
        w.find<QPushButton>("cmdExportCsv")->click();
        QCOMPARE(w.dialogs.last().title, QStringLiteral("Export list to file"));
        QCOMPARE(w.dialogs.last().icon, MsgIcon::Critical);
        QCOMPARE(w.dialogs.last().buttons, MsgButtons::OK);
        QVERIFY(w.dialogs.last().text.startsWith("The list could not be exported.\r\n\r\n" +
                                                 QDir::toNativeSeparators(w.folder.path()) +
                                                 "\r\n\r\n"));
        QCOMPARE(QDir(w.folder.path()).entryList(QDir::Files | QDir::Hidden), files);
        QVERIFY(w.dialogs.failures().isEmpty());
    }

    void addFromOther() {
        Window w;
        auto* add = w.find<QPushButton>("cmdAdd");
        // Nothing can be added from the first tab, whose listings are mine already. On the second
        // tab the button waits for a selection.
        QVERIFY(!add->isEnabled());
        w.find<QTabWidget>("tabs")->setCurrentIndex(1);
        auto* list = w.find<QTreeView>("lstOnlyOther");
        QAbstractItemModel* rows = list->model();
        QVERIFY(!add->isEnabled());
        // Theirs Too, then Theirs: added in the other side's order all the same.
        list->selectionModel()->select(rows->index(1, 0), SelectRow);
        list->selectionModel()->select(rows->index(0, 0), SelectRow);
        QVERIFY(add->isEnabled());
        w.dialogs.answerMessage(MsgAnswer::OK);
        add->click();
        QCOMPARE(w.dialogs.last().text, QStringLiteral("2 listings were added to Mine."));
        QCOMPARE(w.dialogs.last().icon, MsgIcon::Information);
        QCOMPARE(w.added.size(), 2);
        // The new listings continue after my highest ID, 3, and do not keep their own numbers 8
        // and 10. The source AUD tells that the first one is Theirs, although it was selected
        // last.
        QCOMPARE(AttributeText(w.added[0], "ID"), QStringLiteral("4"));
        QCOMPARE(AttributeText(w.added[0], "Source"), QStringLiteral("AUD"));
        QCOMPARE(AttributeText(w.added[0], "DateAdded"), QStringLiteral("2026-01-02"));
        QCOMPARE(AttributeText(w.added[1], "ID"), QStringLiteral("5"));
        // This listing has no format in the other catalog and gets no date, while the one with a
        // format does.
        QCOMPARE(AttributeText(w.added[1], "DateAdded"), QString());
        QCOMPARE(w.mine.listings().size(), 5);
        // Added rows stay in the list but are disabled, so the same listing cannot be chosen and
        // added twice.
        for (int row = 0; row < 2; ++row)
            QVERIFY(!(rows->flags(rows->index(row, 1)) & Qt::ItemIsEnabled));
        QCOMPARE(w.mine.listings().last().attribute("Venue").value(), std::string("Theirs Too"));
        QVERIFY(!add->isEnabled());
    }

    // A click on a column's heading sorts the list by it, stable: rows of equal cells keep
    // the order they had (here by date). Dates sort as dates, texts without regard to case.
    void listsSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("venues");
        // By date the 1970 show comes first, then May 9, May 10 and December 1 of 1977. This is
        // also the order before any sort, and the one that equal cells keep.
        QTest::newRow("date") << 0 << false << QStringList{"c", "b hall", "B Hall", "A Hall"};
        QTest::newRow("date, descending")
            << 0 << true << QStringList{"A Hall", "B Hall", "b hall", "c"};
        QTest::newRow("venue") << 1 << false << QStringList{"A Hall", "b hall", "B Hall", "c"};
        // Not simply the ascending list reversed: b hall and B Hall are equal without regard to
        // case, so they stay in date order in both directions.
        QTest::newRow("venue, descending")
            << 1 << true << QStringList{"c", "b hall", "B Hall", "A Hall"};
        // The two SBD listings come first, then the two AUD ones, each pair in date order.
        QTest::newRow("source, descending")
            << 4 << true << QStringList{"b hall", "B Hall", "c", "A Hall"};
    }
    void listsSort() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, venues);
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        CatalogDocument mine;
        mine.loadBytes("<Catalog/>");
        OtherCollection other;
        QVERIFY(other.readCatalog(
            folder.write("Other.xml",
                         "<Catalog>"
                         "<Item ID='1' Year='1977' Month='5' Day='9' Venue='b hall' Source='SBD'/>"
                         "<Item ID='2' Year='1977' Month='12' Day='1' Venue='A Hall' Source='AUD'/>"
                         "<Item ID='3' Year='1977' Month='5' Day='10' Venue='B Hall' Source='SBD'/>"
                         "<Item ID='4' Year='1970' Venue='c' Source='AUD'/>"
                         "</Catalog>")));
        // My side is empty, so nothing can pair and all four listings land in the list of the
        // other side only.
        frmCompare window(dialogs, folder.path(), Sides({}, other, "Other"));
        auto* list = window.findChild<QTreeView*>("lstOnlyOther");
        QCOMPARE(Column(list, 1), (QStringList{"c", "b hall", "B Hall", "A Hall"}));
        // The chosen row stays chosen through the sort.
        list->selectionModel()->select(list->model()->index(2, 0), SelectRow);
        list->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(Column(list, 1), venues);
        const QModelIndexList chosen = list->selectionModel()->selectedRows(1);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].data().toString(), QStringLiteral("B Hall"));
    }

    // The first dated line pairs with my concert and the second has no partner. "Wanted" has no
    // date, so it belongs to neither tab and is only counted in the label.
    void tradeListSide() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        CatalogDocument mine;
        mine.loadBytes(kMine);
        OtherCollection other;
        QVERIFY(other.readTradeList(
            folder.write("list.txt",
                         "Wanted\r\n1977-05-08 Barton Hall - SBD\r\n1999-01-01 New\r\n"),
            DateOrder::MonthFirst));
        frmCompare window(dialogs, folder.path(), Sides(mine.listings(), other, "list"));
        auto* tabs = window.findChild<QTabWidget*>("tabs");
        QCOMPARE(tabs->tabText(1), QStringLiteral("Only in list (1)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("In both (1)"));
        auto* skipped = window.findChild<QLabel*>("lblSkipped");
        QCOMPARE(skipped->text(), QStringLiteral("1 lines without a date were skipped."));
    }

    // The trade list's choices: lossless first, every type ticked, the heading kept.
    void tradeListChoices() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        clsINI settings(dialogs);
        settings.LoadINI(folder.file("tapeshelf.ini"));
        // The positions have to follow ViewFilter, as the test picks index 3 and expects
        // NeedLossless. The ampersands mark shortcut letters and must not show in the combo box.
        const QStringList filters{"&All", "&Lossless Only", "L&ossy Only", "&Need Lossless",
                                  "&Do Not Have"};
        {
            frmTradeList window(settings, filters, {"Album", "Concert", "Soundboard"});
            auto* filter = window.findChild<QComboBox*>("cboFilter");
            QCOMPARE(filter->currentText(), QStringLiteral("Lossless Only"));
            TradeListOptions options = window.options();
            QCOMPARE(options.types, (QStringList{"Album", "Concert", "Soundboard"}));
            filter->setCurrentIndex(3);
            // Item 0 is Album, the first of the types passed in, so Concert and Soundboard remain.
            window.findChild<QListWidget*>("lstTypes")->item(0)->setCheckState(Qt::Unchecked);
            window.findChild<QPlainTextEdit*>("txtHeading")->setPlainText("Anna\nNo MP3");
            window.findChild<QPushButton*>("cmdOK")->click();
            options = window.options();
            QCOMPARE(options.filter, ViewFilter::NeedLossless);
            QCOMPARE(options.types, (QStringList{"Concert", "Soundboard"}));
            QCOMPARE(options.heading, QStringLiteral("Anna\nNo MP3"));
        }
        // The heading's line break must survive being stored as a single INI value.
        QCOMPARE(settings.ReadString("TradeList", "Heading", ""), QStringLiteral("Anna\nNo MP3"));
        frmTradeList again(settings, filters, {"Concert"});
        QCOMPARE(again.options().heading, QStringLiteral("Anna\nNo MP3"));
    }
};

// Widgets need a QApplication, which this main creates, unlike the variant without a GUI.
QTEST_MAIN(FrmCompareTest)
#include "test_frmcompare.moc"
