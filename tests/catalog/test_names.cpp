/*
 * Checks how a listing's attributes and child elements become the text shown for it: display names
 * and their parts, years, escaped text and the catalog's own name. Most tests are table-driven:
 * the slot ending in _data fills rows, and the slot of the same name runs once per row and fetches
 * the columns by name, so the column names in both must agree. Single listings are parsed from
 * short XML strings through the Listing helper. One larger test builds thousands of listings and
 * holds the summaries made in bulk against reading each listing by itself.
 */
#include <QTest>
#include <limits>
#include <pugixml.hpp>
#include <string>

#include "catalog/CatalogDocument.h"
#include "catalog/ListingSummary.h"
#include "catalog/modXMLSubs.h"

// Reading listings and the display names they are shown under.
class NamesTest : public QObject {
    Q_OBJECT

    // One listing, written as XML attributes.
    struct Listing {
        // Owns the memory that `item` points into, so the node may be used only while its Listing
        // is alive.
        pugi::xml_document doc;
        pugi::xml_node item;
        explicit Listing(const QByteArray& xml) {
            doc.load_string(xml.constData());
            item = doc.first_child();
        }
    };

  private slots:
    void displayNames_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("name");
        // Shared by the rows built with item(), so those differ only in type, date, show and
        // wrong-date mark. The attributes end up in the name as "(90, AUD, A)" for length, source
        // and grade, with the seeder in brackets of its own.
        const QByteArray details =
            "Venue=\"Hall\" Length=\"90\" Source=\"AUD\" Grade=\"A\" Seeder=\"Joe\"";
        auto item = [&](const char* attributes) {
            return "<Item " + details + " " + attributes + "/>";
        };
        QTest::newRow("concert, year and month")
            << item("Type=\"Concert\" Year=\"1994\" Month=\"5\"")
            << "1994-05-?? - Hall (90, AUD, A) (Joe)";
        QTest::newRow("concert, no year, show")
            << item("Type=\"Concert\" Show=\"Live\"") << "???? - Hall (Live) (90, AUD, A) (Joe)";
        // The wrong-date mark takes the place of the length, source and grade; the seeder stays.
        QTest::newRow("concert, wrong date")
            << item("Type=\"Concert\" Year=\"1994\" Month=\"5\" Day=\"17\" WrongDate=\"1\"")
            << "1994-05-17 - Hall (wrong date) (Joe)";
        // Albums leave out missing date parts instead of showing question marks.
        QTest::newRow("album, year only")
            << item("Type=\"Album\" Year=\"1994\"") << "1994 - Hall (90, AUD, A) (Joe)";
        // The date is empty but the separator stays, and trimming the title removes the blank in
        // front of it.
        QTest::newRow("album, no year") << item("Type=\"Album\"") << "- Hall (90, AUD, A) (Joe)";
        QTest::newRow("bootleg, year and month")
            << item("Type=\"Bootleg\" Year=\"1994\" Month=\"5\"")
            << "Hall - 1994-05 (90, AUD, A) (Joe)";
        QTest::newRow("video leaves out the source")
            << item("Type=\"Video\" Year=\"1994\"") << "Hall - 1994 (90, A) (Joe)";
        // Beyond the table: how numbers and types are read.
        QTest::newRow("no type is a concert")
            << item("Year=\"1994\"") << "1994-?\?-?? - Hall (90, AUD, A) (Joe)";
        // A type that isn't built in gets the concert layout, as a missing type does.
        QTest::newRow("catalog type is a concert")
            << item("Type=\"Soundboard\"") << "???? - Hall (90, AUD, A) (Joe)";
        // The year is padded to four digits and month 13 is shown unchecked, but a negative day
        // counts as unknown.
        QTest::newRow("year 7, month 13, negative day")
            << item("Type=\"Concert\" Year=\"7\" Month=\"13\" Day=\"-3\"")
            << "0007-13-?? - Hall (90, AUD, A) (Joe)";
        // Leading blanks are skipped and reading stops at the first character that doesn't belong
        // to the number, so "1994 live" is 1994 and "  9" is 09.
        QTest::newRow("trailing text after numbers")
            << item("Type=\"Concert\" Year=\"1994 live\" Month=\"5x\" Day=\"  9\"")
            << "1994-05-09 - Hall (90, AUD, A) (Joe)";
        // 4.6 becomes month 5; "abc" holds no number and so counts as no day.
        QTest::newRow("fraction rounds")
            << item("Type=\"Concert\" Year=\"1994\" Month=\"4.6\" Day=\"abc\"")
            << "1994-05-?? - Hall (90, AUD, A) (Joe)";
        // Present parts are simply joined, so with no month the day 7 stands right after the year.
        QTest::newRow("album with day but no month")
            << item("Type=\"Album\" Year=\"1994\" Day=\"7\"")
            << "1994-07 - Hall (90, AUD, A) (Joe)";
        QTest::newRow("wrong date is not a concert mark on albums")
            << item("Type=\"Album\" Year=\"1994\" WrongDate=\"yes\"")
            << "1994 - Hall (90, AUD, A) (Joe)";
        // With no date and no venue only the separator is left, trimmed on both sides.
        QTest::newRow("nothing at all") << QByteArray("<Item Type=\"Interview\"/>") << "-";
        QTest::newRow("type names are case-sensitive")
            << QByteArray("<Item Type=\"album\" Venue=\"Hall\"/>") << "???? - Hall";
        // Text from the catalog must not be taken for a placeholder when the name is put together.
        QTest::newRow("%d typed into a venue stays")
            << QByteArray("<Item Type=\"Bootleg\" Venue=\"50%d off\" Year=\"1999\"/>")
            << "50%d off - 1999";
    }
    void displayNames() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, name);
        Listing listing(xml);
        QCOMPARE(DisplayName(listing.item), name);
    }

    // The parts the list window and the webpage export read on their own.
    void partsOfTheName_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        // DateText is empty here while TitleText still starts with the separator, so the title
        // isn't just the date plus the venue. Details come without brackets.
        QTest::newRow("album without a year has no date")
            << QByteArray("<Item Type=\"Album\" Venue=\"Hall\" Grade=\"B\"/>") << ""
            << "- Hall"
            << "B";
        QTest::newRow("concert without a type")
            << QByteArray("<Item Year=\"1971\" Day=\"4\" Venue=\"Hall\" Source=\"SBD\"/>")
            << "1971-?\?-04"
            << "1971-?\?-04 - Hall"
            << "SBD";
        // Only the ends of a title are trimmed: an empty venue leaves its blanks inside.
        QTest::newRow("wrong date: no details, inner blanks stay")
            << QByteArray("<Item Year=\"1971\" Length=\"90\" WrongDate=\"1\"/>") << "1971-?\?-?\?"
            << "1971-?\?-?\? -  (wrong date)"
            << "";
        // The source is the only detail given and videos leave it out, so the details are empty.
        QTest::newRow("video without venue")
            << QByteArray("<Item Type=\"Video\" Year=\"2001\" Source=\"DVD\"/>") << "2001"
            << "- 2001"
            << "";
    }
    void partsOfTheName() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, date);
        QFETCH(QString, title);
        QFETCH(QString, details);
        Listing listing(xml);
        QCOMPARE(DateText(listing.item), date);
        QCOMPARE(TitleText(listing.item), title);
        QCOMPARE(DetailsText(listing.item), details);
    }

    // A fraction rounds halves to even; numbers beyond 64 bits saturate and keep no fraction.
    void yearsAreWholeNumbers_data() {
        QTest::addColumn<QByteArray>("year");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("half to even, down") << QByteArray("2.5") << qint64(2);
        QTest::newRow("half to even, up") << QByteArray("3.5") << qint64(4);
        QTest::newRow("negative fraction") << QByteArray("-7.6") << qint64(-8);
        // This is 2^53 + 1, which a double can't hold, so passing through one would change it. The
        // fraction is dropped: rounding the half to even would give 9007199254740994.
        QTest::newRow("beyond 2^53 with a fraction")
            << QByteArray("9007199254740993.5") << qint64(9007199254740993);
        QTest::newRow("beyond 64 bits with a fraction")
            << QByteArray("99999999999999999999999.5") << std::numeric_limits<qint64>::max();
        // The lower bound is the negated maximum, one above the smallest qint64, so both ends
        // saturate at the same magnitude.
        QTest::newRow("below 64 bits with a fraction")
            << QByteArray("-99999999999999999999999.5") << -std::numeric_limits<qint64>::max();
    }
    void yearsAreWholeNumbers() {
        QFETCH(QByteArray, year);
        QFETCH(qint64, expected);
        Listing listing("<Item Year=\"" + year + "\"/>");
        QCOMPARE(ListingYear(listing.item), expected);
        // Even a year at the limits of 64 bits must still produce a name.
        QVERIFY(!DisplayName(listing.item).isEmpty());
    }

    void escapeAndUnescape_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        // A typed CR LF pair is stored as a backslash and an n. The outer blank and the trailing
        // line breaks are dropped on storing, so what is read back is the trimmed text, not what
        // was typed.
        QTest::newRow("blank and blank lines around the text") << " line one\r\nline two\r\n\r\n"
                                                               << "line one\\nline two"
                                                               << "line one\r\nline two";
        // The backslash is doubled when stored; otherwise the \t in C:\tapes would come back as a
        // tab.
        QTest::newRow("typed backslash before t stays a backslash") << "C:\\tapes"
                                                                    << "C:\\\\tapes"
                                                                    << "C:\\tapes";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tb"
                             << "a\tb";
        // Only the CR LF pair counts as a line break to escape; either character alone passes
        // through both ways.
        QTest::newRow("lone line feed and carriage return stay") << "a\nb\rc"
                                                                 << "a\nb\rc"
                                                                 << "a\nb\rc";
        // Blanks go first, then line breaks: a blank after the line breaks stays.
        QTest::newRow("line breaks before a blank") << "\r\n\r\n x "
                                                    << " x"
                                                    << " x";
    }
    void escapeAndUnescape() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        QCOMPARE(EscapeText(typed), stored);
        QCOMPARE(UnescapeText(stored), readBack);
    }

    void unescapeCopiesUnknownEscapes() {
        // An unknown escape such as \x and a lone backslash at the end are copied as they are, so
        // nothing is lost.
        QCOMPARE(UnescapeText(QStringLiteral("a\\xb\\")), QStringLiteral("a\\xb\\"));
        // The doubled backslash is consumed as a pair, so the n after it is a plain letter and no
        // line break.
        QCOMPARE(UnescapeText(QStringLiteral("\\\\n")), QStringLiteral("\\n"));
    }

    void childTextIsUnescaped() {
        // The XML holds "Two", two backslashes and a t. The pair must become one backslash,
        // leaving the t a letter and not making a tab.
        Listing listing("<Item ID=\"1\" Seeder=\"Ann\"><SetList>One\\nTwo\\\\t</SetList></Item>");
        QCOMPARE(GetChildText(QStringLiteral("SetList"), listing.item),
                 QStringLiteral("One\r\nTwo\\t"));
        QCOMPARE(GetChildText(QStringLiteral("Notes"), listing.item), QString());
        QCOMPARE(AttributeText(listing.item, "Seeder"), QStringLiteral("Ann"));
        QCOMPARE(AttributeText(listing.item, "Venue"), QString());
    }

    // The tree reads many listings at once, on several threads; each summary must say what
    // reading that listing alone says, whichever thread made it.
    void summariesOfManyListingsMatchEachListingReadAlone() {
        pugi::xml_document doc;
        pugi::xml_node catalog = doc.append_child("Catalog");
        // Long venues make a range's block grow while it is written.
        const std::string venues[] = {"Hall", "Zürich Hallenstadion", "", "Café \\n Bar",
                                      std::string(300, 'v')};
        // Covers no type, three built-in types and "Radio Show", which isn't built in. Venues are
        // picked with the same i % 5, so a type always meets the same venue, for example Album
        // with the Zürich one.
        const char* const types[] = {"", "Album", "Video", "Radio Show", "Bootleg"};
        const int count = 9001;  // several ranges, the last one shorter
        for (int i = 0; i < count; ++i) {
            pugi::xml_node item = catalog.append_child("Item");
            // Leaves out the ID at 5, 102, 199 and so on, to cover listings whose key must be
            // empty.
            if (i % 97 != 5)
                item.append_attribute("ID") = i;
            item.append_attribute("Type") = types[i % 5];
            item.append_attribute("Year") = 1960 + i % 61;
            if (i % 3)
                item.append_attribute("Month") = i % 12 + 1;
            item.append_attribute("Venue") = venues[i % 5].c_str();
            item.append_attribute("Format") = i % 4 ? "FLAC" : "";
            // Multiples of 50 are also multiples of 5, so the marked listings are those with an
            // empty type. They are named as concerts, where the mark changes the name.
            item.append_attribute("WrongDate") = i % 50 == 0 ? "1" : "0";
            item.append_attribute("Seeder") = i % 7 ? "" : "Ünal";
        }
        QVector<pugi::xml_node> items;
        for (pugi::xml_node item : catalog.children("Item"))
            items << item;
        // The nodes are handles into `doc`, which therefore has to outlive both the vector and the
        // summaries.
        const ListingSummaries summaries(items);
        QCOMPARE(summaries.size(), count);
        for (int i = 0; i < count; ++i) {
            const ListingFields alone = ReadListing(items[i]);
            const ListingSummary& s = summaries[i];
            QCOMPARE(s.item, items[i]);
            // The key is "s" followed by the ID, but without an ID it is empty and not a bare "s".
            QCOMPARE(s.key.toString(),
                     alone.id.isEmpty() ? QString() : QStringLiteral("s") + alone.id.toString());
            QCOMPARE(s.name.toString(), DisplayNameOf(alone));
            QCOMPARE(s.type.toString(), alone.type.toString());
            QCOMPARE(s.format.toString(), alone.format.toString());
            QCOMPARE(s.wrongDate.toString(), alone.wrongDate.toString());
            QCOMPARE(s.year, ListingYearOf(alone));
            QCOMPARE(s.wrongDated, IsWrongDateText(alone.wrongDate));
            // A local int gives QCOMPARE two operands of the same type.
            const int builtIn = s.builtInType;
            // An empty type maps to 1, while "Radio Show" gives -1 because it isn't built in. So
            // the index tells the two apart although both are named like concerts.
            QCOMPARE(builtIn, alone.type.isEmpty()       ? 1
                              : alone.type == u"Album"   ? 0
                              : alone.type == u"Video"   ? 5
                              : alone.type == u"Bootleg" ? 2
                                                         : -1);
        }
    }

    void catalogName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("none open") << ""
                                   << "";
        QTest::newRow("folder and extension") << "/home/me/Shows.xml"
                                              << "Shows";
        // Backslashes separate folders on every platform, and only the part after the last dot is
        // removed, so My.Shows keeps its own dot.
        QTest::newRow("Windows folder, two dots") << "C:\\Data\\My.Shows.xml"
                                                  << "My.Shows";
        QTest::newRow("no extension") << "/data/Shows"
                                      << "Shows";
    }
    void catalogName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(CatalogName(path), name);
    }
};

QTEST_MAIN(NamesTest)
#include "test_names.moc"
