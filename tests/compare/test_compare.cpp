/*
 * Feeds small and very large pairs of collections to the comparison and checks which listings pair
 * and which are left over. Side turns attribute strings into catalog nodes, and Pairs turns a
 * result into one line of text, so a table row can state its whole expected outcome. Other tests
 * read the second collection from a catalog, a CSV file or a trade list in a temporary folder, and
 * check that the source files keep their bytes. The last ones group listings into a trade list and
 * write it as text and HTML.
 */
#include <QHash>
#include <QTest>
#include <pugixml.hpp>

#include "ScriptedQuestions.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "compare/CollectionCompare.h"
#include "compare/OtherCollection.h"
#include "compare/TradeList.h"
#include "formats/FormatRegistry.h"

// Pairing two collections: which recordings only one side holds, and which both hold.
class CompareTest : public QObject {
    Q_OBJECT

    // Listings of a catalog given as the attributes of each `Item`, one string each.
    struct Side {
        // Owns the parsed tree. The nodes in items are only handles into it, so a Side has to
        // outlive every use of its items and of results that hold nodes.
        pugi::xml_document doc;
        QVector<pugi::xml_node> items;
        // Each string is pasted into the XML as it stands, so it must be well-formed attributes
        // with special characters escaped, as in Z&lt;ürich. An empty list gives a Catalog without
        // items and so an empty vector.
        explicit Side(const QStringList& listings) {
            QString xml = QStringLiteral("<Catalog>");
            for (const QString& listing : listings)
                xml += QStringLiteral("<Item %1/>").arg(listing);
            xml += QStringLiteral("</Catalog>");
            doc.load_string(xml.toUtf8().constData());
            for (pugi::xml_node item : doc.first_child().children("Item"))
                items.push_back(item);
        }
    };

    // The numbers are positions in each side's vector, counted from 0, not ID attributes. For
    // example, "mine:1 other:0 both:0=1" says that my first listing pairs with the other's second,
    // and that my second and the other's first are left over.
    static QString Pairs(const CompareResult& r) {
        QStringList both;
        for (const auto& pair : r.both)
            both << QStringLiteral("%1=%2").arg(pair.first).arg(pair.second);
        auto list = [](const QVector<int>& v) {
            QStringList s;
            for (int i : v)
                s << QString::number(i);
            return s.join(QLatin1Char(','));
        };
        return QStringLiteral("mine:%1 other:%2 both:%3")
            .arg(list(r.onlyMine), list(r.onlyOther), both.join(QLatin1Char(',')));
    }

  private slots:
    void catalogs_data() {
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<QString>("pairs");
        const QString hall = "Type='Concert' Year='1977' Month='5' Day='8' Venue='Barton Hall'";
        QTest::newRow("same") << QStringList{hall} << QStringList{hall} << "mine: other: both:0=0";
        // The spellings differ in letter case, accents, punctuation and a doubled space, and the
        // month and day in a leading zero, yet they must count as one recording.
        QTest::newRow("case, accents, punctuation")
            << QStringList{"Year='1980' Month='3' Day='1' Venue='Théâtre, Olympia'"}
            << QStringList{"Year='1980' Month='03' Day='01' Venue='theatre  olympia.'"}
            << "mine: other: both:0=0";
        // My listing 0 has no day, so it passes over the other's listing 0, which has day 8, and
        // takes listing 1. My listing 1 then finds no partner left, although it equals listing 0.
        QTest::newRow("missing day matches only a missing day")
            << QStringList{"Year='1977' Month='5' Venue='X'", "Year='1977' Month='5' Venue='X'"}
            << QStringList{"Year='1977' Month='5' Day='8' Venue='X'",
                           "Year='1977' Month='5' Venue='X'"}
            << "mine:1 other:0 both:0=1";
        QTest::newRow("different types")
            << QStringList{"Type='Album' Year='1977' Venue='X'"}
            << QStringList{"Type='Video' Year='1977' Venue='X'"} << "mine:0 other:0 both:";
        // Soundboard is not a type of its own for pairing: it counts as a concert, just as a
        // listing without Type does. Album and Video in the row above do keep listings apart.
        QTest::newRow("no type and a catalog type are concerts")
            << QStringList{"Year='1977' Venue='X'"}
            << QStringList{"Type='Soundboard' Year='1977' Venue='X'"} << "mine: other: both:0=0";
        // My 0 takes the other's 1 and my 2 takes the other's 2. My 3 is the same show, but both
        // copies are used up, so it joins my 1 among the leftovers.
        QTest::newRow("duplicates paired in document order")
            << QStringList{hall, "Year='1990' Venue='Y'", hall, hall}
            << QStringList{"Year='1991' Venue='Z'", hall, hall} << "mine:1,3 other:0 both:0=1,2=2";
        QTest::newRow("empty sides") << QStringList{} << QStringList{hall} << "mine: other:0 both:";
    }
    void catalogs() {
        QFETCH(QStringList, mine);
        QFETCH(QStringList, other);
        QFETCH(QString, pairs);
        Side a(mine), b(other);
        QCOMPARE(Pairs(CompareListings(a.items, b.items)), pairs);
    }

    // A large comparison is matched in parts on every core: listings of one recording still
    // pair in document order, the first of mine with the first of the other's, as they do
    // between small sides. Each venue is met on both sides several times and far apart.
    void largeCatalogsPairInDocumentOrder() {
        // 7 shares no factor with 9000, nor 11 with 9500, so each side runs through all its venues
        // before one comes again. Mine has every venue 8 or 9 times and the other side 7 or 8
        // times, with the copies 9000 and 9500 positions apart.
        constexpr int kVenues = 9000;
        QStringList mine;
        QStringList other;
        for (int i = 0; i < 80000; ++i)
            mine << QStringLiteral("Year='1977' Venue='Hall %1'").arg((i * 7) % kVenues);
        // The small h and the full stop make every pair depend on the venue folding. Venues 9000
        // to 9499 exist only on this side and so must end up in onlyOther.
        for (int j = 0; j < 75000; ++j)
            other << QStringLiteral("Year='1977' Venue='hall %1.'")
                         .arg((j * 11 + 3) % (kVenues + 500));
        Side a(mine), b(other);
        // The other's listings of each venue in their order, taken one by one by mine.
        QHash<int, QVector<int>> otherOf;
        // Positions are appended in rising order, so taking the first one gives the earliest
        // unused copy. Venue 0, for example, is at 1727, since 1727 * 11 + 3 is 19000 or twice
        // 9500, and again at 11227. My listing 0 must therefore pair with 1727 and my listing 9000
        // with 11227.
        for (int j = 0; j < other.size(); ++j)
            otherOf[(j * 11 + 3) % (kVenues + 500)].push_back(j);
        CompareResult expected;
        QVector<bool> paired(other.size(), false);
        for (int i = 0; i < mine.size(); ++i) {
            QVector<int>& left = otherOf[(i * 7) % kVenues];
            // The other side's copies of this venue are used up, so the listing stays on my side
            // only.
            if (left.isEmpty()) {
                expected.onlyMine << i;
                continue;
            }
            expected.both << qMakePair(i, left.takeFirst());
            paired[expected.both.last().second] = true;
        }
        // Walking the flags by position gives the leftovers in document order, the order the
        // result is compared in.
        for (int j = 0; j < other.size(); ++j)
            if (!paired[j])
                expected.onlyOther << j;
        // Without leftovers on both sides the two comparisons of them further down would prove
        // nothing.
        QVERIFY(!expected.onlyMine.isEmpty() && !expected.onlyOther.isEmpty());
        const CompareResult result = CompareListings(a.items, b.items);
        QCOMPARE(result.both, expected.both);
        QCOMPARE(result.onlyMine, expected.onlyMine);
        QCOMPARE(result.onlyOther, expected.onlyOther);
    }

    // Every row is matched against May 8, 1977, the date fixed in tradeLines, so only venue and
    // line vary. A venue has to fill the text up to a separator, or be its beginning and end at a
    // word boundary.
    void tradeLines_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("matches");
        QTest::newRow("venue before a dash") << "Barton Hall"
                                             << "1977-05-08 Barton Hall - SBD" << true;
        // The short date is read with the month first when no order is given, and letter case in
        // the venue does not matter.
        QTest::newRow("venue before a semicolon") << "Barton Hall"
                                                  << "5/8/77 barton hall; aud" << true;
        QTest::newRow("venue before a tab") << "Barton Hall"
                                            << "1977-05-08\tBarton Hall\tFLAC" << true;
        // The comma in the venue is ignored, and the words after Cornell do no harm because the
        // venue ends where a word ends.
        QTest::newRow("venue begins the rest")
            << "Barton Hall, Cornell"
            << "1977-05-08 Barton Hall Cornell Ithaca NY" << true;
        // The text does begin with these letters, but the venue stops inside the word Hall.
        QTest::newRow("only part of a word") << "Barton Ha"
                                             << "1977-05-08 Barton Hall Ithaca" << false;
        QTest::newRow("other venue") << "Winterland"
                                     << "1977-05-08 Barton Hall" << false;
        QTest::newRow("other date") << "Barton Hall"
                                    << "1977-05-09 Barton Hall" << false;
        // A listing without a venue matches a bare date only. If it matched any text, it could
        // take a line that belongs to another listing of that day.
        QTest::newRow("no venue, nothing after the date") << ""
                                                          << "1977-05-08" << true;
        QTest::newRow("no venue, text after the date") << ""
                                                       << "1977-05-08 Barton Hall" << false;
    }
    void tradeLines() {
        QFETCH(QString, venue);
        QFETCH(QString, line);
        QFETCH(bool, matches);
        const TradeListText list = ReadTradeListText(line);
        // Guards the index below: a line whose date was not recognised would leave the list empty.
        QCOMPARE(list.lines.size(), 1);
        QCOMPARE(ListingMatchesLine({1977, 5, 8}, venue, list.lines[0]), matches);
    }

    void tradeListReading() {
        // Mixes the three line endings, CR LF, LF and a lone CR. The two texts without a date
        // count as skipped, while the empty line and the line of blanks do not.
        const TradeListText list = ReadTradeListText(
            "My trade list\r\n\r\n1977-05-08 Barton Hall\r\nGrateful Dead\n"
            "May 8, 1977 - Barton Hall\r1977-05 Somewhere\n   \n");
        QCOMPARE(list.skipped, 2);
        QCOMPARE(list.lines.size(), 3);
        // The empty second line still counts in the numbering, and CR LF counts as one line end,
        // so the first dated line is number 3.
        QCOMPARE(list.lines[0].lineNumber, 3);
        QCOMPARE(list.lines[0].text, QStringLiteral("Barton Hall"));
        QCOMPARE(list.lines[1].date, (PartialDate{1977, 5, 8}));
        // A day of 0 stands for a missing one.
        QCOMPARE(list.lines[2].date, (PartialDate{1977, 5, 0}));
    }

    // The undated line is skipped while reading and gets no position. The third copy, at position
    // 2, finds no listing left for its date, and my listing 2 has another year.
    void tradeListPairing() {
        Side mine({"Year='1977' Month='5' Day='8' Venue='Barton Hall'",
                   "Type='Album' Year='1977' Month='5' Day='8' Venue='Barton Hall'",
                   "Year='1978' Venue='Nowhere'"});
        const TradeListText list = ReadTradeListText(
            "1977-05-08 Barton Hall - SBD\n1977-05-08 Barton Hall - AUD\n"
            "1977-05-08 Barton Hall - third copy\nundated line\n");
        // A line names no type: the concert and the album pair with the first two lines.
        QCOMPARE(Pairs(CompareWithTradeList(mine.items, list.lines)),
                 QStringLiteral("mine:2 other:2 both:0=0,1=1"));
    }

    // Reading the other side leaves its file as it was, also one of the earlier two-file
    // layout, one with empty values the cleaning would drop, and one in windows-1252.
    void otherSideUnchanged() {
        ProgramFolder folder;
        // \xfc is ü in windows-1252, so the venue reads correctly only if the declared encoding is
        // followed. The r after it is no hex digit and so ends the escape.
        const QByteArray catalog =
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Catalog>"
            "<Item ID=\"1\" Venue=\"Z\xfcrich\" Format=\"NewFormat\" Source=\"\"/></Catalog>";
        const QString path = folder.write("Other.xml", catalog);
        const QString userFile = folder.write("Other User.xml", "<User/>");
        OtherCollection other;
        QString error;
        QVERIFY2(other.readCatalog(path, &error), qPrintable(error));
        QCOMPARE(other.size(), 1);
        QCOMPARE(AttributeText(other.listings()[0], "Venue"), QStringLiteral("Zürich"));
        QCOMPARE(ReadFileBytes(path), catalog);
        QCOMPARE(ReadFileBytes(userFile), QByteArray("<User/>"));
        // Still just the two files written above: reading leaves no backup, merged or temporary
        // file in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    }

    // A CSV file's rows, their columns named by the header; its formats stay unregistered.
    void otherSideCsv() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        FormatRegistry formats(dialogs);
        // City and Media are not the catalog's own names; the checks below expect them as Venue
        // and Format. The second row has a short date and an empty format.
        const QByteArray csv = "Date,City,Media\r\n1977-05-08,Barton Hall,Reel\r\n5/9/77,X,\r\n";
        const QString path = folder.write("other.csv", csv);
        OtherCollection other;
        QString error;
        QVERIFY2(other.readCsv(path, nullptr, formats, &error), qPrintable(error));
        QCOMPARE(other.size(), 2);
        QCOMPARE(AttributeText(other.listings()[0], "Venue"), QStringLiteral("Barton Hall"));
        QCOMPARE(AttributeText(other.listings()[0], "Format"), QStringLiteral("Reel"));
        QCOMPARE(AttributeText(other.listings()[1], "Day"), QStringLiteral("9"));
        // -1 means that the format is not registered, although the listing carries its name.
        QCOMPARE(formats.FindFormat("Reel"), -1);
        QCOMPARE(ReadFileBytes(path), csv);
        // The length is given because the data starts with a zero byte and would otherwise be
        // taken as empty. Binary content must be refused without a question to the user.
        QVERIFY(!other.readCsv(folder.write("bin.csv", QByteArray("\x00\x01\x02\xff", 4)), nullptr,
                               formats, &error));
        QVERIFY(dialogs.asked().isEmpty());
    }

    // A large other catalog (read in parts side by side) compares as the same file read
    // whole: every listing of it, in its order.
    void largeOtherSideComparesAsReadWhole() {
        ProgramFolder folder;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>";
        // Year and venue together repeat every 7000 listings, so each recording occurs 11 or 12
        // times. Only strict document order pairs listing i with listing i, and a part joined in
        // the wrong place would show.
        for (int i = 0; i < 80000; ++i)
            xml += "\n\t<Item ID=\"" + QByteArray::number(i) + "\" Year=\"" +
                   QByteArray::number(1960 + i % 50) + "\" Venue=\"Hall " +
                   QByteArray::number(i % 7000) + "\"><Notes>A long note on the show, " +
                   "its sound, its sets, the people who taped it and where the copy came from."
                   "</Notes></Item>";
        const QString path = folder.write("Other.xml", xml + "\n</Catalog>\n");
        // The shift binds tighter than the comparison, so the limit is 9 * 1048576 = 9437184
        // bytes.
        QVERIFY(xml.size() > 9 << 20);  // more than two parts
        CatalogDocument mine;
        QVERIFY(mine.load(path));
        OtherCollection other;
        QString error;
        QVERIFY2(other.readCatalog(path, &error), qPrintable(error));
        QCOMPARE(other.size(), 80000);
        // The ID was written equal to the position, so this looks up a listing from the middle and
        // shows that nothing before it was lost or doubled.
        QCOMPARE(AttributeText(other.listings()[45678], "ID"), QStringLiteral("45678"));
        const CompareResult result = other.compareWith(mine.listings());
        QCOMPARE(result.both, CompareListings(mine.listings(), mine.listings()).both);
        QVERIFY(result.onlyMine.isEmpty() && result.onlyOther.isEmpty());
    }

    // Three ways to fail: no such file, well-formed XML with another root than Catalog, and text
    // holding a zero byte. The last needs its length of 3, as the string would otherwise end after
    // the a.
    void otherSideErrors() {
        ProgramFolder folder;
        OtherCollection other;
        QString error;
        QVERIFY(!other.readCatalog(folder.file("missing.xml"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!other.readCatalog(folder.write("root.xml", "<Shows/>"), &error));
        QVERIFY(!other.readTradeList(folder.write("binary.txt", QByteArray("a\0b", 3)),
                                     DateOrder::MonthFirst, &error));
    }

    // The two .txt files get different answers, so the content counts and not the ending alone.
    // The byte order mark before the Catalog tag must not hide it.
    void fileKinds() {
        ProgramFolder folder;
        QCOMPARE(GuessOtherFileKind(folder.write("a.txt", "\xEF\xBB\xBF<Catalog/>")),
                 OtherFileKind::Catalog);
        QCOMPARE(GuessOtherFileKind(folder.write("b.csv", "Date,Venue\r\n")), OtherFileKind::Csv);
        QCOMPARE(GuessOtherFileKind(folder.write("c.txt", "1977-05-08 X\r\n")),
                 OtherFileKind::TradeList);
    }

    void tradeListGroups() {
        Side side({"Year='1977' Month='5' Day='9' Venue='B' Format='FLAC'",
                   "Year='1977' Month='5' Day='8' Venue='A' Format='FLAC' Source='SBD'",
                   "Year='1976' Venue='C' Format='MP3'",
                   "Type='Album' Year='1970' Venue='D' Format='FLAC'",
                   "Type='Soundboard' Year='1980' Venue='E' Format='FLAC'",
                   "Year='1977' Venue='F' Format='FLAC' WrongDate='1'", "Year='1977' Venue='G'"});
        // The answer per format: 1 for lossless, 2 for lossy and 0 for unknown, which is also what
        // a listing without a format gets.
        auto flag = [](const QString& format) {
            return format == QLatin1String("FLAC") ? 1 : format == QLatin1String("MP3") ? 2 : 0;
        };
        TradeListOptions options;
        QVector<TradeListGroup> groups = TradeListGroups(side.items, options, flag);
        QStringList titles;
        for (const TradeListGroup& group : groups)
            titles << QStringLiteral("%1:%2").arg(group.title).arg(group.listings.size());
        // The default options keep lossless listings, which drops the MP3 one and the one without
        // a format. The FLAC listing marked WrongDate is left out too, so 1977 has two. Albums
        // form one group without a year, and a catalog type keeps its name as it is.
        QCOMPARE(titles, (QStringList{"Albums:1", "Concerts 1977:2", "Soundboard 1980:1"}));
        // The listing of May 8 comes second in the catalog but first in its group. Its line joins
        // date, venue, source and format.
        QCOMPARE(TradeListLineText(groups[1].listings[0]),
                 QStringLiteral("1977-05-08 - A - SBD - FLAC"));

        options.filter = ViewFilter::NeedLossless;
        options.allTypes = false;
        options.types = QStringList{"Concert"};
        groups = TradeListGroups(side.items, options, flag);
        titles.clear();
        for (const TradeListGroup& group : groups)
            titles << QStringLiteral("%1:%2").arg(group.title).arg(group.listings.size());
        QCOMPARE(titles, (QStringList{"Concerts 1976:1", "Concerts 1977:1"}));
        // With allTypes off an empty selection means no type at all, not every type.
        options.types.clear();
        QVERIFY(TradeListGroups(side.items, options, flag).isEmpty());

        // Within a group: by month and day (none first), then by venue without regard to
        // letter case, listings of equal ones in catalog order; type names that differ only
        // in case share a group.
        Side same({"Type='Radio' Year='1' Month='5' Day='8' Venue='b'",
                   "Type='Radio' Year='1' Month='5' Day='8' Venue='A' Source='1'",
                   "Type='radio' Year='1' Month='5' Day='8' Venue='a' Source='2'",
                   "Type='Radio' Year='1' Month='12' Day='1' Venue='a'",
                   "Type='Radio' Year='1' Venue='z'"});
        TradeListOptions all;
        all.filter = ViewFilter::All;
        // No format is known here, so this relies on the All filter to let every listing through.
        groups = TradeListGroups(same.items, all, [](const QString&) { return 0; });
        QCOMPARE(groups.size(), 1);
        QStringList listings;
        for (pugi::xml_node item : groups[0].listings)
            listings << AttributeText(item, "Month") + AttributeText(item, "Venue") +
                            AttributeText(item, "Source");
        // Month 12 follows month 5, so months are compared as numbers. A and a count as equal, and
        // the sources 1 and 2 show that those two kept their catalog order.
        QCOMPARE(listings, (QStringList{"z", "5A1", "5a2", "5b", "12a"}));
    }

    void tradeListFiles() {
        ProgramFolder folder;
        // The parser turns &lt; into a plain less-than sign, so the stored venue is Z<ürich. The
        // text file must show it so, and the HTML file must escape it again.
        Side side({"Year='1977' Month='5' Day='8' Venue='Z&lt;ürich' Format='FLAC'"});
        const QVector<TradeListGroup> groups =
            TradeListGroups(side.items, {}, [](const QString&) { return 1; });
        // The file name decides the layout: .txt gives plain text and .html a page. In the text
        // file the heading's line break becomes CR LF, and the catalog name "Mine" does not
        // appear.
        QVERIFY(SaveTradeList(folder.file("list.txt"), "Mine", "Anna\nFLAC only", groups));
        QCOMPARE(
            QString::fromUtf8(ReadFileBytes(folder.file("list.txt"))),
            QStringLiteral("Anna\r\nFLAC only\r\n\r\nConcerts 1977\r\n  1977-05-08 - Z<ürich - "
                           "FLAC\r\n\r\n"));
        QVERIFY(SaveTradeList(folder.file("list.html"), "Mine", "Anna", groups));
        const QString html = QString::fromUtf8(ReadFileBytes(folder.file("list.html")));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<li>1977-05-08 - Z&lt;ürich - FLAC</li>"));
        QVERIFY(html.contains("<p>Anna</p>"));
    }
};

// A main without a GUI is enough, as nothing in these tests opens a window.
QTEST_GUILESS_MAIN(CompareTest)
#include "test_compare.moc"
