/*
 * Feeds listings of a catalog to CountStatistics, turns the result into tables and compares them
 * with expected text. One data-driven test takes a shared fixture document through four selections
 * of listings; other tests load catalogs from memory to pin down odd values, the cut to the most
 * frequent names and the sums over many listings. Formats are classed by a look-up function the
 * test passes in, and the last test calls the gap-filling functions directly on vectors of years
 * and months.
 */
#include <QTest>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "search/SearchQuery.h"
#include "stats/CatalogStatistics.h"
#include "stats/StatisticsTables.h"

// The counting of the statistics over the fixture catalog: the whole catalog, the listings
// the tree shows with a type hidden, a search result and nothing at all.
class StatisticsTest : public QObject {
    Q_OBJECT

    CatalogDocument document;

    // Takes the place of the format registry: 1 is counted as lossless, 2 as lossy, 0 as
    // unclassified. In the whole fixture FLAC:5 and SHN:1 give Lossless:6, and Odd falls through
    // to 0.
    static int Flag(const QString& format) {
        if (format == QLatin1String("FLAC") || format == QLatin1String("SHN"))
            return 1;
        if (format == QLatin1String("MP3") || format == QLatin1String("CD"))
            return 2;
        return 0;
    }

    // A table as one line: "name:count name:count".
    static QString Compact(const StatisticsTable& table) {
        QStringList rows;
        for (const QStringList& row : table.rows)
            rows << row.join(QLatin1Char(':'));
        return rows.join(QLatin1Char(' '));
    }

    // A name that matches no branch gives an empty vector, which the row "none" relies on. A
    // misspelt name would also count nothing, which the listings column then shows.
    QVector<pugi::xml_node> Listings(const QString& set) const {
        const QVector<pugi::xml_node> all = document.listings();
        if (set == QLatin1String("whole"))
            return all;
        if (set == QLatin1String("without videos")) {
            QVector<pugi::xml_node> shown;
            for (pugi::xml_node item : all)
                if (ListingType(item) != QLatin1String("Video"))
                    shown << item;
            return shown;
        }
        if (set == QLatin1String("search")) {
            SearchCriteria criteria;
            criteria.Venue = QStringLiteral("fillmore");
            return CatalogSearch(criteria).run(document);
        }
        return {};
    }

  private slots:
    void initTestCase() {
        // Qt Test calls this once before the tests and skips them if it fails, so no test counts a
        // document that did not load.
        QVERIFY(document.load(QStringLiteral(TAPESHELF_FIXTURES_DIR "/statistics.xml")));
    }

    void tablesOfEachSet_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("listings");
        // In the order of StatisticsTables.
        QTest::addColumn<QStringList>("tables");

        // The tables check one another: the classes 6+3+1+3+1 and the months 2+2+1+1+7+1 both make
        // 14, and the years make 8, the number of concerts, as other types are left out there.
        // Equal counts go by name whatever the capitals: Budokan, fillmore, Radio City.
        QTest::newRow("whole catalog")
            << "whole" << 14
            << QStringList{
                   "1994:3 1996:1 1997:1 2001:1 2005:1 Undated:1",
                   "Concert:8 Album:1 Bootleg:1 Interview:1 Outtakes:1 Soundboard:1 Video:1",
                   "Lossless:6 Lossy:3 Unclassified:1 No format:3 Wrong date:1",
                   "FLAC:5 MP3:2 CD:1 Odd:1 SHN:1",
                   "2003-04:2 2004-01:2 2004-02:1 2004-12:1 No date added:7 Unreadable date "
                   "added:1",
                   "Fillmore:3 Winterland:2 Budokan:1 fillmore:1 Radio City:1",
                   "jdoe:3 shnfan:1 tapehead:1",
                   "SBD:3 AUD:1",
                   "1990s:2:4:50.0% 2000s:1:1:100.0%"};
        // The hidden video takes one each from Lossless, FLAC, 2004-02 and Budokan, and the last
        // two rows vanish. Years and decades count concerts and stay.
        QTest::newRow("videos hidden")
            << "without videos" << 13
            << QStringList{"1994:3 1996:1 1997:1 2001:1 2005:1 Undated:1",
                           "Concert:8 Album:1 Bootleg:1 Interview:1 Outtakes:1 Soundboard:1",
                           "Lossless:5 Lossy:3 Unclassified:1 No format:3 Wrong date:1",
                           "FLAC:4 MP3:2 CD:1 Odd:1 SHN:1",
                           "2003-04:2 2004-01:2 2004-12:1 No date added:7 Unreadable date added:1",
                           "Fillmore:3 Winterland:2 fillmore:1 Radio City:1",
                           "jdoe:3 shnfan:1 tapehead:1",
                           "SBD:3 AUD:1",
                           "1990s:2:4:50.0% 2000s:1:1:100.0%"};
        // The concert of 2001 counts in its year but is not considered for a lossless copy. Its
        // decade still has a row, 0 of 0, with the share given as 0.0% although there is nothing
        // to divide by.
        QTest::newRow("search result")
            << "search" << 4
            << QStringList{"1994:3 2001:1 Undated:0",
                           "Concert:4",
                           "Lossless:2 Lossy:1 Unclassified:1 No format:0 Wrong date:0",
                           "FLAC:2 MP3:1 Odd:1",
                           "2003-04:2 2004-01:1 No date added:0 Unreadable date added:1",
                           "Fillmore:3 fillmore:1",
                           "jdoe:2 shnfan:1",
                           "AUD:1 SBD:1",
                           "1990s:1:3:33.3% 2000s:0:0:0.0%"};
        // Undated, the five format classes and the two rows for missing or unreadable dates stay
        // at zero; the other tables have no rows.
        QTest::newRow("nothing shown")
            << "none" << 0
            << QStringList{"Undated:0",
                           "",
                           "Lossless:0 Lossy:0 Unclassified:0 No format:0 Wrong date:0",
                           "",
                           "No date added:0 Unreadable date added:0",
                           "",
                           "",
                           "",
                           ""};
    }
    void tablesOfEachSet() {
        QFETCH(QString, set);
        QFETCH(int, listings);
        QFETCH(QStringList, tables);
        const CatalogStatistics stats = CountStatistics(Listings(set), Flag);
        QCOMPARE(stats.listings, listings);
        const QVector<StatisticsTable> made = StatisticsTables(stats);
        // A failed QCOMPARE leaves the function, so the loop below cannot index past the shorter
        // list.
        QCOMPARE(made.size(), tables.size());
        for (int t = 0; t < made.size(); ++t)
            QCOMPARE(Compact(made[t]), tables[t]);
    }

    void tablesHaveTheirTitlesAndHeadings() {
        const QVector<StatisticsTable> tables =
            StatisticsTables(CountStatistics(Listings(QStringLiteral("whole")), Flag));
        QStringList titles;
        for (const StatisticsTable& table : tables) {
            titles << table.title;
            for (const QStringList& row : table.rows)
                QCOMPARE(row.size(), table.headings.size());
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(titles, (QStringList{"Concerts per year", "Types", "Format classes", "Formats",
                                      "Added per month", "Top venues", "Top seeders", "Top sources",
                                      "Need lossless per decade"}));
        QCOMPARE(tables.last().headings,
                 (QStringList{"Decade", "Need lossless", "Considered", "Share"}));
    }

    // The registry's look-up may ask the user: once per format, in the order of the
    // listings, and never for the format of a wrong-dated listing.
    void eachFormatIsLookedUpOnceInListingOrder() {
        QStringList asked;
        const auto lookup = [&asked](const QString& format) {
            asked << format;
            return Flag(format);
        };
        CountStatistics(Listings(QStringLiteral("whole")), lookup);
        QCOMPARE(asked, (QStringList{"FLAC", "MP3", "SHN", "Odd", "CD"}));

        // The lambda holds this list by reference, so it has to be emptied before the second
        // count. Listing 4 still counts in its year, 1997, though its class is WrongDate.
        asked.clear();
        const pugi::xml_node wrongDated = document.findItem(QStringLiteral("4"));
        const CatalogStatistics stats = CountStatistics({wrongDated}, lookup);
        QVERIFY(asked.isEmpty());
        QCOMPARE(stats.formatClassCount(FormatClass::WrongDate), 1);
        QCOMPARE(stats.concertsPerYear, (QVector<YearCount>{{1997, 1}}));
    }

    // Listing 1 rounds from 1994.6 to 1995 and listing 2 is read up to its first letter, which
    // makes two for 1995. Missing and empty types count as Concert, so listings 1 to 4 give four;
    // listing 5 is no concert by its spelling, and 1980 is absent from the years.
    void oddValuesAreReadAsEveryReaderReadsThem() {
        CatalogDocument odd;
        QVERIFY(odd.loadBytes(
            "<Catalog>"
            "<Item ID='1' Year='                                                  1994.6'"
            " Venue='Th\xC3\xA9\xC3\xA2tre' Seeder='   ' WrongDate='x'/>"
            "<Item ID='2' Year='1995\xC3\xA9' Venue='Th\xC3\xA9\xC3\xA2tre' WrongDate=' 2'/>"
            "<Item ID='3' Type='' Year='-5' DateAdded='2004'/>"
            "<Item ID='4' Type='Concert' Year='2000' Year='1990'/>"
            "<Item ID='5' Type='concert' Year='1980'/>"
            "</Catalog>"));
        const CatalogStatistics stats = CountStatistics(odd.listings(), Flag);
        // A fraction of a year rounds as in the tree; a type in other capitals is a type
        // of its own; the first of two attributes of a name counts.
        QCOMPARE(stats.concertsPerYear, (QVector<YearCount>{{-5, 1}, {1995, 2}, {2000, 1}}));
        QCOMPARE(stats.types, (QVector<NamedCount>{{"Concert", 4}, {"concert", 1}}));
        QCOMPARE(stats.venues,
                 (QVector<NamedCount>{{QString::fromUtf8("Th\xC3\xA9\xC3\xA2tre"), 2}}));
        // Blanks are a value; the empty text is none.
        QCOMPARE(stats.seeders, (QVector<NamedCount>{{"   ", 1}}));
        QCOMPARE(stats.formatClassCount(FormatClass::WrongDate), 1);
        QCOMPARE(stats.formatClassCount(FormatClass::NoFormat), 4);
        QCOMPARE(stats.unreadableDateAdded, 1);
        // Decades round down, not towards zero: -5 belongs to -10, where plain integer division
        // would give 0.
        QCOMPARE(stats.decades.first().decade, qint64(-10));
    }

    void onlyTheTenMostFrequentAreKept() {
        QByteArray xml = "<Catalog>";
        // Venue k appears k times; "B 1" and "a 1" tie at the bottom.
        int id = 0;
        // Two-digit padding gives V01 to V12, and the loops use the IDs 1 to 78, clear of 900 and
        // 901. The ten places go to the counts 12 down to 3, so V02, V01, a and b drop out.
        for (int k = 1; k <= 12; ++k)
            for (int n = 0; n < k; ++n)
                xml += QStringLiteral("<Item ID='%1' Venue='V%2'/>")
                           .arg(++id)
                           .arg(k, 2, 10, QLatin1Char('0'))
                           .toUtf8();
        xml += "<Item ID='900' Venue='b'/><Item ID='901' Venue='a'/></Catalog>";
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(xml));
        const CatalogStatistics stats = CountStatistics(doc.listings(), Flag);
        QCOMPARE(stats.venues.size(), kTopCount);
        QCOMPARE(stats.venues.first(), (NamedCount{"V12", 12}));
        QCOMPARE(stats.venues.last(), (NamedCount{"V03", 3}));
    }

    // Enough listings to be counted in several ranges side by side: the sums come out as
    // if counted one by one, and the look-ups stay in listing order.
    void aLargeCatalogAddsUpAcrossItsRanges() {
        constexpr int kListings = 60000;
        QByteArray xml = "<Catalog>";
        // The empty format counts as none and is not looked up. As 3 and 50 share no factor, each
        // year gets 400 listings of each format, so a full decade has 8000 of 12000 in need.
        const char* formats[] = {"MP3", "FLAC", ""};
        for (int i = 0; i < kListings; ++i)
            xml += QStringLiteral(
                       "<Item ID='%1' Year='%2' Venue='V%3' Format='%4' DateAdded='2001-%5-01'/>")
                       .arg(i + 1)
                       .arg(1960 + i % 50)
                       .arg(i % 37)
                       .arg(QLatin1String(formats[i % 3]))
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .toUtf8();
        xml += "</Catalog>";
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(xml));
        QStringList asked;
        const CatalogStatistics stats = CountStatistics(doc.listings(), [&](const QString& f) {
            asked << f;
            return Flag(f);
        });
        QCOMPARE(asked, (QStringList{"MP3", "FLAC"}));
        QCOMPARE(stats.concertsPerYear.size(), 50);
        for (const YearCount& y : stats.concertsPerYear)
            QCOMPARE(y.count, kListings / 50);
        QCOMPARE(stats.formatClassCount(FormatClass::Lossless), kListings / 3);
        QCOMPARE(stats.formatClassCount(FormatClass::Lossy), kListings / 3);
        QCOMPARE(stats.formatClassCount(FormatClass::NoFormat), kListings / 3);
        QCOMPARE(stats.addedPerMonth.size(), 12);
        QCOMPARE(stats.addedPerMonth.first(), (MonthCount{2001, 1, kListings / 12}));
        // 60000 = 37 * 1621 + 23: the venues V0 to V22 have one listing more.
        QCOMPARE(stats.venues.first(), (NamedCount{"V0", 1622}));
        // Equal counts go by name as text: V0, V1, then V10 to V17, which puts V17 at index 9,
        // ahead of V2.
        QCOMPARE(stats.venues[9], (NamedCount{"V17", 1622}));
        // Lossy and none need a lossless copy: two of three in each decade.
        for (const DecadeShare& d : stats.decades)
            QCOMPARE(d.needLossless * 3, d.considered * 2);
    }

    void gapsAreFilledUpToALimit() {
        const QVector<YearCount> years{{1994, 2}, {1997, 1}};
        QCOMPARE(YearsWithGaps(years),
                 (QVector<YearCount>{{1994, 2}, {1995, 0}, {1996, 0}, {1997, 1}}));
        // Filled, 1994 to 1997 would be 4 years, more than the limit of 3, so the input comes back
        // with its gaps.
        QCOMPARE(YearsWithGaps(years, 3), years);
        QCOMPARE(YearsWithGaps({}), QVector<YearCount>{});
        // The distance between these two years does not fit in a signed 64-bit number, so the
        // limit has to be tested without overflowing.
        const QVector<YearCount> far{{-9223372036854775807LL, 1}, {9223372036854775807LL, 1}};
        QCOMPARE(YearsWithGaps(far), far);

        const QVector<MonthCount> months{{2003, 11, 1}, {2004, 2, 3}};
        QCOMPARE(MonthsWithGaps(months),
                 (QVector<MonthCount>{{2003, 11, 1}, {2003, 12, 0}, {2004, 1, 0}, {2004, 2, 3}}));
        QCOMPARE(MonthsWithGaps(months, 2), months);
    }
};

// Makes an application object without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(StatisticsTest)
#include "test_statistics.moc"
