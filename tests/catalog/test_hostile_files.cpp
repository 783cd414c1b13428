#include <QStringDecoder>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"

// Damaged and hostile catalog files: each is refused with the reason and the place, or read
// with what reading changed said in words, and nothing the program writes afterwards is
// invalid in its declared encoding. Reading from a file and from the same bytes in memory
// judge alike.
class HostileFilesTest : public QObject {
    Q_OBJECT

    static bool IsValidUtf8(const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        return !decoder.hasError();
    }

    static QByteArray Utf16WithoutMark(const QString& text, bool bigEndian) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            if (bigEndian)
                bytes.append(high).append(low);
            else
                bytes.append(low).append(high);
        }
        return bytes;
    }

  private slots:
    void refusedWithTheirPlace_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("words");
        QTest::newRow("NUL bytes in the end tag")
            << QByteArray("<Catalog>\n<Item ID=\"1\"/>\n</Catalog") + QByteArray(3, '\0') + ">"
            << QStringLiteral("line 3, column 10") << QStringLiteral("NUL character");
        QTest::newRow("reference to character 0 in a value")
            << QByteArray("<Catalog>\n  <Item ID=\"1\" Venue=\"Fill&#0;more West\"/>\n</Catalog>")
            << QStringLiteral("line 2, column 27") << QStringLiteral("&#0;");
        QTest::newRow("reference to a surrogate")
            << QByteArray("<Catalog><Type>A&#xD800;</Type></Catalog>")
            << QStringLiteral("line 1, column 17") << QStringLiteral("&#xD800;");
        QTest::newRow("entity of a document type")
            << QByteArray(
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog [\n<!ENTITY xxe "
                   "\"Winterland\">\n]>\n<Catalog><Item ID=\"1\" Venue=\"&xxe;\"/></Catalog>")
            << QStringLiteral("line 2, column 1") << QStringLiteral("document type declares");
        QTest::newRow("undeclared entity")
            << QByteArray("<Catalog>\n<Item ID=\"1\" Venue=\"&xxe;\"/></Catalog>")
            << QStringLiteral("line 2, column 21") << QStringLiteral("&xxe;");
        QTest::newRow("end tag that does not match")
            << QByteArray("<Catalog>\n<Item ID=\"1\">\n</Catalog>")
            << QStringLiteral("line 3, column 3") << QStringLiteral("mismatch");
    }
    void refusedWithTheirPlace() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, place);
        QFETCH(QString, words);
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), bytes);
        CatalogDocument fromFile;
        QVERIFY(!fromFile.load(path));
        QVERIFY(!fromFile.catalog());
        QCOMPARE(fromFile.loadReport().failure, CatalogLoadReport::Failure::NotWellFormed);
        const QString reason = fromFile.loadReport().reason;
        QVERIFY2(reason.startsWith(QStringLiteral("The file is not well-formed XML (") + place),
                 qPrintable(reason));
        QVERIFY2(reason.contains(words), qPrintable(reason));

        CatalogDocument fromBytes;
        QVERIFY(!fromBytes.loadBytes(bytes));
        QCOMPARE(fromBytes.loadReport().reason, reason);
    }

    // What a reference stands for is kept whole, also where a value names the characters
    // it does not use; comments and CDATA sections hold "&" as a character of their own.
    void referencesThatAreKept() {
        CatalogDocument doc;
        QVERIFY2(doc.loadBytes("<!DOCTYPE Catalog>\n<!-- &nbsp; -->\n<Catalog><Item ID=\"1\" "
                               "Venue=\"R&amp;B &#x263A; AT&T\"><Notes><![CDATA[&#0; &x;]]>"
                               "</Notes></Item></Catalog>"),
                 qPrintable(doc.loadReport().reason));
        const pugi::xml_node item = doc.findItem(QStringLiteral("1"));
        QCOMPARE(AttributeText(item, "Venue"), QStringLiteral("R&B \u263A AT&T"));
        QCOMPARE(ElementText(item.child("Notes")), QStringLiteral("&#0; &x;"));
        QVERIFY(!doc.loadReport().contentDiffersFromFile());
    }

    // A file that is not valid in its encoding: without a declaration it is taken for an
    // 8-bit catalog of the earlier program; with one, the bad bytes are replaced and the
    // first place is named. Either way the document differs from the file, and what is
    // saved is valid UTF-8 that reads back as the document.
    void invalidTextIsReadAndSaidSo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("notice");
        const QByteArray item(
            "<Catalog>\n<Item ID=\"1\" Venue=\"Caf\xE9 \xFF\xFE\xC3\x28\"/>\n"
            "</Catalog>\n");
        QTest::newRow("no declaration: windows-1252")
            << item << QStringLiteral("Caf\u00E9 \u00FF\u00FE\u00C3(")
            << QStringLiteral("read as windows-1252");
        QTest::newRow("declaration without encoding: windows-1252")
            << QByteArray("<?xml version=\"1.0\"?>\n") + item
            << QStringLiteral("Caf\u00E9 \u00FF\u00FE\u00C3(")
            << QStringLiteral("read as windows-1252");
        QTest::newRow("declared UTF-8: replaced")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + item
            << QStringLiteral("Caf\uFFFD \uFFFD\uFFFD\uFFFD(")
            << QStringLiteral(
                   "not valid UTF-8 text: 4 characters could not be read (the first "
                   "at line 3, column 24)");
        QTest::newRow("byte-order mark: replaced")
            << QByteArray("\xEF\xBB\xBF") + item << QStringLiteral("Caf\uFFFD \uFFFD\uFFFD\uFFFD(")
            << QStringLiteral("(the first at line 2, column 24)");
        QTest::newRow("UTF-16 with an unpaired surrogate")
            << QByteArray("\xFF\xFE") +
                   Utf16WithoutMark(QStringLiteral("<Catalog><Type>A") + QChar(0xD800) +
                                        QStringLiteral("</Type></Catalog>"),
                                    false)
            << QString() << QStringLiteral("not valid UTF-16 text: 1 character");
    }
    void invalidTextIsReadAndSaidSo() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, venue);
        QFETCH(QString, notice);
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), bytes);
        CatalogDocument doc;
        QVERIFY2(doc.load(path), qPrintable(doc.loadReport().reason));
        QVERIFY(doc.loadReport().contentDiffersFromFile());
        QVERIFY2(doc.loadReport().changeNotice.contains(notice),
                 qPrintable(doc.loadReport().changeNotice));
        if (!venue.isEmpty())
            QCOMPARE(AttributeText(doc.findItem(QStringLiteral("1")), "Venue"), venue);
        CatalogDocument fromBytes;
        QVERIFY(fromBytes.loadBytes(bytes));
        QCOMPARE(fromBytes.loadReport().changeNotice, doc.loadReport().changeNotice);

        QVERIFY(CleanXMLAndSave(doc, path));
        const QByteArray saved = ReadFileBytes(path);
        QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(IsValidUtf8(saved));
        CatalogDocument again;
        QVERIFY(again.load(path));
        QVERIFY(!again.loadReport().contentDiffersFromFile());
        QCOMPARE(again.toBytes(), doc.toBytes());
    }

    // Files read exactly as stored say nothing.
    void exactFilesSayNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QStringLiteral(
                                      "<Catalog><Item ID=\"1\" Venue=\"Z\u00FCrich\"/>"
                                      "</Catalog>")
                                      .toUtf8();
        QTest::newRow("declared windows-1252") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Catalog><Item "
            "ID=\"1\" Venue=\"Z\xFCrich\"/></Catalog>");
    }
    void exactFilesSayNothing() {
        QFETCH(QByteArray, bytes);
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(bytes));
        QVERIFY(!doc.loadReport().contentDiffersFromFile());
        QVERIFY(doc.loadReport().reason.isEmpty());
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Z\u00FCrich"));
    }

    // A file of several megabytes is checked in parts side by side: the parts' seams hide
    // nothing (a character of several bytes across one, a stray byte right at one), a fault
    // far into the file is found and placed as in a small one, and a reference inside a
    // comment is still the comment's own.
    void largeFilesAreJudgedAsSmallOnes_data() {
        QTest::addColumn<QByteArray>("fault");  // put in at 4 MB, between two listings
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("words");  // of the refusal or the notice; none: exact
        QTest::newRow("none") << QByteArray() << true << QString();
        QTest::newRow("NUL byte") << QByteArray("<Item ID=\"0\" Venue=\"a", 22) + '\0' + "\"/>"
                                  << false << QStringLiteral("NUL character");
        QTest::newRow("reference to character 0")
            << QByteArray("<Item ID=\"0\" Venue=\"a&#0;\"/>") << false << QStringLiteral("&#0;");
        QTest::newRow("reference to character 0 in a comment")
            << QByteArray("<!-- &#0; -->") << true << QString();
        QTest::newRow("stray continuation byte at a seam")
            << QByteArray("\x80") << true << QStringLiteral("could not be read");
    }
    void largeFilesAreJudgedAsSmallOnes() {
        QFETCH(QByteArray, fault);
        QFETCH(bool, loads);
        QFETCH(QString, words);
        constexpr int kMegabyte = 1 << 20;
        const QByteArray accents = QStringLiteral("Z\u00FCrich \u266B \U0001F3B8 ").toUtf8();
        QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n");
        const auto addListings = [&](int until) {
            for (int id = 1; bytes.size() < until; ++id)
                bytes += "<Item ID=\"" + QByteArray::number(id) + "\" Venue=\"" +
                         accents.repeated(10) + "\"/>\n";
        };
        // Listings, a comment across the seams at 2 and 3 MB, listings again.
        addListings(kMegabyte + kMegabyte / 2);
        bytes += "<!--" + accents.repeated(2 * kMegabyte / accents.size()) + "-->\n";
        addListings(5 * kMegabyte);
        bytes += "</Catalog>\n";
        qsizetype at = bytes.indexOf("\n<Item", 4 * kMegabyte) + 1;
        if (fault == "\x80") {
            // Right after the character that ends at the seam or first past it.
            at = 2 * kMegabyte;
            while ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
                ++at;
        }
        bytes.insert(at, fault);
        const QString line = QStringLiteral("line %1,").arg(bytes.left(at).count('\n') + 1);

        CatalogDocument doc;
        QCOMPARE(doc.loadBytes(bytes), loads);
        const CatalogLoadReport& report = doc.loadReport();
        if (!loads) {
            QVERIFY2(report.reason.contains(line) && report.reason.contains(words),
                     qPrintable(report.reason));
        } else if (words.isEmpty()) {
            QVERIFY2(!report.contentDiffersFromFile(), qPrintable(report.changeNotice));
            QCOMPARE(doc.listings().size(), bytes.count("<Item "));
        } else {
            QVERIFY2(report.changeNotice.contains(line) && report.changeNotice.contains(words),
                     qPrintable(report.changeNotice));
        }
    }

    // UTF-16 and UTF-32 without a byte-order mark are known by the bytes of the first "<",
    // little-endian as big-endian.
    void wideTextWithoutByteOrderMark_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Catalog><Item ID=\"1\" "
            "Venue=\"Z\u00FCrich \u266B\"/></Catalog>");
        QTest::newRow("UTF-16 LE") << Utf16WithoutMark(xml, false);
        QTest::newRow("UTF-16 BE") << Utf16WithoutMark(xml, true);
        QStringEncoder utf32(QStringEncoder::Utf32LE);
        QTest::newRow("UTF-32 LE") << QByteArray(utf32(xml));
    }
    void wideTextWithoutByteOrderMark() {
        QFETCH(QByteArray, bytes);
        ProgramFolder folder;
        CatalogDocument doc;
        QVERIFY2(doc.load(folder.write(QStringLiteral("Shows.xml"), bytes)),
                 qPrintable(doc.loadReport().reason));
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Z\u00FCrich \u266B"));
        QVERIFY(!doc.loadReport().contentDiffersFromFile());
    }

    // The reason of a failed load, for the user, and the name of a root that is no catalog.
    void failedLoadsSayWhy() {
        ProgramFolder folder;
        CatalogDocument doc;
        QVERIFY(!doc.load(folder.file(QStringLiteral("Missing.xml"))));
        QCOMPARE(doc.loadReport().failure, CatalogLoadReport::Failure::NotFound);
        QCOMPARE(doc.loadReport().reason, QStringLiteral("The file does not exist."));

        QVERIFY(!doc.load(folder.path()));
        QCOMPARE(doc.loadReport().failure, CatalogLoadReport::Failure::NotReadable);
        QCOMPARE(doc.loadReport().reason, QStringLiteral("It is a folder, not a file."));

        QVERIFY(!doc.loadBytes("<Catalog/><Catalog/>"));
        QVERIFY(doc.loadReport().reason.contains(QStringLiteral("exactly one element")));

        const QString path = folder.write(QStringLiteral("Private.xml"), "<Catalog/>");
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        const int result = RunInChildProcess(
            [&] {
                CatalogDocument child;
                return !child.load(path) &&
                               child.loadReport().failure ==
                                   CatalogLoadReport::Failure::NotReadable &&
                               child.loadReport().reason ==
                                   QStringLiteral("The file cannot be read: Permission denied.")
                           ? 0
                           : 1;
            },
            ChildLimits{-1, true});
        QCOMPARE(result, 0);

        QVERIFY(doc.loadBytes("<catalog><Item ID=\"1\"/></catalog>"));
        QVERIFY(!doc.catalog());
        QCOMPARE(doc.rootElementName(), QStringLiteral("catalog"));
        QVERIFY(doc.loadReport().reason.isEmpty());
    }

    // Element text keeps its carriage returns through a save, in plain text and in a CDATA
    // section alike; a line break alone stays a line break.
    void carriageReturnsInElementTextSurviveSaving() {
        ProgramFolder folder;
        const QString path =
            folder.write(QStringLiteral("Shows.xml"),
                         "<Catalog><Type>a&#13;&#10;b</Type><WebSource>c&#13;d\ne</WebSource>"
                         "<Item ID=\"1\"><Notes><![CDATA[x\r\ny]]></Notes></Item></Catalog>");
        CatalogDocument doc;
        QVERIFY(doc.load(path));
        QCOMPARE(ElementText(doc.catalog().child("Type")), QStringLiteral("a\r\nb"));
        QVERIFY(CleanXMLAndSave(doc, path));
        QVERIFY(IsValidUtf8(ReadFileBytes(path)));
        CatalogDocument again;
        QVERIFY(again.load(path));
        QCOMPARE(ElementText(again.catalog().child("Type")), QStringLiteral("a\r\nb"));
        QCOMPARE(ElementText(again.catalog().child("WebSource")), QStringLiteral("c\rd\ne"));
        // The CDATA section's text was read with its line break made plain, as every reader does.
        QCOMPARE(ElementText(again.findItem(QStringLiteral("1")).child("Notes")),
                 QStringLiteral("x\ny"));
        pugi::xml_node notes = again.findItem(QStringLiteral("1")).child("Notes");
        QCOMPARE(notes.first_child().type(), pugi::node_cdata);
        notes.first_child().set_value("p\rq]]>r");
        QVERIFY(again.save(path));
        CatalogDocument third;
        QVERIFY(third.load(path));
        QCOMPARE(ElementText(third.findItem(QStringLiteral("1")).child("Notes")),
                 QStringLiteral("p\rq]]>r"));
        QCOMPARE(third.toBytes(), again.toBytes());
    }
};

QTEST_GUILESS_MAIN(HostileFilesTest)
#include "test_hostile_files.moc"
