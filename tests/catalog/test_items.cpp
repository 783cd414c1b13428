/*
 * Builds catalogs from inline XML, applies listing operations to them and compares the resulting
 * identifiers, nodes or bytes with fixed expectations. Most tests go through Load, which wraps a
 * body in a Catalog root, and then work on the CatalogDocument through free functions such as
 * GetNextID, RemoveListing and CleanXML. Slots with a partner ending in _data run once per row of
 * that partner. Documents are local to their test, so no state passes from one test to the next.
 * Saving tests write into temporary folders and compare the file with the document in memory.
 * Set-list and date formatting are tested on plain strings, without a document.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "support/AppError.h"

// The document side of new, copied and deleted listings, the cleaning before a save and
// the track-list layout.
class ItemOperationsTest : public QObject {
    Q_OBJECT

    static void Load(CatalogDocument& document, const QByteArray& body) {
        // QVERIFY records a failure and by default just returns, which is why this helper returns
        // void. The calling test then goes on with a document that did not load, so its later
        // failures can be mere consequences of this one.
        QVERIFY(document.loadBytes("<Catalog>" + body + "</Catalog>"));
    }

    // Walks the Item children of the root in document order, so comparing the result checks the
    // order of the listings as well as which ones are left. Elements of other names between them
    // are skipped.
    static QStringList Ids(const CatalogDocument& document) {
        QStringList ids;
        for (pugi::xml_node item = document.catalog().child("Item"); item;
             item = item.next_sibling("Item"))
            ids << AttributeText(item, "ID");
        return ids;
    }

  private slots:
    // The rule is the largest number plus one. Only when that number would not fit into 32 signed
    // bits does the lowest free number take its place.
    void nextIdIsOneMoreThanTheLargest_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<int>("expected");
        QTest::newRow("no listings") << QByteArray() << 1;
        QTest::newRow("1, 2, 7") << QByteArray("<Item ID='1'/><Item ID='2'/><Item ID='7'/>") << 8;
        QTest::newRow("largest first") << QByteArray("<Item ID='12'/><Item ID='3'/>") << 13;
        // Text without a leading number counts for nothing: abc is passed over and 3 gives 4.
        QTest::newRow("not a number") << QByteArray("<Item ID='abc'/><Item ID='3'/>") << 4;
        QTest::newRow("only not numbers") << QByteArray("<Item ID='x'/><Item/>") << 1;
        // Counting starts at zero, so -5 does not lead to -4 and the first identifier handed out
        // is 1.
        QTest::newRow("negative") << QByteArray("<Item ID='-5'/>") << 1;
        QTest::newRow("duplicated") << QByteArray("<Item ID='7'/><Item ID='7'/>") << 8;
        // Leading digits count even with other characters behind them: 9b is taken as 9, which
        // beats 2 and gives 10.
        QTest::newRow("number with a tail") << QByteArray("<Item ID='9b'/><Item ID='2'/>") << 10;
        QTest::newRow("leading zeros") << QByteArray("<Item ID='0009'/>") << 10;
        QTest::newRow("types and sources between")
            << QByteArray("<Type>5</Type><Item ID='2'/><WebSource>9</WebSource>") << 3;
        // 2147483647 is the largest qint32, so this is the last case in which adding one still
        // works.
        QTest::newRow("reaches the 32-bit limit")
            << QByteArray("<Item ID='2147483646'/>") << 2147483647;
        // Adding one would overflow, so the lowest gap is used: 1 and 3 are taken, 2 is free.
        // Merely ignoring the huge value would give 4 here, which is how this row tells the two
        // rules apart.
        QTest::newRow("at the 32-bit limit")
            << QByteArray("<Item ID='1'/><Item ID='2147483647'/><Item ID='3'/>") << 2;
        QTest::newRow("beyond 32 bits")
            << QByteArray("<Item ID='99999999999'/><Item ID='1'/>") << 2;
        QTest::newRow("beyond 64 bits")
            << QByteArray("<Item ID='1'/><Item ID='2'/><Item ID='123456789012345678901234'/>") << 3;
        // The gap search compares numbers, not text: 1 is taken, 02 occupies 2, and so 3 is the
        // first free one.
        QTest::newRow("beyond, gap blocked by a zero-padded identifier")
            << QByteArray("<Item ID='1'/><Item ID='02'/><Item ID='4294967296'/>") << 3;
    }
    void nextIdIsOneMoreThanTheLargest() {
        QFETCH(QByteArray, items);
        QFETCH(int, expected);
        CatalogDocument document;
        Load(document, items);
        const qint32 id = GetNextID(document);
        QCOMPARE(id, expected);
        // Whatever rule produced the number, it must not already be the identifier of a listing.
        // This compares text, so a padded 02 would not be noticed here; the expected value of its
        // row covers that.
        QVERIFY(!Ids(document).contains(QString::number(id)));
    }

    // A catalog large enough to be read in ranges on several cores: the largest counts
    // wherever it lies, an element of another name not at all.
    void nextIdOfALargeCatalog_data() {
        QTest::addColumn<int>("largestAt");
        QTest::newRow("first") << 0;
        QTest::newRow("in the middle") << 25000;
        QTest::newRow("last") << 49999;
    }
    void nextIdOfALargeCatalog() {
        QFETCH(int, largestAt);
        // Higher than any listing's number, so counting this element by mistake would give 900001.
        QByteArray items = "<Type ID='900000'/>";
        // The other listings repeat the numbers 0 to 999, so 700000 occurs exactly once, at the
        // position under test. If the range holding it were left out, the result would be 1000.
        for (int i = 0; i < 50000; ++i)
            items += "<Item ID='" + QByteArray::number(i == largestAt ? 700000 : i % 1000) + "'/>";
        CatalogDocument document;
        Load(document, items);
        QCOMPARE(GetNextID(document), 700001);
    }

    void nextIdAfterDeletingTheLargestReusesIt() {
        CatalogDocument document;
        Load(document, "<Item ID='1'/><Item ID='2'/><Item ID='7'/>");
        AppendNewListing(document, GetNextID(document), QStringLiteral("Concert"));
        QCOMPARE(Ids(document).last(), QStringLiteral("8"));
        QVERIFY(RemoveListing(document, QStringLiteral("8")));
        QCOMPARE(GetNextID(document), 8);
        // Removing 2 opens a gap below the largest, 7. The answer stays 8, because gaps are filled
        // only when the largest has no successor.
        QVERIFY(RemoveListing(document, QStringLiteral("2")));
        QCOMPARE(GetNextID(document), 8);
    }

    void nextIdWithoutCatalogFails() {
        CatalogDocument document;
        // Well-formed XML with another root loads successfully; the missing catalog shows only
        // when an operation needs it. GetNextID must then throw instead of answering 1 as it does
        // for an empty catalog.
        QVERIFY(document.loadBytes("<Other/>"));
        QVERIFY_THROWS_EXCEPTION(AppError, GetNextID(document));
    }

    void newListingCarriesOnlyIdAndType() {
        CatalogDocument document;
        Load(document, "<Item ID='1'/><Type>Radio</Type>");
        pugi::xml_node item = AppendNewListing(document, 2, QStringLiteral("Album"));
        // The new listing goes to the very end of the root, here behind the Type element, and not
        // next to the last Item.
        QCOMPARE(item, document.catalog().last_child());
        QCOMPARE(AttributeText(item, "ID"), QStringLiteral("2"));
        QCOMPARE(AttributeText(item, "Type"), QStringLiteral("Album"));
        // Counting the attributes proves that no further ones are created, not even with empty
        // values.
        QCOMPARE(std::distance(item.attributes_begin(), item.attributes_end()), 2);
        QVERIFY(!item.first_child());
    }

    void copyDropsFormatWrongDateDateAddedAndSeeder() {
        CatalogDocument document;
        Load(document,
             "<Item ID='3' Type='Concert' Year='1994' Month='05' Day='17' Venue='Hall' "
             "Show='Live' Length='90' Source='AUD' Grade='A' Seeder='Joe' Stored='Box 1' "
             "Format='FLAC' WrongDate='1' DateAdded='2009-01-02' Extra='kept'>"
             "<SetList>Intro\\nSong</SetList><Notes>n</Notes><Comment>c</Comment></Item>"
             "<Item ID='4'/>");
        pugi::xml_node original = document.catalog().first_child();
        pugi::xml_node copy = AppendCopyOfListing(document, original, 5);
        QCOMPARE(copy, document.catalog().last_child());
        QCOMPARE(AttributeText(copy, "ID"), QStringLiteral("5"));
        // The four attributes stay on the copy with empty values. The first half of the condition
        // matters, since a test for empty text alone might not tell an empty attribute from a
        // missing one.
        for (const char* emptied : {"Format", "WrongDate", "DateAdded", "Seeder"})
            QVERIFY2(copy.attribute(emptied) && AttributeText(copy, emptied).isEmpty(), emptied);
        for (const char* kept : {"Type", "Year", "Month", "Day", "Venue", "Show", "Length",
                                 "Source", "Grade", "Stored", "Extra"})
            QCOMPARE(AttributeText(copy, kept), AttributeText(original, kept));
        // The doubled backslash puts a backslash and the letter n into the XML, not a line break,
        // so this also checks that the copy leaves such text as it is.
        QCOMPARE(ElementText(copy.child("SetList")), QStringLiteral("Intro\\nSong"));
        QCOMPARE(ElementText(copy.child("Notes")), QStringLiteral("n"));
        QCOMPARE(ElementText(copy.child("Comment")), QStringLiteral("c"));
        QCOMPARE(AttributeText(original, "Format"), QStringLiteral("FLAC"));
        QCOMPARE(AttributeText(original, "Seeder"), QStringLiteral("Joe"));

        // Cleaning is what finally takes the emptied attributes away. The copy's node itself
        // survives, so the handle obtained before can still be used.
        CleanXML(document);
        for (const char* removed : {"Format", "WrongDate", "DateAdded", "Seeder"})
            QVERIFY2(!copy.attribute(removed), removed);
    }

    void removeFindsTheExactIdentifier() {
        CatalogDocument document;
        Load(document,
             "<Item ID='1'/><Item ID='10'/><Item ID=\"it's\"/><Item ID='a&quot;b&apos;c'/>");
        // Identifiers are compared as text: 01 does not find the listing 1, although both are the
        // same number.
        QVERIFY(!RemoveListing(document, QStringLiteral("01")));
        QVERIFY(RemoveListing(document, QStringLiteral("it's")));
        // The entities in the XML are resolved on loading, so the listing is found by the quote
        // characters themselves.
        QVERIFY(RemoveListing(document, QStringLiteral("a\"b'c")));
        QVERIFY(RemoveListing(document, QStringLiteral("1")));
        QCOMPARE(Ids(document), QStringList{QStringLiteral("10")});
    }

    // findItem answers from an index of the listings: it must follow every change of them.
    void findItemFollowsAddedRemovedAndCleanedListings() {
        CatalogDocument document;
        Load(document,
             "<Item ID='1' Venue='A'/><Item ID='2' Venue='B'/><Item ID='2' Venue='C'/>"
             "<Item ID=''/><Item ID='3' Venue='D'/>");
        QCOMPARE(AttributeText(document.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("A"));
        QVERIFY(document.findItem(QString()));

        const pugi::xml_node added = AppendNewListing(document, 4, QStringLiteral("Concert"));
        QCOMPARE(document.findItem(QStringLiteral("4")), added);

        // Of two listings with the same identifier the first, at venue B, is removed. The second
        // must then be found under 2, so the index may not simply drop the key.
        QVERIFY(RemoveListing(document, QStringLiteral("2")));
        QCOMPARE(AttributeText(document.findItem(QStringLiteral("2")), "Venue"),
                 QStringLiteral("C"));

        // The listing with the empty identifier loses it and then goes as an empty element.
        CleanXML(document);
        QVERIFY(!document.findItem(QString()));
        QCOMPARE(AttributeText(document.findItem(QStringLiteral("3")), "Venue"),
                 QStringLiteral("D"));
        // The listing numbered 4 was appended after 3, and the second listing numbered 2 remains.
        QCOMPARE(Ids(document), (QStringList{"1", "2", "3", "4"}));
    }

    // Attributes with empty values are removed before an element is judged: the SetList of listing
    // 2 has nothing but an empty Format and goes in the same run. An element is not judged again
    // after losing its children, so Wrapper outlives Inner by one run.
    void cleanRemovesEmptyAttributesAndElements() {
        CatalogDocument document;
        Load(document,
             "<Item ID='1' Format='' Venue='Hall' Seeder=''>"
             "<SetList/><Notes>n</Notes><Comment></Comment></Item>"
             "<Item ID='2'><SetList Format=''/></Item>"
             "<Type/><Type>Radio</Type><WebSource></WebSource>"
             "<Item Format=''/>"
             "<Wrapper><Inner/></Wrapper>");
        CleanXML(document);
        const QByteArray cleaned = document.toBytes();
        // Removing all white space makes the comparison independent of indentation and line
        // breaks. It also joins names and attributes, hence ItemID in the expected text.
        QCOMPARE(QString::fromUtf8(cleaned).remove(QRegularExpression(QStringLiteral("\\s"))),
                 QStringLiteral("<?xmlversion=\"1.0\"encoding=\"UTF-8\"?><Catalog>"
                                "<ItemID=\"1\"Venue=\"Hall\"><Notes>n</Notes></Item>"
                                "<ItemID=\"2\"/><Type>Radio</Type><Wrapper/></Catalog>"));
        // The wrapper emptied by this run goes with the next one.
        CleanXML(document);
        QVERIFY(!document.catalog().child("Wrapper"));
    }

    // The root's own empty attributes go too, whether cleaned alone or on the way to the file.
    void cleanRemovesEmptyAttributesOfTheRoot() {
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Shows.xml"));
        for (bool saving : {false, true}) {
            CatalogDocument document;
            QVERIFY(
                document.loadBytes("<Catalog Owner='' Name='Mine' Note=''><Item ID='1'/>"
                                   "</Catalog>"));
            if (saving)
                QVERIFY(CleanXMLAndSave(document, path));
            else
                CleanXML(document);
            // Section 1 is the second line, the one after the XML declaration, where the root's
            // start tag stands.
            QCOMPARE(QString::fromUtf8(document.toBytes()).section(QLatin1Char('\n'), 1, 1),
                     QStringLiteral("<Catalog Name=\"Mine\">"));
        }
        // Only the second pass of the loop writes the file, so this reads what CleanXMLAndSave
        // produced.
        QCOMPARE(ReadFileBytes(path).split('\n').value(1), QByteArray("<Catalog Name=\"Mine\">"));
    }

    // Save cleans and writes in one go, finding on the cleaning's walk how deeply the cleaned
    // document nests (deeper than 64 levels it is written without indentation): the file
    // must be the one that cleaning first and saving then writes.
    void cleanAndSaveWritesWhatCleanThenSaveWrites_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("indented");
        // The first listing holds `x` elements from level 2 down to `inner` at `level`.
        const auto nested = [](int level, const QByteArray& inner) {
            // The root is level 0 and the listing level 1. For level 65 the loop opens 63 x
            // elements, at levels 2 to 64, and their non-empty attribute keeps cleaning from
            // removing them.
            QByteArray xml = "<Catalog><Item ID='1'>";
            for (int i = 2; i < level; ++i)
                xml += "<x a='1'>";
            xml += inner;
            for (int i = 2; i < level; ++i)
                xml += "</x>";
            return xml + "</Item><Item ID='2'/></Catalog>";
        };
        QTest::newRow("empty values and elements")
            << QByteArray(
                   "<Catalog Note=''><Item ID='1' Format='' Venue='Hall'><SetList/>"
                   "<Notes>n</Notes></Item><Item Format=''/><Type/>"
                   "<Wrapper><Inner/></Wrapper></Catalog>")
            << true;
        // Depth counts only what cleaning leaves: e loses its empty attribute and is removed, so
        // the deepest level is 64 and the file is still indented.
        QTest::newRow("element at level 65 removed") << nested(65, "<e a=''/>") << true;
        QTest::newRow("element at level 65 stays") << nested(65, "<e a='1'/>") << false;
        // Text counts as a level of its own, just as an element does, so text at 65 turns
        // indentation off.
        QTest::newRow("text at level 65") << nested(65, "text") << false;
        QTest::newRow("text at level 64") << nested(64, "text") << true;
    }
    void cleanAndSaveWritesWhatCleanThenSaveWrites() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, indented);
        const QTemporaryDir folder;
        const QString together = folder.filePath(QStringLiteral("together.xml"));
        const QString apart = folder.filePath(QStringLiteral("apart.xml"));
        CatalogDocument first;
        QVERIFY(first.loadBytes(xml));
        QVERIFY(CleanXMLAndSave(first, together));
        CatalogDocument second;
        QVERIFY(second.loadBytes(xml));
        CleanXML(second);
        QVERIFY(second.save(apart));

        QFile a(together);
        QFile b(apart);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray saved = a.readAll();
        QCOMPARE(saved, b.readAll());
        QCOMPARE(saved, second.toBytes());
        // A line break and a tab before the first listing are the sign of indented output. The
        // double quotes match although the input had single ones, because the writer uses its own.
        QCOMPARE(saved.contains("\n\t<Item ID=\"1\""), indented);
    }

    // A large catalog is cleaned in runs of listings side by side: what each run finds is
    // removed, and the deepest nesting of any run decides how the file is written.
    void cleanFindsEmptinessInEveryRunOfALargeCatalog_data() {
        QTest::addColumn<int>("deepListing");  // the listing nested 65 levels deep; -1: none
        QTest::newRow("nothing deep") << -1;
        QTest::newRow("deep in the first listing") << 0;
        QTest::newRow("deep in the last listing") << 29999;
        // The deep listing must not be one that the i % 13 == 5 branch below skips, or nothing
        // would be nested. 0, 15001 and 29999 leave the remainders 0, 12 and 8.
        QTest::newRow("deep in the middle") << 15001;
    }
    void cleanFindsEmptinessInEveryRunOfALargeCatalog() {
        QFETCH(int, deepListing);
        constexpr int kListings = 30000;
        QByteArray xml = "<Catalog>";
        int emptyListings = 0;
        int wrapped = 0;
        for (int i = 0; i < kListings; ++i) {
            // Must come first: 187, for example, is also a multiple of 17 but gets no wrapper. For
            // that reason both totals are counted while building and not computed from the
            // divisors.
            if (i % 13 == 5) {
                xml += "<Item Format='' Seeder=''/>";  // nothing but empty values: it goes
                ++emptyListings;
                continue;
            }
            xml +=
                "<Item ID='" + QByteArray::number(i) + "'" + (i % 7 == 0 ? " Format=''" : "") + ">";
            if (i % 11 == 0)
                xml += "<SetList/>";
            if (i % 17 == 0) {
                xml += "<Wrapper><Inner a=''/></Wrapper>";  // emptied now, gone next time
                ++wrapped;
            }
            if (i == deepListing) {
                for (int level = 2; level < 65; ++level)
                    xml += "<x a='1'>";
                xml += "text";
                for (int level = 2; level < 65; ++level)
                    xml += "</x>";
            }
            xml += "</Item>";
        }
        xml += "</Catalog>";

        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("large.xml"));
        CatalogDocument document;
        QVERIFY(document.loadBytes(xml));
        QVERIFY(CleanXMLAndSave(document, path));

        CatalogDocument saved;
        QVERIFY(saved.load(path));
        int listings = 0;
        int wrappers = 0;
        for (pugi::xml_node item : saved.catalog().children("Item")) {
            ++listings;
            const int id = AttributeText(item, "ID").toInt();
            QVERIFY2(!item.attribute("Format") && !item.child("SetList"),
                     qPrintable(QString::number(id)));
            // Listings keep their own number as ID, so the rule used for building can be checked
            // again after reading.
            QCOMPARE(item.child("Wrapper") ? 1 : 0, id % 17 == 0 ? 1 : 0);
            // Counts only wrappers that have lost their Inner element, so one that cleaning missed
            // makes the total fall short.
            wrappers += item.child("Wrapper") && !item.child("Wrapper").first_child();
        }
        // 2308 of the 30000 listings (5, 18, 31 and so on) hold nothing but empty values, which
        // leaves 27692.
        QCOMPARE(listings, kListings - emptyListings);
        QCOMPARE(wrappers, wrapped);
        QCOMPARE(document.findItem(QStringLiteral("1")).attribute("ID").as_int(), 1);
        // Indentation is decided for the whole file: a single deep listing anywhere also takes it
        // from listing 1.
        QCOMPARE(ReadFileBytes(path).contains("\n\t<Item ID=\"1\""), deepListing < 0);
    }

    void cleanKeepsAnEmptyCatalog() {
        CatalogDocument document;
        Load(document, "<Item/><Type></Type>");
        CleanXML(document);
        QVERIFY(document.catalog());
        // The root is exempt from the removal of empty elements. Without it the saved text would
        // have no element at all and could not be read again.
        QVERIFY(!document.catalog().first_child());
        CatalogDocument reread;
        QVERIFY(reread.loadBytes(document.toBytes()));
        QVERIFY(reread.catalog());
    }

    // A comma separates tracks only outside brackets, and the blanks after it are dropped. Lines
    // are joined with a carriage return and a line feed.
    void setListOnOneLineBecomesOneTrackPerLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("commas and brackets") << "Intro, Song A (live, acoustic), Song B"
                                             << "Intro\r\nSong A (live, acoustic)\r\nSong B";
        QTest::newRow("square and curly brackets") << "A [x, y], B {p, q}, C"
                                                   << "A [x, y]\r\nB {p, q}\r\nC";
        QTest::newRow("nested brackets") << "A (x, [y, z]), B"
                                         << "A (x, [y, z])\r\nB";
        // A bracket that is never closed does not protect the commas behind it; otherwise one
        // typing error would keep the rest of the list on one line.
        QTest::newRow("an opening bracket left open") << "(a, b"
                                                      << "(a\r\nb";
        QTest::newRow("a closing bracket without opening") << "a, b), c"
                                                           << "a, b)\r\nc";
        QTest::newRow("blanks after the commas") << "A,   B,C"
                                                 << "A\r\nB\r\nC";
        // Text that already has line breaks is not split at commas; its lines only lose their
        // leading blanks.
        QTest::newRow("already on lines") << "A, B\r\n  C, D\r\n E"
                                          << "A, B\r\nC, D\r\nE";
        QTest::newRow("no commas") << "Just one"
                                   << "Just one";
        QTest::newRow("empty") << ""
                               << "";
    }
    void setListOnOneLineBecomesOneTrackPerLine() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ParseSetList(text), expected);
    }

    void dateAddedShowsAsYearMonthDay_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own form") << "2010-06-15"
                                  << "2010-06-15";
        QTest::newRow("short parts") << "2010-6-5"
                                     << "2010-06-05";
        // The month comes first in this form: 6/15/2010 is the 15th of June.
        QTest::newRow("month/day/year") << "6/15/2010"
                                        << "2010-06-15";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a date") << "last spring"
                                    << "last spring";
        // A date that does not exist is shown as entered and is not moved on to the 2nd of March.
        QTest::newRow("impossible date") << "2010-02-30"
                                         << "2010-02-30";
    }
    void dateAddedShowsAsYearMonthDay() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(DateAddedText(value), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ItemOperationsTest)
#include "test_items.moc"
