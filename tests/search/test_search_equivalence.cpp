/*
 * Runs the same criteria through two searches, one by a query and one directly on the listings,
 * and compares the nodes they find and their order. BothFind does this and returns the IDs, which
 * a test then compares with the expected ones, so an error common to both searches is noticed as
 * well. The table works on a fixture of edge cases loaded once and only read from then on. Order
 * in a large document, a foreign root element and criteria that no query can hold have tests of
 * their own.
 */
#include <QTest>

#include "catalog/CatalogDocument.h"
#include "search/SearchQuery.h"
#include "support/AppError.h"

// Lets whole criteria records travel through the data table as values of a column.
Q_DECLARE_METATYPE(SearchCriteria)

// The search of criteria tests each listing itself; it must find exactly what pugixml's
// evaluation of the criteria's query finds, in the same order.
class SearchEquivalenceTest : public QObject {
    Q_OBJECT

    CatalogDocument document;

    // Builds criteria with one text field, chosen by a member pointer, and a year if wanted. A
    // year of 0 stands for no year and an empty text for no text.
    static SearchCriteria Text(QString SearchCriteria::*field, const QString& text, int year = 0,
                               const QString& join = QStringLiteral("and")) {
        SearchCriteria c;
        c.*field = text;
        c.Year = year;
        c.SearchType = join;
        return c;
    }

    static QStringList Ids(const QVector<pugi::xml_node>& items) {
        QStringList ids;
        for (const pugi::xml_node& item : items)
            ids << AttributeText(item, "ID");
        return ids;
    }

    // Both searches over `catalog`; fails the test when they differ. The query's result.
    static QStringList BothFind(const CatalogDocument& catalog, const SearchCriteria& criteria) {
        // The constructor decides which way is taken: a SearchQuery leads to the evaluated query,
        // plain criteria to the direct test.
        const QVector<pugi::xml_node> byQuery = CatalogSearch(SearchQuery(criteria)).run(catalog);
        const QVector<pugi::xml_node> direct = CatalogSearch(criteria).run(catalog);
        // Nodes are equal when they are the same node of the document, so two listings with the
        // same content do not pass for each other, and a different order counts as a difference.
        if (direct != byQuery) {
            qWarning().noquote() << "query:" << Ids(byQuery).join(' ');
            qWarning().noquote() << "direct:" << Ids(direct).join(' ');
            // No listing has this text as its ID, so the caller's comparison fails even where it
            // expects an empty list.
            return {QStringLiteral("(the searches differ)")};
        }
        return Ids(byQuery);
    }

  private slots:
    void initTestCase() {
        // If the fixture cannot be loaded, Qt Test skips the remaining slots.
        QVERIFY(document.load(QStringLiteral(TAPESHELF_FIXTURES_DIR "/search_edge_cases.xml")));
    }

    void directSearchFindsWhatTheQueryFinds_data() {
        QTest::addColumn<SearchCriteria>("criteria");
        QTest::addColumn<QStringList>("ids");
        using C = SearchCriteria;
        const QStringList venueHall{"1", "2", "3", "5", "7", "9", "15"};
        QTest::newRow("text: only a-z of the listing made capitals")
            << Text(&C::Venue, "hall") << venueHall;
        // The listings with the text and those of the year have 1, 9 and 15 in common. With or,
        // both groups of seven count, which gives 7 + 7 - 3 = 11 listings.
        QTest::newRow("text and year, AND")
            << Text(&C::Venue, "hall", 1977) << QStringList{"1", "9", "15"};
        QTest::newRow("text and year, OR")
            << Text(&C::Venue, "hall", 1977, "or")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "11", "15"};
        // The join is compared with regard to letter case: only the lower-case or widens the
        // search.
        QTest::newRow("any other join is AND")
            << Text(&C::Venue, "hall", 1977, "OR") << QStringList{"1", "9", "15"};
        QTest::newRow("year: the exact text")
            << Text(&C::Venue, QString(), 1977) << QStringList{"1", "4", "6", "8", "9", "11", "15"};
        {
            SearchCriteria c;
            c.Month = 5;
            // Numbers are compared as text, so a listing with a leading zero in its month is not
            // found.
            QTest::newRow("month 5 is not 05") << c << QStringList{"1"};
            c = SearchCriteria();
            c.Year = 1978;
            QTest::newRow("a repeated attribute: the first counts (number)")
                << c << QStringList{"5"};
        }
        QTest::newRow("a repeated attribute: the first counts (text)")
            << Text(&C::Venue, "roxy") << QStringList{"4"};
        QTest::newRow("a repeated attribute: the second is not read")
            << Text(&C::Venue, "carnegie") << QStringList{};
        // The criterion is not trimmed by the search. The blank must stand before the word in the
        // listing, which drops 2 and 15 from the plain result.
        QTest::newRow("blank inside the criterion")
            << Text(&C::Venue, " hall") << QStringList{"1", "3", "5", "7", "9"};
        // The character takes up two QChars, so this also covers searching for a surrogate pair.
        QTest::newRow("character beyond 16 bits")
            << Text(&C::Venue, "\U0001F3B8") << QStringList{"3"};
        // The criterion becomes STRASSE, while in a listing only a to z are changed. It can thus
        // match a listing spelled with ss, but not one with ß, as the venue row below shows.
        QTest::newRow("full case mapping of the criterion: ß")
            << Text(&C::Show, "straße") << QStringList{"5"};
        QTest::newRow("ß in the listing stays") << Text(&C::Venue, "straße") << QStringList{};
        // The criterion turns into CAFÉ, but the é of the listing is left alone and differs from
        // É. A listing that already has the capital is found.
        QTest::newRow("é in the listing stays") << Text(&C::Venue, "café") << QStringList{};
        QTest::newRow("É in the listing matches é") << Text(&C::Show, "café") << QStringList{"6"};
        QTest::newRow("ı becomes I") << Text(&C::Show, "ıstanbul") << QStringList{};
        QTest::newRow("ı in the listing stays") << Text(&C::Show, "stanbul") << QStringList{"9"};
        QTest::newRow("İ") << Text(&C::Venue, "İstanbul") << QStringList{"9"};
        // XPath 1.0 has no escape inside a string, so a text with both kinds of marks has to be
        // put together from pieces in the query. The direct search has no such step and must still
        // agree.
        QTest::newRow("apostrophe and quotation marks")
            << Text(&C::Venue, "rick's \"place\"") << QStringList{"7"};
        QTest::newRow("both marks joined with concat")
            << Text(&C::Show, "x's \"kansas") << QStringList{"7"};
        QTest::newRow("entity in the listing") << Text(&C::Show, "&") << QStringList{"1"};
        QTest::newRow("type") << Text(&C::Type, "concert") << QStringList{"1", "2"};
        QTest::newRow("grade with a sign") << Text(&C::Grade, "a+") << QStringList{"1"};
        // The track list, notes and comment are child elements, not attributes. The text to
        // compare is what remains after parsing, so it can run across ordinary text and CDATA.
        QTest::newRow("child: text, CDATA and markup characters")
            << Text(&C::SetList, "star & <sugar> mag") << QStringList{"1"};
        QTest::newRow("child: the text of nested elements, not of comments")
            << Text(&C::SetList, "truckin") << QStringList{"15"};
        QTest::newRow("child: first element of the name, not an instruction")
            << Text(&C::SetList, "hall") << QStringList{"11"};
        QTest::newRow("child: nested element's text; a comment is no text")
            << Text(&C::SetNotes, "hall") << QStringList{"1"};
        QTest::newRow("child: the first of two") << Text(&C::Comment, "first") << QStringList{"1"};
        QTest::newRow("child: the second is not read")
            << Text(&C::Comment, "second") << QStringList{};
        {
            // Sets one criterion of each kind, and listing 1 meets them all.
            SearchCriteria c;
            c.Type = QStringLiteral("concert");
            c.Year = 1977;
            c.Month = 5;
            c.Day = 8;
            c.Venue = QStringLiteral("barton");
            c.Show = QStringLiteral("summer");
            c.Length = QStringLiteral("92.5");
            c.Source = QStringLiteral("sbd");
            c.Grade = QStringLiteral("a+");
            c.Format = QStringLiteral("flac");
            c.Seeder = QStringLiteral("charlie");
            c.StoredIn = QStringLiteral("box");
            c.SetList = QStringLiteral("dark");
            c.SetNotes = QStringLiteral("night");
            c.Comment = QStringLiteral("first");
            c.SearchType = QStringLiteral("and");
            QTest::newRow("every field, AND") << c << QStringList{"1"};
            // One wrong value is enough to lose the listing with and. The day stays at 9 for the
            // or row too, where the seven listings of 1977 and the two of the type, with 1 in
            // both, make up the eight IDs.
            c.Day = 9;
            QTest::newRow("every field, AND, one missing") << c << QStringList{};
            c.SearchType = QStringLiteral("or");
            QTest::newRow("every field, OR")
                << c << QStringList{"1", "2", "4", "6", "8", "9", "11", "15"};
        }
    }
    void directSearchFindsWhatTheQueryFinds() {
        QFETCH(SearchCriteria, criteria);
        QFETCH(QStringList, ids);
        QCOMPARE(BothFind(document, criteria), ids);
    }

    // Enough listings to be tested in parts; a listing moved to the front and a second
    // catalog element keep their places in the order of the matches.
    void largeCatalogKeepsDocumentOrder() {
        QByteArray xml = "<Catalog>";
        for (int i = 0; i < 20000; ++i) {
            xml += "<Item ID=\"" + QByteArray::number(i) + "\" Year=\"" +
                   QByteArray::number(1970 + i % 10) + "\" Venue=\"" +
                   (i % 7 == 0 ? "Hall " : "Room ") + QByteArray::number(i) + "\"/>";
        }
        xml += "</Catalog>";
        CatalogDocument large;
        QVERIFY(large.loadBytes(xml));
        pugi::xml_node catalog = large.catalog();
        // Listing 19999 comes first now although it was created last, so its place in the tree no
        // longer follows the order of creation.
        catalog.prepend_move(catalog.last_child());
        pugi::xml_node second = large.document().append_child("Catalog");
        // The first child is 19999 by now, so its next sibling is listing 0. That one moves to the
        // second catalog and must come last in the results.
        second.append_move(catalog.first_child().next_sibling());

        const QStringList hall = BothFind(large, Text(&SearchCriteria::Venue, "hall"));
        // The multiples of 7 from 0 to 19999 = 7 * 2857 are 2858 listings, among them both moved
        // ones.
        QCOMPARE(hall.size(), 2858);
        QCOMPARE(hall.mid(0, 3), (QStringList{"19999", "7", "14"}));
        QCOMPARE(hall.last(), QStringLiteral("0"));
        const QStringList either =
            BothFind(large, Text(&SearchCriteria::Venue, "hall", 1977, "or"));
        // The year 1977 belongs to the 2000 numbers ending in 7. Of these, 7, 77 and so on up to
        // 19957 are also multiples of 7, which makes 286 that must not be counted twice.
        QCOMPARE(either.size(), 2858 + 2000 - 286);
        QCOMPARE(either.mid(0, 4), (QStringList{"19999", "7", "14", "17"}));
        QCOMPARE(either.last(), QStringLiteral("0"));
    }

    // The item would match by its year, so the empty result is due to the name of the root alone.
    void onlyACatalogRootIsSearched() {
        CatalogDocument other;
        QVERIFY(other.loadBytes("<Katalog><Item ID=\"1\" Year=\"1977\"/></Katalog>"));
        QCOMPARE(BothFind(other, Text(&SearchCriteria::Venue, QString(), 1977)), QStringList{});
    }

    // A null character cannot be part of a query, and the direct search has to refuse it with the
    // same error number. The error comes from the constructor, before a catalog is involved. The
    // length of 3 is needed because the text would otherwise end at the null.
    void criteriaTheQueryCannotHoldAreAnAppError() {
        try {
            CatalogSearch search(Text(&SearchCriteria::Venue, QString::fromUtf16(u"a\0b", 3)));
            QFAIL("the search was made");
        } catch (const AppError& error) {
            QCOMPARE(error.number(), ErrorNumber::XmlQuery);
        }
    }
};

QTEST_GUILESS_MAIN(SearchEquivalenceTest)
#include "test_search_equivalence.moc"
