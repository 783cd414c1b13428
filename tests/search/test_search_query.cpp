/*
 * Runs CatalogSearch over one fixture catalog and compares the ID attributes of the listings
 * found, then checks the pieces a search is built from. Criteria become terms, terms become one
 * XPath query, and the query selects Item nodes. The catalog is loaded once before the first test
 * and is only read after that, so the tests don't depend on each other's order. The later tests
 * look at the query text, the compile error and the number conversion without touching the
 * catalog.
 */
#include <QTest>

#include "catalog/CatalogDocument.h"
#include "search/SearchQuery.h"
#include "support/AppError.h"

// QTest keeps the values of a data column by meta type, so the criteria need one before addColumn
// and QFETCH can carry them.
Q_DECLARE_METATYPE(SearchCriteria)

// The search query over a small catalog: which listings each set of criteria finds.
class SearchQueryTest : public QObject {
    Q_OBJECT

    CatalogDocument document;

    // Leaves every other field at its default, and a default field adds no term, so the row tests
    // the venue alone.
    static SearchCriteria Venue(const QString& venue) {
        SearchCriteria c;
        c.Venue = venue;
        return c;
    }

    // The IDs keep the order in which the search returns them, so a comparison with the expected
    // list checks order and duplicates as well as membership.
    QStringList MatchingIds(const SearchCriteria& criteria) {
        QStringList ids;
        for (const pugi::xml_node& item : CatalogSearch(criteria).run(document))
            ids << AttributeText(item, "ID");
        return ids;
    }

  private slots:
    void initTestCase() {
        // When this check fails, QTest skips the test functions, so a missing fixture shows up
        // once and not as a wrong result in each row.
        QVERIFY(document.load(QStringLiteral(TAPESHELF_FIXTURES_DIR "/search_catalog.xml")));
    }

    void criteriaFindTheirListings_data() {
        QTest::addColumn<SearchCriteria>("criteria");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("venue in lower case, part of the text")
            << Venue(QStringLiteral("fill")) << QStringList{"1", "3"};
        {
            SearchCriteria c = Venue(QStringLiteral("fill"));
            // The venue alone finds 1 and 3. Adding the year under "and" leaves 1. Under "or" it
            // brings in 2, and listing 1, which meets both terms, still appears once.
            c.Year = 1977;
            c.SearchType = QStringLiteral("and");
            QTest::newRow("AND: year and venue") << c << QStringList{"1"};
            c.SearchType = QStringLiteral("or");
            QTest::newRow("OR: year or venue") << c << QStringList{"1", "2", "3"};
        }
        {
            SearchCriteria c;
            c.Type = QStringLiteral("Video");
            QTest::newRow("type is a part match") << c << QStringList{"4", "5"};
        }
        {
            SearchCriteria c;
            c.Month = 5;
            // Numbers go into the query as quoted text, so 5 is compared with the characters
            // stored in the attribute and a stored 05 is a different value.
            QTest::newRow("month 5 is not 05") << c << QStringList{"1", "3"};
        }
        // An XPath 1.0 literal has no escape character. A text with an apostrophe has to stand in
        // quotation marks and the other way round, and a text with both cannot be written as one
        // literal, hence the three rows.
        QTest::newRow("apostrophe") << Venue(QStringLiteral("rick's")) << QStringList{"6"};
        QTest::newRow("quotation mark") << Venue(QStringLiteral("\"roxy\"")) << QStringList{"7"};
        QTest::newRow("apostrophe and quotation mark")
            << Venue(QStringLiteral("x's \"kansas")) << QStringList{"8"};
        // The criterion is upper-cased to CAFÉ, while translate() in the query changes only a to z
        // in the catalog's text. A stored é therefore stays small and does not match, but a stored
        // É does.
        QTest::newRow("lower-case accent finds only the capital")
            << Venue(QStringLiteral("café")) << QStringList{"9"};
        {
            SearchCriteria c;
            c.Show = QStringLiteral("spring");
            QTest::newRow("concert title") << c << QStringList{"1"};
            c.Show = QStringLiteral("workingman's");
            QTest::newRow("concert title with apostrophe") << c << QStringList{"10"};
        }
        {
            SearchCriteria c;
            // One word is searched in three different child elements, and each search finds
            // another listing. A criterion that read the wrong child would return the wrong ID.
            // The criteria are reset in between so that the previous field does not take part.
            c.SetList = QStringLiteral("sugar");
            QTest::newRow("track list child") << c << QStringList{"1"};
            c = SearchCriteria();
            c.SetNotes = QStringLiteral("sugar");
            QTest::newRow("notes child") << c << QStringList{"3"};
            c = SearchCriteria();
            c.Comment = QStringLiteral("sugar");
            QTest::newRow("comment child") << c << QStringList{"5"};
        }
        {
            // Every field at once, each value found only in its own place of listing 1.
            SearchCriteria c;
            c.Type = QStringLiteral("concert");
            c.Year = 1977;
            c.Month = 5;
            c.Day = 8;
            c.Venue = QStringLiteral("west");
            c.Show = QStringLiteral("tour");
            c.Length = QStringLiteral("92.5");
            c.Source = QStringLiteral("sbd");
            c.Grade = QStringLiteral("a+");
            c.Format = QStringLiteral("flac");
            c.Seeder = QStringLiteral("charlie");
            c.StoredIn = QStringLiteral("box 1");
            c.SetList = QStringLiteral("dark star");
            c.SetNotes = QStringLiteral("opening");
            c.Comment = QStringLiteral("master");
            c.SearchType = QStringLiteral("and");
            QTest::newRow("every field, AND") << c << QStringList{"1"};
            // Only the day changes, so a single failing term must empty the AND result. The day
            // stays 9 for the OR row below, where listing 1 is still found through its other
            // fields, and listings 4 and 10 meet none of the terms.
            c.Day = 9;
            QTest::newRow("every field, AND, one missing") << c << QStringList{};
            c.SearchType = QStringLiteral("or");
            QTest::newRow("every field, OR")
                << c << QStringList{"1", "2", "3", "5", "6", "7", "8", "9"};
        }
        {
            // The criterion is neither trimmed nor are its blanks collapsed: one leading blank
            // must be present in the venue, and two must be present as two.
            SearchCriteria c = Venue(QStringLiteral(" hall"));
            QTest::newRow("blank inside the criterion counts") << c << QStringList{"4"};
            c.Venue = QStringLiteral("  hall");
            QTest::newRow("two blanks find nothing") << c << QStringList{};
        }
    }
    void criteriaFindTheirListings() {
        QFETCH(SearchCriteria, criteria);
        QFETCH(QStringList, ids);
        QCOMPARE(MatchingIds(criteria), ids);
    }

    // The fields are set in the order comment, venue, year, but the terms come out as year, venue,
    // comment. The order therefore belongs to the query builder and not to the caller. The year is
    // tested for equality and the texts with contains().
    void queryJoinsTermsInFieldOrder() {
        SearchCriteria c;
        c.Comment = QStringLiteral("x");
        c.Venue = QStringLiteral("o'k");
        c.Year = 1977;
        c.SearchType = QStringLiteral("or");
        QCOMPARE(SearchQuery(c),
                 QStringLiteral("/Catalog/Item[@Year='1977' or "
                                "contains(translate(@Venue,'abcdefghijklmnopqrstuvwxyz',"
                                "'ABCDEFGHIJKLMNOPQRSTUVWXYZ'),\"O'K\") or "
                                "contains(translate(Comment,'abcdefghijklmnopqrstuvwxyz',"
                                "'ABCDEFGHIJKLMNOPQRSTUVWXYZ'),'X')]"));
    }

    // The German sharp s has no single capital in the full mapping, so the six letters typed
    // become the seven of STRASSE. The catalog's side goes through translate(), which maps one
    // character to one character.
    void criterionTakesTheFullCaseMapping() {
        QCOMPARE(ContainsTerm(QStringLiteral("@Venue"), QStringLiteral("straße")),
                 QStringLiteral("contains(translate(@Venue,'abcdefghijklmnopqrstuvwxyz',"
                                "'ABCDEFGHIJKLMNOPQRSTUVWXYZ'),'STRASSE')"));
    }

    void criteriaWithoutTermsGiveNoQuery_data() {
        QTest::addColumn<SearchCriteria>("criteria");
        QTest::newRow("nothing") << SearchCriteria();
        SearchCriteria c;
        // Numbers of 0 or less count as not filled in, and a search type adds no term by itself.
        // The query must then be empty, because a path with an empty predicate does not compile,
        // as unusableQueryIsAnAppError shows.
        c.Year = -1;
        c.Month = 0;
        c.SearchType = QStringLiteral("or");
        QTest::newRow("numbers not above 0") << c;
    }
    void criteriaWithoutTermsGiveNoQuery() {
        QFETCH(SearchCriteria, criteria);
        QVERIFY(SearchTerms(criteria).isEmpty());
        QVERIFY(SearchQuery(criteria).isEmpty());
    }

    void unusableQueryIsAnAppError() {
        try {
            // The query is compiled in the constructor, so the error arrives here, before any
            // document is involved.
            CatalogSearch search(QStringLiteral("/Catalog/Item[]"));
            QFAIL("the query compiled");
        } catch (const AppError& error) {
            QCOMPARE(error.number(), ErrorNumber::XmlQuery);
        }
    }

    void dateBoxTextBecomesANumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("year") << "1977" << 1977;
        QTest::newRow("leading blanks, trailing letters") << "  12x" << 12;
        // Fractions are rounded, not cut off, and a tie goes to the even neighbour: 12.5 lies
        // between 12 and 13 and gives 12.
        QTest::newRow("fraction rounds") << "4.6" << 5;
        QTest::newRow("half rounds to even") << "12.5" << 12;
        QTest::newRow("zero") << "0" << 0;
        // Text without a number gives 0, which SearchTerms treats as no criterion, so such a box
        // does not narrow the search.
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("only blanks") << "   " << 0;
        QTest::newRow("negative") << "-3" << -3;
        // A value too large for an int stops at the largest int and does not wrap round to a small
        // or negative number.
        QTest::newRow("beyond 32 bits") << "99999999999" << std::numeric_limits<int>::max();
    }
    void dateBoxTextBecomesANumber() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(DateCriterion(text), number);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it. The
// main function starts no GUI.
QTEST_GUILESS_MAIN(SearchQueryTest)
#include "test_search_query.moc"
