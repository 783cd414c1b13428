/*
 * Checks the HTML export of catalog listings in three stages: tree nodes become listings through
 * WebPageListings, listings become lines of HTML through WebPageLines, and SaveWebPage stores the
 * page as UTF-8 with CR LF line ends. Most tests look at the lines by their index, so they rest on
 * a fixed layout of header, listing and closing lines; others compare whole files byte for byte.
 * The fixture catalog is loaded once before the tests, and the listings made from it point into
 * that document. Tests that need unusual values build a catalog of their own.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "export/WebPage.h"
#include "support/AppError.h"
#include "support/modGlobal.h"

// The webpage writer over tests/fixtures/webpage/Shows.xml. Its tree order: listing 1 (FLAC),
// 5 (no format), 2 (MP3, lossy), 6 (wrong date), 3 (CD), 4 (FLAC).
class WebPageTest : public QObject {
    Q_OBJECT

    static int Flag(const QString& format) {
        // The result 2 makes a listing lossy, as listingsFollowTheTree expects for MP3; 1 stands
        // for an ordinary format and 0 for none.
        return format == QLatin1String("MP3") ? 2 : format.isEmpty() ? 0 : 1;
    }
    QVector<WebPageListing> Listings() const {
        // A node's key is "s" and the listing's ID, and its second text is "Format" followed by
        // the format's name. The nodes s5 and s6 carry no such name and must not reach the page.
        const QVector<WebPageNode> nodes{{u"s1", u"FormatFLAC"}, {u"s5", u"Unchecked"},
                                         {u"s2", u"FormatMP3"},  {u"s6", u"WrongDate"},
                                         {u"s3", u"FormatCD"},   {u"s4", u"FormatFLAC"}};
        // The listings hold nodes of document_, so they can be used only while it stays loaded.
        return WebPageListings(nodes, document_, Flag);
    }
    static QStringList FixtureLines(const QString& name) {
        const QByteArray bytes =
            ReadFileBytes(QStringLiteral(TAPESHELF_FIXTURES_DIR "/webpage/") + name);
        // Splitting at CR LF leaves an empty entry behind the final line end; without dropping it,
        // every count and comparison would be one line too long.
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();  // after the last line end
        return lines;
    }
    // Sets the four switches in the order format column, set list, comments, notes; whatever else
    // the options hold keeps its default.
    static WebPageOptions Only(bool format, bool setList, bool comments, bool notes) {
        WebPageOptions options;
        options.formatColumn = format;
        options.setList = setList;
        options.comments = comments;
        options.notes = notes;
        return options;
    }
    // Holds "&", "<" and ">" so that each page made with it also exercises the escaping of the
    // title.
    static const QString kTitle;

  private slots:
    void initTestCase() {
        // Qt Test runs this before the first test and runs none of them if it fails, so Listings()
        // can count on a loaded catalog.
        QVERIFY(document_.load(QStringLiteral(TAPESHELF_FIXTURES_DIR "/webpage/Shows.xml")));
    }

    void namesFromTheCatalog_data() {
        QTest::addColumn<QString>("catalogName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("suggestion");
        // The title is the catalog name without the blanks around it; the file name is also in
        // lower case and loses its inner blanks. Only the file name has a fallback for an empty
        // catalog name.
        QTest::newRow("My Shows") << "My Shows"
                                  << "My Shows"
                                  << "myshows.html";
        QTest::newRow("blanks around") << " Live Tapes "
                                       << "Live Tapes"
                                       << "livetapes.html";
        QTest::newRow("no catalog") << ""
                                    << ""
                                    << "collection.html";
    }
    void namesFromTheCatalog() {
        QFETCH(QString, catalogName);
        QFETCH(QString, title);
        QFETCH(QString, suggestion);
        QCOMPARE(WebPageTitle(catalogName), title);
        QCOMPARE(SuggestedWebPageName(catalogName), suggestion);
    }

    void listingsFollowTheTree() {
        const QVector<WebPageListing> listings = Listings();
        QStringList seen;
        for (const WebPageListing& l : listings)
            seen << AttributeText(l.item, "ID") + QLatin1Char(':') + l.format +
                        (l.lossy ? QStringLiteral(" lossy") : QString());
        // Of the tree order 1, 5, 2, 6, 3, 4 the listings 5 and 6 drop out, and the others keep
        // their order.
        QCOMPARE(seen, (QStringList{"1:FLAC", "2:MP3 lossy", "3:CD", "4:FLAC"}));
    }

    void nodeWithoutListingIsAFailure() {
        try {
            // The fixture has no listing 99. The call has to throw, as QFAIL on the next line is
            // reached only when it returns.
            WebPageListings({{u"s99", u"FormatFLAC"}}, document_, Flag);
            QFAIL("no failure");
        } catch (const AppError& error) {
            QCOMPARE(error.number(), int(ErrorNumber::ObjectRequired));
        }
    }

    // Twelve lines per listing, the colour turning for the lossy listing too, escaped title
    // and venue, line for line with the fixture, CR LF included.
    void formatColumnOnlyMatchesFixture() {
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("page.html"));
        QVERIFY(SaveWebPage(path, kTitle, Listings(), Only(true, false, false, false)));
        const QStringList expected = FixtureLines(QStringLiteral("format-only.html"));
        // Comparing line by line first makes a failure name the first line that differs; the byte
        // comparison after it also covers the line ends and anything behind the last line.
        QCOMPARE(QString::fromUtf8(ReadFileBytes(path))
                     .split(QStringLiteral("\r\n"))
                     .mid(0, expected.size()),
                 expected);
        QCOMPARE(ReadFileBytes(path),
                 ReadFileBytes(QStringLiteral(TAPESHELF_FIXTURES_DIR "/webpage/format-only.html")));
        // 22 header lines, 12 for each of the four listings and 3 closing lines make 73.
        QCOMPARE(expected.size(), 22 + 4 * 12 + 3);
    }

    void formatColumnOffLeavesItsColumnOut() {
        const QStringList lines =
            WebPageLines(kTitle, Listings(), Only(false, false, false, false));
        QCOMPARE(lines.count(QStringLiteral("<colgroup></colgroup>")), 2);
        QVERIFY(!lines.contains(QStringLiteral("    <th>Format</th>")));
        // The header is two lines shorter without the Format column, so the first listing begins
        // at index 20 instead of 22.
        QCOMPARE(lines.indexOf(QStringLiteral("<tbody bgcolor='#FFFFCC'>")), 20);
        QCOMPARE(lines.mid(20, 11).last(), QStringLiteral("</tbody>"));  // eleven lines
    }

    // The extra rows of the first listing, in its colour, spanning the rest of the table.
    void extraRowsSpanTheTable_data() {
        QTest::addColumn<bool>("formatColumn");
        QTest::addColumn<QString>("colspan");
        // An extra row starts with an empty cell and a label cell, and its text spans what
        // remains: 7 - 2 = 5 columns without Format, 8 - 2 = 6 with it.
        QTest::newRow("without Format") << false << "<td colspan='5'>";
        QTest::newRow("with Format") << true << "<td colspan='6'>";
    }
    void extraRowsSpanTheTable() {
        QFETCH(bool, formatColumn);
        QFETCH(QString, colspan);
        const QStringList lines =
            WebPageLines(kTitle, Listings(), Only(formatColumn, true, true, true));
        // The extra rows open with the same tag as their listing, but indexOf gives the first
        // match, which is the listing itself. Its 11 or 12 lines are then skipped.
        const int first = lines.indexOf(QStringLiteral("<tbody bgcolor='#FFFFCC'>"));
        const int extra = first + (formatColumn ? 12 : 11);
        // Builds the nine lines expected of one extra row, so the three rows together take 27.
        auto row = [&](const QString& label, const QString& text) {
            return QStringList{"<tbody bgcolor='#FFFFCC'>",
                               "<tr>",
                               "<td></td>",
                               "<td valign='top'>" + label + "</td>",
                               colspan,
                               text,
                               "</td>",
                               "</tr>",
                               "</tbody>"};
        };
        QCOMPARE(lines.mid(extra, 27), row("Set List:", "a,b,c") +
                                           row("Comments:", "First line<br>Second &amp; last") +
                                           row("Notes:", "Encore &lt;3&gt;"));
        // Listings without those texts get no extra rows: the lossy one follows at once.
        QCOMPARE(lines.value(extra + 27), QStringLiteral("<tbody bgcolor='#FFCC88'>"));
        QCOMPARE(lines.count(colspan), 3);
    }

    // The page says it is UTF-8, in its head, and is written so: a browser opening the file
    // shows the catalog's letters as they are.
    void pageDeclaresItsCharacterSet() {
        const QString title = QStringLiteral("Z\u00fcrich Tapes");
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("page.html"));
        QVERIFY(SaveWebPage(path, title, {}, WebPageOptions()));
        const QByteArray bytes = ReadFileBytes(path);
        // The two bytes C3 BC are the UTF-8 form of the letter U+00FC, which shows that the bytes
        // agree with the declared character set.
        QVERIFY(
            bytes.startsWith("<html>\r\n<head><meta charset=\"utf-8\"><title>Z\xc3\xbcrich "
                             "Tapes</title></head>\r\n<body>\r\n"));
    }

    // A value holding line breaks (of any form) keeps the listing at its fixed number of
    // lines: a blank in a cell, "<br>" in the comment and notes rows, "," in the set list.
    void lineBreaksInValuesAddNoLines() {
        CatalogDocument document;
        // The breaks in the attributes are character references because an XML parser turns a
        // literal line break there into a blank. The "\\n" in the texts is the stored
        // two-character escape, not a break.
        QVERIFY(document.loadBytes(
            "<Catalog><Item ID='1' Type='Con&#13;&#10;cert' Year='1994' Venue='Bar&#10;Grill' "
            "Length='9&#13;0' Source='A&#10;UD' Grade='A' Seeder='Jo&#13;&#10;e' Format='FLAC'>"
            "<SetList>a&#13;b&#10;c\\nd</SetList><Comment>one&#10;two\\nthree</Comment>"
            "<Notes>x&#13;y</Notes></Item></Catalog>"));
        const QVector<WebPageListing> listings =
            WebPageListings({{u"s1", u"FormatFL\nAC"}}, document, Flag);
        // An empty page with the same options gives the number of lines around the listings, here
        // 25, so the full page must have 25 + 12 + 27 = 64.
        const QStringList empty = WebPageLines(kTitle, {}, Only(true, true, true, true));
        const QStringList lines =
            WebPageLines(QStringLiteral("Two\nLines"), listings, Only(true, true, true, true));
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                     qPrintable(line));
        QCOMPARE(lines.size(), empty.size() + 12 + 3 * 9);
        QCOMPARE(lines.value(1), QStringLiteral("<head><meta charset=\"utf-8\"><title>Two "
                                                "Lines</title></head>"));
        const int row = 22;
        QCOMPARE(lines.mid(row + 2, 8),
                 (QStringList{"    <td>Con cert</td>", "    <td nowrap>1994-?\?-?\?</td>",
                              "    <td nowrap>Bar Grill</td>", "    <td>9 0</td>",
                              "    <td>A UD</td>", "    <td>A</td>", "    <td>Jo e</td>",
                              "    <td align='center'>FL AC</td>"}));
        // The text is at index 5 of an extra row's nine lines, and the rows follow the listing's
        // 12 lines at offsets 0, 9 and 18.
        QCOMPARE(lines.value(row + 12 + 5), QStringLiteral("a,b,c,d"));
        QCOMPARE(lines.value(row + 12 + 9 + 5), QStringLiteral("one<br>two<br>three"));
        QCOMPARE(lines.value(row + 12 + 18 + 5), QStringLiteral("x<br>y"));
    }

    // A stored text is unescaped ("\n" a line break, "\\" a backslash, "\t" a tab) and
    // written as page text, every line break as "<br>".
    void storedTextsBecomePageText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("html");
        // An unknown escape such as "\x" and a lone backslash at the end stay as they are.
        QTest::newRow("escapes") << QByteArray("a\\nb\\tc\\\\d\\x\\") << "a<br>b\tc\\d\\x\\";
        // Escapes are taken from left to right: the two backslashes become one, and the "n" behind
        // them is then a plain letter.
        QTest::newRow("escaped backslash before n") << QByteArray("a\\\\nb") << "a\\nb";
        // CR LF counts as one break, but a CR before an escaped "\n" does not pair with it, nor
        // does LF before CR. The four breaks after "five" therefore give four "<br>".
        QTest::newRow("line breaks of every form")
            << QByteArray("one\r\ntwo\rthree\nfour\\nfive\r\\n\n\r")
            << "one<br>two<br>three<br>four<br>five<br><br><br><br>";
        QTest::newRow("characters to escape, letters beyond ASCII")
            << QByteArray("S\xc3\xbc\xc3\x9f & <b>")
            << QStringLiteral("S\u00fc\u00df &amp; &lt;b&gt;");
        QTest::newRow("nothing but bytes that grow")
            << QByteArray("&&<>\r\r\n\\n&") << "&amp;&amp;&lt;&gt;<br><br><br>&amp;";
        // The byte FF can't occur in UTF-8 and comes out as the replacement character U+FFFD,
        // while the text around it is still escaped and unescaped as usual.
        QTest::newRow("not UTF-8")
            << QByteArray("a\xff&b\\n") << QStringLiteral("a\ufffd&amp;b<br>");
    }
    void storedTextsBecomePageText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, html);
        CatalogDocument document;
        document.createEmptyCatalog();
        pugi::xml_node item = document.catalog().append_child("Item");
        item.append_attribute("ID") = "1";
        item.append_attribute("Year") = "1994";
        // Setting the text in the tree instead of parsing it keeps CR and invalid bytes as given;
        // a parser would normalise the line ends.
        item.append_child("Notes").text().set(stored.constData());
        const QVector<WebPageListing> listings =
            WebPageListings({{u"s1", u"FormatFLAC"}}, document, Flag);
        const QStringList lines = WebPageLines(kTitle, listings, Only(false, false, false, true));
        // With the Format column off and only notes on, this cell occurs just once, in the notes
        // row.
        const int row = lines.indexOf(QStringLiteral("<td colspan='5'>"));
        // indexOf gives -1 when the row is absent, and the next check would then look at the
        // page's first line.
        QVERIFY(row > 0);
        QCOMPARE(lines.value(row + 1), html);
        // The file holds the same text in UTF-8.
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("page.html"));
        QVERIFY(SaveWebPage(path, kTitle, listings, Only(false, false, false, true)));
        QVERIFY(ReadFileBytes(path).contains("\r\n" + html.toUtf8() + "\r\n</td>"));
    }

    void emptyTreeGivesTheHeaderOnly() {
        const QStringList lines =
            WebPageLines(QStringLiteral("Empty"), {}, Only(true, true, true, true));
        QCOMPARE(lines.size(), 22 + 3);
        // The first of these four closes the table header's tbody and is the last of the 22 header
        // lines.
        QCOMPARE(lines.mid(lines.size() - 4),
                 (QStringList{"</tbody>", "</table>", "</body>", "</html>"}));
    }

    void writtenPageParsesWithoutErrors() {
        const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
        if (tidy.isEmpty())
            QSKIP("tidy is not installed (make deps installs it)");
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("page.html"));
        QVERIFY(SaveWebPage(path, kTitle, Listings(), Only(true, true, true, true)));
        QProcess process;
        process.start(tidy, {QStringLiteral("-errors"), QStringLiteral("-quiet"), path});
        QVERIFY(process.waitForFinished());
        const QString report = QString::fromUtf8(process.readAllStandardError());
        // The exit code of tidy is 0 for a clean page, 1 for warnings and 2 for errors, so
        // warnings are let through.
        QVERIFY2(process.exitCode() < 2 && !report.contains(QLatin1String("Error:")),
                 qPrintable(report));
    }

    void existingPageIsReplacedAndFailuresReported() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("page.html"), "an older, longer page");
        QVERIFY(SaveWebPage(path, kTitle, {}, WebPageOptions()));
        // The whole file is compared, so any remains of the earlier content would show.
        QCOMPARE(ReadFileBytes(path),
                 JoinCrLf(WebPageLines(kTitle, {}, WebPageOptions())).toUtf8());
        QString error;
        // The target is an existing folder, which can't be replaced by a file: the call must
        // return false and fill in the reason.
        QVERIFY(!SaveWebPage(folder.path(), kTitle, Listings(), WebPageOptions(), &error));
        QVERIFY(!error.isEmpty());
    }

    // A large page is written in parts side by side and in rounds: it must be the very page
    // its lines make, the row colours alternating across every part.
    void largePageIsThePageOfItsLines() {
        CatalogDocument large;
        large.createEmptyCatalog();
        QVector<WebPageListing> listings;
        const int count = 17000;  // more than one round of parts
        // The differing periods vary the length of the listings, so parts of the page can't all
        // have the same size. Listing 2 has no extra rows and takes 12 lines, listing 1 has notes
        // and takes 21, and listing 45 has all three rows and takes 39.
        for (int i = 0; i < count; ++i) {
            pugi::xml_node item = large.catalog().append_child("Item");
            SetAttributeText(item, "ID", QString::number(i));
            SetAttributeText(item, "Year", QString::number(1960 + i % 50));
            SetAttributeText(
                item, "Venue",
                i % 7 ? QStringLiteral("Hall & <Annex>") : QStringLiteral("Two\r\nLines"));
            if (i % 3 == 0)
                SetElementText(item.append_child("SetList"), QStringLiteral("One\nTwo\r\nThree"));
            if (i % 5 == 0)
                SetElementText(item.append_child("Comment"), QStringLiteral("Süß\rcomment"));
            if (i % 4 == 1)
                SetElementText(item.append_child("Notes"), QStringLiteral("a\n\rb"));
            // The listings are put together directly, without tree nodes or Flag; every eleventh
            // one is lossy, which mixes its colour into the alternation.
            listings.append(
                {item, i % 11 ? QStringLiteral("FLAC") : QStringLiteral("MP3"), i % 11 == 0});
        }
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("large.html"));
        const WebPageOptions options = Only(true, true, true, true);
        QVERIFY(SaveWebPage(path, kTitle, listings, options));
        // WebPageLines gives the expected order, so a part that is lost, doubled or misplaced, or
        // a colour that starts afresh in a part, makes the bytes differ.
        QCOMPARE(ReadFileBytes(path), JoinCrLf(WebPageLines(kTitle, listings, options)).toUtf8());
    }

  private:
    // Filled by initTestCase and only read afterwards; replacing its content would leave listings
    // made earlier with stale nodes.
    CatalogDocument document_;
};

const QString WebPageTest::kTitle = QStringLiteral("Tom & Jerry <Live>");

// This main creates a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(WebPageTest)
#include "test_webpage.moc"
