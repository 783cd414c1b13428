/*
 * Takes catalog listings out to CSV and CSV rows into a catalog, and compares the outcome with
 * exact bytes, with the stored attributes and texts, or with what Python's csv module reads. An
 * import goes through ReadCsvBytes, a choice of columns, PlanCsvImport, which leaves the catalog
 * as it is, and ApplyCsvImport, which adds the planned listings. The Import helper runs these
 * steps in order; tests that need them apart make the calls themselves. Catalogs are built within
 * the tests, and the XML they share is constant.
 */
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <atomic>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "csv/CsvExport.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "formats/FormatRegistry.h"

// The dates table has a DateOrder column, and Qt Test carries column values as metatypes. The
// macro has to stand outside the class and before that use.
Q_DECLARE_METATYPE(DateOrder)

// The CSV export and import of listings, without a window.
class CsvImportTest : public QObject {
    Q_OBJECT

    // Every type; commas, quotes, line breaks, tabs, backslashes, accents and empty fields.
    const QByteArray fixture_ = R"(<Catalog><Type>Soundboard</Type>
<Item ID="1" Type="Concert" Year="1977" Month="5" Day="8" Venue="Barton Hall, Cornell University" Show="The &quot;Cornell&quot; show" Length="180.5" Source="SBD" Grade="A+" Seeder="Joe" Format="FLAC" Stored="Disk 1" DateAdded="2009-01-02"><SetList>Intro\nSong A, Song B</SetList><Notes>Tab\there</Notes><Comment>back\\slash "q"</Comment></Item>
<Item ID="2" Type="Album" Year="1994" Venue="Théâtre Olympia" Format="CD"/>
<Item ID="3" Type="Bootleg" Year="1980" Month="11" Venue="Nippon Budokan" FileType="3" Seeder="Ana"/>
<Item ID="4" Type="Interview" Venue="Radio; Studio B" Notes="x"/>
<Item ID="5" Type="Outtakes" Show="Sessions" Source="Acetate" Grade="B"/>
<Item ID="6" Type="Video" Year="1985" WrongDate="1" Venue="Wembley" Format="DVD"><Comment>Line 1\nLine 2\n\nLine 4</Comment></Item>
<Item ID="7" Type="Soundboard" Year="2001" Month="12" Day="31" Venue="Zürich"/>
<Item ID="8"/>
</Catalog>)";

    // Owns the document that the nodes point into: a node from item() is only a handle and must
    // not outlive its Catalog.
    struct Catalog {
        CatalogDocument document;
        explicit Catalog(const QByteArray& xml = "<Catalog/>") { document.loadBytes(xml); }
        // An index past the end gives an empty node, whose attributes read as empty, so a missing
        // listing shows up as a failed comparison and not as a crash.
        pugi::xml_node item(int index) const { return document.listings().value(index); }
    };

    // An import of `csv` into `catalog` as the window would run it with the columns its
    // header names; the plan is returned, the listings are in the catalog.
    static CsvImportPlan Import(Catalog& catalog, const QByteArray& csv,
                                DateOrder order = DateOrder::MonthFirst,
                                QStringList* registered = nullptr) {
        // Declared before the registry that is built with it, and so destroyed after it.
        ScriptedQuestions dialogs;
        FormatRegistry formats(dialogs);
        // These three are the known formats; any other name in a CSV, even "flac" in small
        // letters, is reported as new.
        formats.AddFormat("FLAC", "Lossless", false);
        formats.AddFormat("CD", "Lossless", false);
        formats.AddFormat("DVD", "Lossy", false);
        std::optional<CsvFile> file = ReadCsvBytes(csv);
        // Unreadable input gives an empty plan and leaves the catalog alone, so a test sees it in
        // its counts.
        if (!file)
            return {};
        CsvImportOptions options;
        // The first row serves as the header here. An unknown name maps to an empty string, which
        // keeps the list in step with the cells of a row.
        options.columns = MapCsvColumns(file->table.row(0));
        options.dateOrder = order;
        // The fixed date stands for today, so that a DateAdded filled in by the import can be
        // compared with a constant.
        const CsvImportPlan plan =
            PlanCsvImport(file->table, options, catalog.document, formats, QDate(2010, 6, 15));
        // The callback is told of new formats; the registry above is not changed by it. The names
        // are kept only if the caller passed a list.
        ApplyCsvImport(plan, catalog.document, [&](const QString& format) {
            if (registered)
                registered->append(format);
        });
        return plan;
    }

    // The listing's fields as the export names them, values as the user reads them.
    static QStringList Fields(pugi::xml_node item) {
        // Texts are child elements with escapes in them and other fields are attributes.
        // Unescaping turns a stored \n into a real line break, the form in which the CSV holds it.
        QStringList values;
        for (const QString& field : CsvListingFields()) {
            const QByteArray name = field.toUtf8();
            values.append(IsListingTextField(field)
                              ? UnescapeText(ElementText(item.child(name.constData())))
                              : AttributeText(item, name.constData()));
        }
        return values;
    }

    static QString Attributes(pugi::xml_node item) {
        // Shows the listing as it is stored: attributes as name=value, then child elements as
        // name:text, both in document order. Nothing is unescaped, so a line break in a text shows
        // as \n, and a changed order fails the comparison as much as a changed value.
        QStringList pairs;
        for (const pugi::xml_attribute& a : item.attributes())
            pairs.append(QString::fromUtf8(a.name()) + "=" + QString::fromUtf8(a.value()));
        for (const pugi::xml_node& child : item.children())
            pairs.append(QString::fromUtf8(child.name()) + ":" + ElementText(child));
        return pairs.join(QLatin1Char(' '));
    }

  private slots:
    void exportColumnsAndRows() {
        Catalog catalog(fixture_);
        const QVector<pugi::xml_node> listings = catalog.document.listings();
        // The known fields come first, used or not. FileType, which only listing 3 has, is no such
        // field and is added behind them.
        QCOMPARE(CsvExportColumns(listings).join(','),
                 QString("ID,Type,Year,Month,Day,WrongDate,Venue,Show,Length,Source,Grade,"
                         "Seeder,Format,Stored,DateAdded,SetList,Notes,Comment,FileType"));
        const QByteArray bytes = CsvExportBytes(listings);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFID,Type,"));
        // An attribute named like a text of the listing is not a column of its own.
        QCOMPARE(CsvExportColumns(listings).count("Notes"), 1);
        // Splitting at LF also cuts inside quotes, so the first listing ends at "Intro\r" here;
        // the rest of its row is checked next.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.value(1),
                 QByteArray("1,Concert,1977,5,8,,\"Barton Hall, Cornell University\","
                            "\"The \"\"Cornell\"\" show\",180.5,SBD,A+,Joe,FLAC,Disk 1,2009-01-02,"
                            "\"Intro\r"));
        // The raw string holds the escapes as typed, and the export resolves them: \n becomes
        // CRLF, \t a tab and the double backslash a single one. The comma before the line end
        // belongs to the empty FileType.
        QVERIFY(
            bytes.contains("\"Intro\r\nSong A, Song B\",Tab\there,"
                           "\"back\\slash \"\"q\"\"\",\r\n"));
        QVERIFY(bytes.contains("\r\n3,Bootleg,1980,11,,,Nippon Budokan,,,,,Ana,,,,,,,3\r\n"));
        // A listing with nothing but an identifier still fills the row: nineteen columns, so
        // eighteen commas.
        QVERIFY(bytes.endsWith("\r\n8,,,,,,,,,,,,,,,,,,\r\n"));
    }

    void roundTrip() {
        Catalog source(fixture_);
        ProgramFolder folder;
        const QString path = folder.file("out.csv");
        QString error;
        QVERIFY2(ExportCsv(path, source.document.listings(), &error), qPrintable(error));

        Catalog target;
        // The target is empty, so the new identifiers run from 1 to 8 and match the fixture's. The
        // file has a DateAdded column, so listing 2, with a format but no date, is not given
        // today's.
        const CsvImportPlan plan = Import(target, ReadFileBytes(path));
        QCOMPARE(int(plan.listingCount()), 8);
        QCOMPARE(plan.duplicates, 0);
        QCOMPARE(plan.problems.size(), 0);
        QCOMPARE(target.document.listings().size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(Fields(target.item(i)), Fields(source.item(i)));
            // Stored the same way too (other attributes are no fields and stay out).
            pugi::xml_node original = source.item(i);
            // The handle points into the source, so this changes the source document itself and
            // has to come after the Fields comparison. Listings without these attributes are left
            // as they are.
            original.remove_attribute("FileType");
            original.remove_attribute("Notes");
            QCOMPARE(Attributes(target.item(i)), Attributes(original));
        }
    }

    void pythonReadsTheExport() {
        const QString python = QStandardPaths::findExecutable("python3");
        // A machine without Python fails this test; it is not skipped.
        QVERIFY2(!python.isEmpty(), "python3 is needed by the tests");
        Catalog catalog(fixture_);
        ProgramFolder folder;
        const QString path = folder.file("out.csv");
        QVERIFY(ExportCsv(path, catalog.document.listings()));
        QProcess process;
        // An independent reader judges the file. strict=True makes it raise an error on bad
        // quoting, newline='' keeps line breaks inside fields as written, and utf-8-sig takes off
        // the mark, which would otherwise stick to "ID".
        process.start(python, {"-c",
                               "import csv, json, sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                               "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n",
                               path});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        // The header row and eight listings; line breaks inside quotes add no rows.
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows[0].toVariant().toStringList(), CsvExportColumns(catalog.document.listings()));
        for (int i = 0; i < 8; ++i) {
            QStringList expected = Fields(catalog.item(i));
            // FileType is no listing field, so its value is added by hand where the export puts
            // its column, at the end.
            expected.append(AttributeText(catalog.item(i), "FileType"));
            QCOMPARE(rows[i + 1].toVariant().toStringList(), expected);
        }
    }

    void dates_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<DateOrder>("order");
        QTest::addColumn<QString>("parts");  // Year/Month/Day as stored
        const DateOrder m = DateOrder::MonthFirst, d = DateOrder::DayFirst;
        QTest::newRow("iso") << "1977-05-08" << m << "1977/5/8";
        QTest::newRow("slashes") << "1977/05/08" << m << "1977/5/8";
        QTest::newRow("dots") << "1977.05.08" << m << "1977/5/8";
        QTest::newRow("digits") << "19770508" << m << "1977/5/8";
        // The same text is read both ways: with the month first 05/08/77 is 8 May, with the day
        // first it is 5 August.
        QTest::newRow("month first") << "05/08/77" << m << "1977/5/8";
        QTest::newRow("month first, long year") << "5/8/1977" << m << "1977/5/8";
        QTest::newRow("day first") << "05/08/77" << d << "1977/8/5";
        // Two-digit years fall in two centuries: 07 becomes 2007, while 77 above becomes 1977.
        QTest::newRow("short year below 50") << "5/8/07" << m << "2007/5/8";
        // Parts that are not given stay empty and are not filled with 1 or 0, and that alone is no
        // problem to report.
        QTest::newRow("year and month") << "1977-05" << m << "1977/5/";
        QTest::newRow("year") << "1977" << m << "1977//";
        QTest::newRow("unknown day") << "1977-05-??" << m << "1977/5/";
        QTest::newRow("written") << "May 8, 1977" << m << "1977/5/8";
        QTest::newRow("unreadable") << "soon" << m << "//";
    }
    void dates() {
        QFETCH(QString, date);
        QFETCH(DateOrder, order);
        QFETCH(QString, parts);
        Catalog catalog;
        // The date is put in quotes because "May 8, 1977" holds a comma and would spill into
        // Venue.
        const CsvImportPlan plan =
            Import(catalog, "Date,Venue\r\n\"" + date.toUtf8() + "\",Hall\r\n", order);
        const pugi::xml_node item = catalog.item(0);
        QCOMPARE(AttributeText(item, "Year") + "/" + AttributeText(item, "Month") + "/" +
                     AttributeText(item, "Day"),
                 parts);
        QCOMPARE(AttributeText(item, "Venue"), QString("Hall"));
        // An unreadable date costs only the date: the listing is still added with its venue, and
        // the problem names row 2, as the header is row 1.
        if (parts == "//") {
            QCOMPARE(plan.problems.size(), 1);
            QCOMPARE(plan.problems[0].row, 2);
            QCOMPARE(plan.problems[0].reason, QString("the date \"soon\" cannot be read"));
        } else {
            QCOMPARE(plan.problems.size(), 0);
        }
    }

    void headerNames_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("fields");
        QTest::newRow("field names, case ignored") << "venue,YEAR,setlist,DateAdded,wrongdate"
                                                   << "Venue,Year,SetList,DateAdded,WrongDate";
        // Several columns may map to one field. For Venue, `values` shows how their cells are put
        // together.
        QTest::newRow("synonyms") << "Date,City,Location,Media,Medium,Taper,Trader,Tracks,Comments"
                                  << "Date,Venue,Venue,Format,Format,Seeder,Seeder,SetList,Comment";
        // The ID column is left out because imported listings get identifiers of their own. Blanks
        // around a name do not count.
        QTest::newRow("ID and unknown names stay unmapped") << "ID,Rating, Show "
                                                            << ",,Show";
        // With a Year column present, Date is left unmapped, so the two cannot contradict each
        // other.
        QTest::newRow("a Date beside Year is no recording date") << "Year,Month,Date"
                                                                 << "Year,Month,";
    }
    void headerNames() {
        QFETCH(QString, header);
        QFETCH(QString, fields);
        QCOMPARE(MapCsvColumns(header.split(',')).join(','), fields);
    }

    void values() {
        // New identifiers follow the highest in use, so they start at 18; the gap after 3 is not
        // filled.
        Catalog catalog("<Catalog><Item ID='3'/><Item ID='17'/></Catalog>");
        // Three rows against ten columns: the first has nine cells, which is allowed, the second
        // ten, and the third eleven.
        const QByteArray csv =
            "ID,Type,Venue,City,Grade,WrongDate,Format,Setlist,Length,Extra\n"
            "99,album,Barton Hall,Ithaca NY,a-,yes,FLAC,\"One\nTwo\",90\n"
            "5,, Hall ,,b,0,,\"\",,\n"
            "6,Soundboard,,Ithaca,,,,,,,surplus\n";
        const CsvImportPlan plan = Import(catalog, csv);
        QCOMPARE(catalog.document.listings().size(), 5);
        // Venue and City join as "Barton Hall, Ithaca NY", "album" and "a-" get their usual
        // capitals, and "yes" is stored as 1. The attributes come in a set order and not in that
        // of the columns: Length stands before Grade although its column comes later.
        QCOMPARE(Attributes(catalog.item(2)),
                 QString("ID=18 Type=Album WrongDate=1 Venue=Barton Hall, Ithaca NY Length=90 "
                         "Grade=A- Format=FLAC DateAdded=2010-06-15 SetList:One\\nTwo"));
        // Blanks around "Hall" are dropped, and an empty cell or a WrongDate of 0 stores nothing.
        // Without a format there is no DateAdded either.
        QCOMPARE(Attributes(catalog.item(3)), QString("ID=19 Venue=Hall Grade=B"));
        QCOMPARE(Attributes(catalog.item(4)), QString("ID=20 Type=Soundboard Venue=Ithaca"));
        // Only the row whose cells go beyond the header's columns has a problem.
        QCOMPARE(plan.problems.size(), 1);
        QCOMPARE(plan.problems[0].row, 4);
        QCOMPARE(plan.problems[0].reason, QString("more cells than the header row has columns"));
    }

    // Values are stored as written, whatever the catalog's XML must escape, after what the
    // catalog holds already (its own types included), and read back the same once saved.
    void charactersOfXml() {
        // The Type element stands after the listing, so the last check can tell that new listings
        // go behind everything and not just behind the last Item.
        Catalog catalog("<Catalog><Item ID='4'/><Type>Soundboard</Type></Catalog>");
        const QByteArray csv =
            "Type,Venue,Show,Notes,Comment\n"
            "Soundboard,\"Tom & Jerry's <Hall>\",\"The \"\"Best\"\" > rest\","
            "\"a < b && c\",x&amp;y]]>\n"
            ",Bell\x07Hall,,\"tab\there\",\"two\r\nlines\"\n";
        Import(catalog, csv);
        // "&amp;" in a cell is five plain characters and must not turn into "&". Tab and CRLF in
        // the texts are stored as the escapes \t and \n, while the control character in Venue
        // stays as it is.
        const QString expected[] = {
            "ID=5 Type=Soundboard Venue=Tom & Jerry's <Hall> Show=The \"Best\" > rest "
            "Notes:a < b && c Comment:x&amp;y]]>",
            "ID=6 Venue=Bell\x07Hall Notes:tab\\there Comment:two\\nlines"};
        QCOMPARE(catalog.document.listings().size(), 3);
        // Written out and parsed again, to show that whatever escaping the XML needs is undone on
        // loading. Index 0 is the old listing, hence i + 1 below.
        Catalog reloaded(catalog.document.toBytes());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Attributes(catalog.item(i + 1)), expected[i]);
            QCOMPARE(Attributes(reloaded.item(i + 1)), expected[i]);
        }
        QCOMPARE(catalog.document.catalog().last_child().attribute("ID").as_int(), 6);
    }

    // A large import is appended in pieces of some megabytes: a listing larger than a piece
    // is one of its own, and the listings around it keep their order, fields and identifiers.
    void listingLargerThanAPiece() {
        Catalog catalog("<Catalog><Item ID='7'/></Catalog>");
        const QByteArray notes(17 << 20, 'n');
        QByteArray csv = "Venue,Notes\n";
        // The 17 MiB text sits in row 5, with four small listings before it and four after, so
        // that a mix-up on either side would show.
        for (int row = 1; row <= 9; ++row)
            csv += "Hall " + QByteArray::number(row) + "," + (row == 5 ? notes : "x") + "\n";
        Import(catalog, csv);
        QCOMPARE(catalog.document.listings().size(), 10);
        for (int row = 1; row <= 9; ++row) {
            const pugi::xml_node item = catalog.item(row);
            // Identifiers go on from 7 without a gap across the pieces: row 1 gets 8 and row 9
            // gets 16.
            QCOMPARE(AttributeText(item, "ID"), QString::number(7 + row));
            QCOMPARE(AttributeText(item, "Venue"), "Hall " + QString::number(row));
            QCOMPARE(QByteArray(item.child("Notes").text().get()), row == 5 ? notes : "x");
        }
        // Compares node handles, so the lookup by identifier must reach the very node that was
        // appended last and not just an equal one.
        QCOMPARE(catalog.document.findItem(QStringLiteral("16")), catalog.item(9));
    }

    // Once the identifiers reach the largest 32-bit number, each new listing takes the
    // smallest number not in use ("02" uses 2), its own predecessors' included.
    void identifiersPastTheLargest() {
        Catalog catalog("<Catalog><Item ID='2147483646'/><Item ID='02'/></Catalog>");
        // A takes 2147483647, the last number above the highest. B starts again from below with 1,
        // C passes over 2 and takes 3, and D takes 4.
        Import(catalog, "Venue\nA\nB\nC\nD\n");
        QStringList ids;
        for (const pugi::xml_node& item : catalog.document.listings())
            ids << AttributeText(item, "ID");
        QCOMPARE(ids, (QStringList{"2147483646", "02", "2147483647", "1", "3", "4"}));
    }

    void dateAdded() {
        Catalog catalog;
        // No DateAdded column: a listing with a format gets the day of the import, one without a
        // format gets none.
        Import(catalog, "Venue,Format\nA,FLAC\nB,\n");
        QCOMPARE(AttributeText(catalog.item(0), "DateAdded"), QString("2010-06-15"));
        QCOMPARE(AttributeText(catalog.item(1), "DateAdded"), QString());
        Catalog withColumn;
        // Once the column is there its cells decide: B stays without a date despite its format,
        // and C keeps its date without one. 5/8/2020 follows the chosen date order and is stored
        // in ISO form.
        Import(withColumn, "Venue,Format,DateAdded\nA,FLAC,5/8/2020\nB,FLAC,\nC,,2001-02-03\n");
        QCOMPARE(AttributeText(withColumn.item(0), "DateAdded"), QString("2020-05-08"));
        QCOMPARE(AttributeText(withColumn.item(1), "DateAdded"), QString());
        QCOMPARE(AttributeText(withColumn.item(2), "DateAdded"), QString("2001-02-03"));
    }

    void duplicates() {
        Catalog catalog(
            "<Catalog><Item ID='1' Type='Concert' Year='1977' Month='5' Day='8' "
            "Venue='Barton Hall' Source='SBD' Format='FLAC'/>"
            "<Item ID='2' Type='Album' Year='1977' Venue='Barton Hall' Format='CD'/></Catalog>");
        const QByteArray csv =
            "Type,Date,Venue,Source,Format\n"
            "Concert,5/8/77,\"barton  hall.\",sbd,FLAC\n"  // the same: skipped
            ",1977-05-08,Barton Hall,SBD,FLAC\n"           // no type is a concert: skipped
            "Concert,1977-05-08,Barton Hall,AUD,FLAC\n"    // another source
            "Concert,1977-05-08,Barton Hall,SBD,MP3\n"     // another format
            "Concert,1977-05,Barton Hall,SBD,FLAC\n"       // a day missing on one side only
            "Bootleg,1977-05-08,Barton Hall,SBD,FLAC\n"    // another type group
            "Album,1977,Barton Hall,,CD\n";                // the same album: skipped
        QStringList registered;
        // "barton  hall." and "sbd" match the first listing, so case, doubled spaces and the final
        // full stop do not tell venues apart. A month without a day is not taken as equal to the
        // full date.
        const CsvImportPlan plan = Import(catalog, csv, DateOrder::MonthFirst, &registered);
        QCOMPARE(plan.duplicates, 3);
        // Seven rows less three skipped leave four, which with the two already there make six
        // listings.
        QCOMPARE(int(plan.listingCount()), 4);
        QCOMPARE(catalog.document.listings().size(), 6);
        // Only formats the registry lacks are new: FLAC and CD are known, so MP3 alone is passed
        // on.
        QCOMPARE(plan.newFormats, QStringList{"MP3"});
        QCOMPARE(registered, QStringList{"MP3"});
    }

    void newFormatsInOrderOnce() {
        Catalog catalog;
        QStringList registered;
        const CsvImportPlan plan = Import(catalog, "Format\nFLAC\nDAT\nReel\nDAT\nflac\n",
                                          DateOrder::MonthFirst, &registered);
        // FLAC is known and left out, the second DAT adds nothing, and "flac" counts as new
        // because names are compared with their case.
        QCOMPARE(plan.newFormats, (QStringList{"DAT", "Reel", "flac"}));
        QCOMPARE(registered, plan.newFormats);
    }

    void withoutHeaderRow() {
        Catalog catalog;
        ScriptedQuestions dialogs;
        FormatRegistry formats(dialogs);
        const std::optional<CsvFile> file = ReadCsvBytes("Hall;8 May 1977\nVenue;Date\n");
        QVERIFY(file);
        QCOMPARE(file->delimiter, ';');
        CsvImportOptions options;
        // Without a header the first row is a listing too, and the columns have to be named by
        // hand, as there is nothing to map.
        options.headerRow = false;
        options.columns = QStringList{"Venue", "Date"};
        const CsvImportPlan plan =
            PlanCsvImport(file->table, options, catalog.document, formats, QDate(2010, 6, 15));
        QCOMPARE(int(plan.listingCount()), 2);
        QCOMPARE(plan.problems.size(), 1);
        // The word "Date" cannot be read as a date. With no header to count, the second listing is
        // row 2 of the file.
        QCOMPARE(plan.problems[0].row, 2);
        // Nothing is in the catalog before the plan is applied.
        QCOMPARE(catalog.document.listings().size(), 0);
        // The plan is complete by now: applying it needs only the document and a callback for new
        // formats, and neither the table nor the registry.
        ApplyCsvImport(plan, catalog.document, [](const QString&) {});
        QCOMPARE(Attributes(catalog.item(0)), QString("ID=1 Year=1977 Month=5 Day=8 Venue=Hall"));
        QCOMPARE(Attributes(catalog.item(1)), QString("ID=2 Venue=Venue"));
    }

    // Work off the window's thread hears how far it has come and stops when cancelled.
    void watchedPlan() {
        QByteArray csv = "Venue\n";
        const int rows = 5000;  // more than one range of rows planned side by side
        for (int i = 0; i < rows; ++i)
            csv += "Hall " + QByteArray::number(i) + "\n";
        std::optional<CsvFile> file = ReadCsvBytes(csv);
        QVERIFY(file);
        Catalog catalog;
        ScriptedQuestions dialogs;
        FormatRegistry formats(dialogs);
        CsvImportOptions options;
        options.columns = QStringList{"Venue"};
        const QDate today(2010, 6, 15);

        // Atomic because ranges of rows are planned side by side, so the callback may run on
        // several threads while this one waits.
        std::atomic_int planned{0};
        std::atomic_bool cancel{false};
        CsvPlanWatch watch;
        watch.cancel = &cancel;
        // Each call brings the rows of its own range and not a running total, so the counts are
        // added up.
        watch.rowsPlanned = [&](int count) { planned += count; };
        const CsvImportPlan whole =
            PlanCsvImport(file->table, options, catalog.document, formats, today, watch);
        QCOMPARE(int(whole.listingCount()), rows);
        QCOMPARE(planned.load(), rows);

        // Cancelled part way, the planning stops short of the end.
        planned = 0;
        // Cancels once 1000 of the 5000 rows are reported. The same catalog can be planned again
        // because the first plan was never applied.
        watch.rowsPlanned = [&](int count) {
            if ((planned += count) >= 1000)
                cancel = true;
        };
        const CsvImportPlan stopped =
            PlanCsvImport(file->table, options, catalog.document, formats, today, watch);
        // Only "fewer" can be checked: how many rows are done depends on the ranges already under
        // way when the flag is set.
        QVERIFY(stopped.listingCount() < rows);
        QVERIFY(planned.load() < rows);
    }

    // A large export is made in rounds, a range of rows on each core side by side: the rows
    // still come in the listings' order and the other attributes in the order first met,
    // wherever they are met. The watch hears of every listing, and a cancel stops the writing.
    void largeExport() {
        const int count = 70000;  // more than two rounds
        QByteArray xml = "<Catalog>";
        QByteArray expected =
            "\xEF\xBB\xBFID,Type,Year,Month,Day,WrongDate,Venue,Show,Length,"
            "Source,Grade,Seeder,Format,Stored,DateAdded,SetList,Notes,"
            "Comment,Zeta,Alpha\r\n";
        for (int i = 1; i <= count; ++i) {
            // Zeta is met first at listing 60 and Alpha only at 65000, so the order by first sight
            // differs from the alphabet. The header is written first and must already name Alpha,
            // found near the end.
            const QByteArray zeta = i == 60 || i == 30000 ? "z" : "";
            const QByteArray alpha = i == 65000 ? "a" : "";
            xml += "<Item ID=\"" + QByteArray::number(i) + "\"";
            if (!zeta.isEmpty())
                xml += " Zeta=\"" + zeta + "\"";
            if (!alpha.isEmpty())
                xml += " Alpha=\"" + alpha + "\"";
            xml += "/>";
            // Eighteen fixed columns need 17 commas after the identifier, then come the two extra
            // ones. Listing 60 thus ends in ",z,".
            expected +=
                QByteArray::number(i) + QByteArray(17, ',') + "," + zeta + "," + alpha + "\r\n";
        }
        Catalog catalog(xml + "</Catalog>");
        const QVector<pugi::xml_node> listings = catalog.document.listings();
        QCOMPARE(CsvExportBytes(listings), expected);

        std::atomic_bool stop{false};
        int written = 0;
        ExportWatch watch;
        watch.cancel = &stop;
        // A plain int, unlike the atomic counter in watchedPlan: this relies on the callback not
        // running on two threads at once. The counts are again shares to be added.
        watch.listingsWritten = [&](int listingsWritten) { written += listingsWritten; };
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        QVERIFY(WriteCsvExport(whole, listings, watch));
        QCOMPARE(whole.data(), expected);
        QCOMPARE(written, count);

        written = 0;
        // Stops at the first report. As that covers only part of the 70000 listings, the total
        // must end above 0 and below the full count.
        watch.listingsWritten = [&](int listingsWritten) {
            written += listingsWritten;
            stop = true;
        };
        QBuffer stopped;
        stopped.open(QIODevice::WriteOnly);
        // A cancelled export returns false and leaves in the device what was already written, so
        // the caller has to discard it.
        QVERIFY(!WriteCsvExport(stopped, listings, watch));
        QVERIFY(written > 0 && written < count);
        QVERIFY(stopped.data().size() < expected.size());
        // Cancelled before it began, nothing is written.
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        // The flag is still set from the run before. It is looked at before anything goes out, so
        // not even the mark or the header is written.
        QVERIFY(!WriteCsvExport(none, listings, watch));
        QCOMPARE(none.data(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(CsvImportTest)
#include "test_csv_import.moc"
