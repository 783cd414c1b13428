#include <QTest>

#include "catalog/CatalogDocument.h"
#include "lists/ListCategory.h"
#include "lists/SetupList.h"

// The category rule of the list windows and the rules of the setup lists, without a window.
class ListCategoryTest : public QObject {
    Q_OBJECT

    static int Flag(const QString& format) {
        // Exact comparison: 1 marks a lossless format, 2 a lossy one, and 0 a format that belongs
        // to no list.
        if (format == QLatin1String("FLAC"))
            return 1;
        if (format == QLatin1String("MP3"))
            return 2;
        return 0;
    }

  private slots:
    void placementByImage_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("counted");
        // Listed in Lossless, Lossy, Need Lossless, Do Not Have.
        QTest::addColumn<QString>("listedIn");
        QTest::newRow("lossless") << "FormatFLAC" << true << "1000";
        // A lossy listing appears twice, under Lossy and again under Need Lossless, since a
        // lossless copy is still wanted.
        QTest::newRow("lossy") << "FormatMP3" << true << "0110";
        QTest::newRow("no format") << "Unchecked" << true << "0011";
        QTest::newRow("wrong date") << "WrongDate" << false << "0000";
        // The lookup gets "Odd" and answers 0, so the listing is neither listed nor counted in the
        // total.
        QTest::newRow("flag 0") << "FormatOdd" << false << "0000";
        // The name is passed on as written; Flag does not know "flac" and answers 0.
        QTest::newRow("format in other capitals") << "Formatflac" << false << "0000";
    }
    void placementByImage() {
        QFETCH(QString, image);
        QFETCH(bool, counted);
        QFETCH(QString, listedIn);
        // The number of the list is also the position in listedIn: "0110" means listed for 1 and 2
        // only. Whether a listing is counted does not depend on the list.
        for (int list = 0; list < 4; ++list) {
            const ListPlacement placement = PlaceInList(static_cast<ListType>(list), image, Flag);
            QCOMPARE(placement.counted, counted);
            QCOMPARE(placement.listed, listedIn[list] == QLatin1Char('1'));
        }
    }

    void formatNameIsTheImageKeyAfterFormat() {
        QStringList asked;
        PlaceInList(ListType::Lossy, QStringLiteral("FormatDVD.r"), [&](const QString& name) {
            asked << name;
            return 2;
        });
        // The lookup is called once, with everything after the word "Format", the dot included.
        QCOMPARE(asked, QStringList{"DVD.r"});
    }

    void captionsAndFileNamesDropEveryAccessKey() {
        QCOMPARE(ListCaption(QStringLiteral("&Need Lossless"), 4, 10),
                 QStringLiteral("List: Need Lossless - 4 out of 10"));
        QCOMPARE(ListCaption(QStringLiteral("L&ossy"), 0, 0),
                 QStringLiteral("List: Lossy - 0 out of 0"));
        QCOMPARE(ListExportFileName(QStringLiteral("&Need Lossless")),
                 QStringLiteral("Need Lossless.txt"));
        // A doubled ampersand is not kept as a literal one. Both go, and the blanks around them
        // remain, which leaves two blanks in the name.
        QCOMPARE(ListExportFileName(QStringLiteral("&Do && Not Have")),
                 QStringLiteral("Do  Not Have.txt"));
    }

    void entriesSortIgnoringCase() {
        QStringList entries{"delta", "Charlie", "alpha", "Bravo", "ALPHA"};
        SortListEntries(entries);
        // "alpha" and "ALPHA" are equal to the sort and stay in the order in which they came.
        QCOMPARE(entries, (QStringList{"alpha", "ALPHA", "Bravo", "Charlie", "delta"}));
    }

    // A list finds its listings through the document's index by `ID`: of two listings with
    // one `ID` the first in the document.
    void listingsByIdKeepTheFirstOfTwins() {
        CatalogDocument document;
        QVERIFY(
            document.loadBytes("<Catalog><Item ID='1' Venue='a'/><Item ID='2'/>"
                               "<Item ID='1' Venue='b'/><Type>x</Type></Catalog>"));
        QVERIFY(document.findItem("2"));
        QVERIFY(!document.findItem("3"));
        QCOMPARE(AttributeText(document.findItem("1"), "Venue"), QStringLiteral("a"));
    }

    void addRefusal_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("reserved") << "vIdEo"
                                  << "\"vIdEo\" matches a reserved word and is not allowed.";
        // "album" is both reserved and on the list; the reserved word is checked first, so its
        // message wins.
        QTest::newRow("reserved before duplicate")
            << "album"
            << "\"album\" matches a reserved word and is not allowed.";
        QTest::newRow("duplicate") << "DEMO"
                                   << "\"DEMO\" is already on the list.";
        // An empty refusal means the entry may be added. Only whole texts are compared, so a
        // plural or an extra blank is enough to make an entry new.
        QTest::newRow("plural") << "Videos"
                                << "";
        QTest::newRow("trailing blank") << "Video "
                                        << "";
        QTest::newRow("leading blank") << " Demo"
                                       << "";
    }
    void addRefusal() {
        QFETCH(QString, entered);
        QFETCH(QString, refusal);
        QCOMPARE(AddRefusal(entered, {"Album", "Video"}, {"Demo", "Album"}), refusal);
    }

    // The same text "Demo" also stands in a Type inside a listing and in a WebSource, so an edit
    // that looked beyond the root's own Type elements would show.
    void setupListEditsTheRootsElementsOnly() {
        CatalogDocument document;
        QVERIFY(document.loadBytes(
            "<Catalog><Item ID='1'><Type>Demo</Type></Item><Type>Demo</Type><Type>Demo</Type>"
            "<WebSource>Demo</WebSource></Catalog>"));
        SetupList types(document, QStringLiteral("Type"));
        QCOMPARE(types.Entries(), (QStringList{"Demo", "Demo"}));
        // Of two equal entries only the first is changed.
        QVERIFY(types.Change(QStringLiteral("Demo"), QStringLiteral("Live")));
        QCOMPARE(types.Entries(), (QStringList{"Live", "Demo"}));
        // Unlike the check for duplicates, finding an entry to change respects letter case.
        QVERIFY(!types.Change(QStringLiteral("demo"), QStringLiteral("x")));
        QVERIFY(types.Remove(QStringLiteral("Demo")));
        // The first removal took the last "Demo" at the root. The one inside the listing does not
        // count, so this finds nothing and reports false.
        QVERIFY(!types.Remove(QStringLiteral("Demo")));
        types.Add(QStringLiteral("New"));
        QCOMPARE(types.Entries(), (QStringList{"Live", "New"}));
        // The new element follows the WebSource, at the very end of the root.
        QCOMPARE(NodeName(document.catalog().last_child()), QStringLiteral("Type"));
        QCOMPARE(ElementText(document.selectSingleNode("/Catalog/Item/Type")),
                 QStringLiteral("Demo"));
        QCOMPARE(SetupList(document, QStringLiteral("WebSource")).Entries(), QStringList{"Demo"});
    }
};

// Nothing here needs a window or an event loop, so no application object is created.
QTEST_APPLESS_MAIN(ListCategoryTest)
#include "test_listcategory.moc"
