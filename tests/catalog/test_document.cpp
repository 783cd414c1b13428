/*
 * Takes the catalog document from bytes to nodes to a file and back, on good, odd and broken
 * input. Most tests build a catalog as nodes or as raw bytes, run it through one CatalogDocument,
 * and read the result with a second one or compare it with a plainer way to the same answer, so a
 * loss cannot hide in memory. Tests that need a refused read or a write cut short run the call in
 * a child process and judge its result code, then make the folder writable again before comparing.
 * The last test reads the sample folder instead of data it made itself.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>
#include <sstream>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "support/clsINI.h"

// The catalog document: loading every encoding old and new catalogs come in, saving so that
// a failure never costs the file that was there, and the XPath literals that every query
// builds its compared values with.
class DocumentTest : public QObject {
    Q_OBJECT

    static QByteArray Utf16(const QString& text, bool bigEndian) {
        // The byte-order mark comes first, since it tells a reader which byte of each pair is the
        // high one. The length is given so that exactly these two bytes are taken.
        QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
        // A QChar is one 16-bit unit, so a character beyond that range comes out as its two
        // surrogates, as UTF-16 wants. U+266B becomes 26 6B in big-endian order and 6B 26 in
        // little-endian order.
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

    // A catalog big enough that its new version cannot be written under a small size limit.
    static void FillCatalog(CatalogDocument& doc, int items) {
        // The root must exist first: pugixml ignores append_child on an empty node, and the
        // listings would silently go nowhere.
        doc.createEmptyCatalog();
        for (int i = 1; i <= items; ++i) {
            pugi::xml_node item = doc.catalog().append_child("Item");
            SetAttributeText(item, "ID", QString::number(i));
            SetAttributeText(item, "Venue", QStringLiteral("Fillmore West, San Francisco"));
        }
    }

    // Each listing as pugixml writes it, in the order the document gives them.
    static QStringList ListingTexts(const CatalogDocument& doc) {
        QStringList texts;
        for (const pugi::xml_node item : doc.listings()) {
            std::ostringstream text;
            // Raw format leaves out line breaks and tabs, so two listings compare by content,
            // whatever their place in the tree.
            item.print(text, "", pugi::format_raw);
            texts << QString::fromStdString(text.str());
        }
        return texts;
    }

    // A catalog of `count` listings, each with a text element, a type between every tenth;
    // `odd` goes in after every seventh listing.
    static QByteArray ManyListings(int count, const QByteArray& odd = {}) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog Version=\"2\">";
        for (int i = 1; i <= count; ++i) {
            xml += "\n\t<Item ID=\"" + QByteArray::number(i) +
                   "\" Venue=\"Winterland &amp; more\"><Notes>Set " + QByteArray::number(i) +
                   "</Notes></Item>";
            // With 90 listings this adds 9 types, and `odd` goes in 12 times, after 7, 14 and so
            // on up to 84. After listing 70 both apply, the type first. `odd` is copied as it is,
            // so it brings its own line break and may be malformed.
            if (i % 10 == 0)
                xml += "\n\t<Type>Soundboard</Type>";
            if (i % 7 == 0)
                xml += odd;
        }
        return xml + "\n</Catalog>\n";
    }

  private slots:
    void xpathLiteralDenotesTheText_data() {
        QTest::addColumn<QString>("text");
        // How the literal must begin. XPath 1.0 has no escape inside a literal, so a text with an
        // apostrophe goes between quotation marks, and a text with both kinds has to be joined
        // from pieces by concat().
        QTest::addColumn<QString>("form");
        QTest::newRow("plain") << QStringLiteral("Fillmore East") << QStringLiteral("'");
        QTest::newRow("empty") << QString() << QStringLiteral("'");
        QTest::newRow("quotation marks")
            << QStringLiteral("The \"Last\" Waltz") << QStringLiteral("'");
        QTest::newRow("apostrophe") << QStringLiteral("Winterland '77") << QStringLiteral("\"");
        QTest::newRow("only apostrophes") << QStringLiteral("''") << QStringLiteral("\"");
        QTest::newRow("both") << QStringLiteral("Bill's \"Big\" Night") << QStringLiteral("concat");
        QTest::newRow("both, marks at the ends")
            << QStringLiteral("'\"a\"'") << QStringLiteral("concat");
        QTest::newRow("both, adjacent") << QStringLiteral("\"''\"") << QStringLiteral("concat");
        QTest::newRow("non-ASCII")
            << QStringLiteral("Caf\u00E9 \u20AC'\"") << QStringLiteral("concat");
    }
    void xpathLiteralDenotesTheText() {
        QFETCH(QString, text);
        QFETCH(QString, form);
        const QString literal = XPathLiteral(text);
        // Only the beginning is fixed. How concat() cuts the text into pieces is left open, and
        // the evaluation below checks their sum.
        QVERIFY2(literal.startsWith(form), qPrintable(literal));

        // Evaluated on its own it gives the text back.
        const pugi::xpath_query query(literal.toUtf8().constData());
        // Evaluation needs a node to start from, though a literal does not depend on it.
        pugi::xml_document empty;
        QCOMPARE(QString::fromUtf8(query.evaluate_string(empty).c_str()), text);

        // In a predicate it finds the one listing with exactly that value.
        CatalogDocument doc;
        doc.createEmptyCatalog();
        // The longer value comes first, so a compare by prefix would find it too. For the empty
        // text the values are "x", "" and "other", and the match needs the empty attribute to be
        // present: a missing one equals no text in XPath.
        for (const QString& venue : {text + QLatin1Char('x'), text, QStringLiteral("other")}) {
            pugi::xml_node item = doc.catalog().append_child("Item");
            SetAttributeText(item, "Venue", venue);
        }
        const pugi::xpath_node_set found =
            doc.selectNodes(QStringLiteral("/Catalog/Item[@Venue=") + literal + QLatin1Char(']'));
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(AttributeText(found.first().node(), "Venue"), text);
    }

    // Each encoding a catalog may come in reads as the same text, and is written back as UTF-8.
    void encodingsRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("venue");
        // These characters all lie below U+0100, so ISO-8859-1 can hold them as well. The note
        // sign U+266B is added just for UTF-16, since the one-byte encodings here have no place
        // for it.
        const QString cafe = QStringLiteral("Caf\u00E9 Gr\u00F6\u00DFe \u00BD");
        const QString xml = QStringLiteral("<Catalog><Item ID=\"1\" Venue=\"%1\"/></Catalog>");
        QTest::newRow("UTF-8 without declaration") << xml.arg(cafe).toUtf8() << cafe;
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + xml.arg(cafe).toUtf8() << cafe;
        const QString declared16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                                   xml.arg(cafe + QStringLiteral(" \u266B"));
        QTest::newRow("UTF-16 LE") << Utf16(declared16, false) << cafe + QStringLiteral(" \u266B");
        QTest::newRow("UTF-16 BE") << Utf16(declared16, true) << cafe + QStringLiteral(" \u266B");
        // The literal is split after \xDF because a hex escape takes every hex digit that follows:
        // "\xDFe" would be read as one escape that swallows the letter e.
        QTest::newRow("ISO-8859-1") << QByteArray(
                                           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                           "<Catalog><Item ID=\"1\" Venue=\"Caf\xE9 Gr\xF6\xDF"
                                           "e \xBD\"/></Catalog>")
                                    << cafe;
        // The bytes 80, 93 and 94 are the euro sign and curved quotation marks in windows-1252 but
        // control characters in ISO-8859-1, so treating the two encodings as one fails here.
        QTest::newRow("windows-1252")
            << QByteArray(
                   "<?xml version='1.0' encoding='windows-1252'?>\r\n"
                   "<Catalog><Item ID=\"1\" Venue=\"\x80 5 \x93Live\x94 Caf\xE9\"/></Catalog>")
            << QStringLiteral("\u20AC 5 \u201CLive\u201D Caf\u00E9");
        // The encoding's name must be recognised whatever its case. Bytes 85 and 99 again lie in
        // the range where the two one-byte encodings differ.
        QTest::newRow("Windows-1252 in capitals")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"
                   "<Catalog><Item ID=\"1\" Venue=\"\x85\x99\"/></Catalog>")
            << QStringLiteral("\u2026\u2122");
    }
    void encodingsRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, venue);
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), bytes);
        CatalogDocument doc;
        QVERIFY(doc.load(path));
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("1")), "Venue"), venue);

        // Saving over the file just read must replace the declaration along with the bytes. A file
        // that still declared UTF-16 or windows-1252 over UTF-8 bytes would read wrongly next
        // time.
        QVERIFY(doc.save(path));
        const QByteArray saved = ReadFileBytes(path);
        QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(saved.contains(venue.toUtf8()));
        CatalogDocument again;
        QVERIFY(again.load(path));
        QCOMPARE(AttributeText(again.findItem(QStringLiteral("1")), "Venue"), venue);
    }

    // What the program stores (quotes, markup characters, escaped line breaks, characters
    // beyond the 16-bit range) comes back unchanged.
    void saveWritesWhatLoadReadsBack() {
        ProgramFolder folder;
        CatalogDocument doc;
        doc.createEmptyCatalog();
        pugi::xml_node item = doc.catalog().append_child("Item");
        // A raw tab in an attribute is turned into a blank by XML readers, so it survives only if
        // written as a character reference. The blank at the end must not be trimmed, and U+1F3B8
        // takes two QChars here and four bytes in UTF-8.
        const QString venue = QStringLiteral("<Bill's> \"R&B\" \U0001F3B8 \t end ");
        SetAttributeText(item, "ID", QStringLiteral("7"));
        SetAttributeText(item, "Venue", venue);
        // The doubled backslash makes a backslash and an n, two ordinary characters, so the stored
        // text holds no real line break.
        SetElementText(item.append_child("SetList"), QStringLiteral("One\\nTwo & <Three>"));
        doc.catalog().append_child("Type").text().set("Soundboard");
        const QString path = folder.file(QStringLiteral("Shows.xml"));
        QVERIFY(doc.save(path));

        CatalogDocument again;
        QVERIFY(again.load(path));
        const pugi::xml_node read = again.findItem(QStringLiteral("7"));
        QCOMPARE(AttributeText(read, "Venue"), venue);
        QCOMPARE(ElementText(read.child("SetList")), QStringLiteral("One\\nTwo & <Three>"));
        QCOMPARE(ElementText(again.selectSingleNode(QStringLiteral("/Catalog/Type"))),
                 QStringLiteral("Soundboard"));
        // Equal bytes show that reading added nothing either, such as text nodes made from the
        // line breaks and tabs of the layout.
        QCOMPARE(again.toBytes(), doc.toBytes());
    }

    void loadFailsWithoutThrowing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("not well-formed") << QStringLiteral("broken");
        QTest::newRow("two roots") << QStringLiteral("tworoots");
        QTest::newRow("text after the root") << QStringLiteral("textafter");
        // The listing before it is complete and well-formed, so the single character behind the
        // end tag has to be what fails the load.
        QTest::newRow("one character after the root") << QStringLiteral("charafter");
        QTest::newRow("declaration only") << QStringLiteral("declaration");
        QTest::newRow("plain text") << QStringLiteral("text");
        QTest::newRow("truncated UTF-16") << QStringLiteral("utf16");
    }
    void loadFailsWithoutThrowing() {
        QFETCH(QString, kind);
        ProgramFolder folder;
        QString path = folder.file(QStringLiteral("Shows.xml"));
        if (kind == QStringLiteral("folder"))
            QDir().mkpath(path);
        else if (kind == QStringLiteral("empty"))
            folder.write(QStringLiteral("Shows.xml"), QByteArray());
        else if (kind == QStringLiteral("broken"))
            folder.write(QStringLiteral("Shows.xml"), "<Catalog><Item ID=\"1\"></Catalog>");
        else if (kind == QStringLiteral("tworoots"))
            folder.write(QStringLiteral("Shows.xml"), "<Catalog/><Catalog/>");
        else if (kind == QStringLiteral("textafter"))
            folder.write(QStringLiteral("Shows.xml"), "<Catalog/>stray text");
        else if (kind == QStringLiteral("charafter"))
            folder.write(QStringLiteral("Shows.xml"), "<Catalog><Item ID=\"3\"/></Catalog>3");
        else if (kind == QStringLiteral("declaration"))
            folder.write(QStringLiteral("Shows.xml"), "<?xml version=\"1.0\"?>\r\n");
        else if (kind == QStringLiteral("text"))
            folder.write(QStringLiteral("Shows.xml"), "Artist\tVenue\r\nA\tB\r\n");
        else if (kind == QStringLiteral("utf16"))
            folder.write(QStringLiteral("Shows.xml"),
                         Utf16(QStringLiteral("<Catalog><Item"), false) + "\x00");
        CatalogDocument doc;
        // Gives the document something to lose. A failed load must leave it without a catalog, not
        // with the earlier one, so a caller that wants to keep its catalog has to load into
        // another document.
        doc.createEmptyCatalog();
        QVERIFY(!doc.load(path));
        QVERIFY(!doc.catalog());
        // Reading from the file and from its bytes judge alike.
        if (QFileInfo(path).isFile())
            QVERIFY(!doc.loadBytes(ReadFileBytes(path)));
    }

    void unreadableFileDoesNotLoad() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), "<Catalog/>");
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        MakeFolderReadOnly(folder.path());
        // The child gives back 0 when the load was refused and 1 when it went through. The verdict
        // travels as a number, and the comparison is made in the test itself.
        const int result = RunInChildProcess(
            [&] {
                CatalogDocument doc;
                return doc.load(path) ? 1 : 0;
            },
            ChildLimits{-1, true});
        // Comes before the comparison, because a failed QCOMPARE leaves the function at once and
        // the folder would stay read-only.
        MakeFolderWritable(folder.path());
        QCOMPARE(result, 0);
    }

    // Only a root named exactly Catalog makes a catalog; the file itself still loads.
    void rootMustBeNamedCatalog_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isCatalog");
        QTest::newRow("Catalog") << QByteArray("<Catalog/>") << true;
        QTest::newRow("with declaration and comment")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- mine -->\n<Catalog><Item/></Catalog>")
            << true;
        QTest::newRow("lower case") << QByteArray("<catalog/>") << false;
        QTest::newRow("upper case") << QByteArray("<CATALOG/>") << false;
        QTest::newRow("Catalog one level down") << QByteArray("<Shows><Catalog/></Shows>") << false;
    }
    void rootMustBeNamedCatalog() {
        QFETCH(QByteArray, content);
        QFETCH(bool, isCatalog);
        CatalogDocument doc;
        // Every row loads, since each is well-formed. Just the look-up of the root tells them
        // apart: XML names are case-sensitive, so "catalog" is another element.
        QVERIFY(doc.loadBytes(content));
        QCOMPARE(bool(doc.catalog()), isCatalog);
        // The path has no leading slash and is looked up from the document, so it matches a root
        // and not the Catalog inside Shows.
        QCOMPARE(bool(doc.selectSingleNode(QStringLiteral("Catalog"))), isCatalog);
    }

    void newEmptyCatalogSavesAndReopens() {
        ProgramFolder folder;
        CatalogDocument doc;
        doc.createEmptyCatalog();
        const QString path = folder.file(QStringLiteral("New.xml"));
        QVERIFY(doc.save(path));
        CatalogDocument again;
        QVERIFY(again.load(path));
        QVERIFY(again.catalog());
        QVERIFY(!again.catalog().first_child());
        QVERIFY(!again.catalog().first_attribute());
        // The declaration that save writes must not come back as a node in front of the root.
        QCOMPARE(again.document().first_child(), again.catalog());
    }

    // The file holds exactly what pugixml itself writes with the same layout (a tab for each
    // level, or no layout at all for a document nested too deeply) after the declaration,
    // also for a catalog large enough to be written and synced to the disk piece by piece.
    // The catalog's own element may hold attributes, and text or a comment beside its
    // children, which change how pugixml indents what follows them.
    void savedFileIsPugixmlsOwnOutput_data() {
        QTest::addColumn<int>("items");
        // Level of the deepest node, with the catalog at 0 and its listings at 1. A text counts as
        // a node of its own, one level below its element.
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("indented");
        QTest::addColumn<QString>("beside");  // what the catalog holds beside its listings
        QTest::newRow("a few listings") << 3 << 3 << true << QString();
        QTest::newRow("100,000 listings") << 100000 << 3 << true << QString();
        QTest::newRow("100,000 listings, the catalog with attributes")
            << 100000 << 3 << true << QStringLiteral("attributes");
        QTest::newRow("text beside the listings") << 2500 << 3 << true << QStringLiteral("text");
        QTest::newRow("a comment beside the listings")
            << 2500 << 3 << true << QStringLiteral("comment");
        // The limit from both sides: with 64 levels the file is indented, and with 65 the whole
        // document, shallow listings included, loses its layout.
        QTest::newRow("deepest node at level 64") << 3 << 64 << true << QString();
        QTest::newRow("deepest node at level 65") << 3 << 65 << false << QString();
    }
    void savedFileIsPugixmlsOwnOutput() {
        QFETCH(int, items);
        QFETCH(int, depth);
        QFETCH(bool, indented);
        QFETCH(QString, beside);
        ProgramFolder folder;
        CatalogDocument doc;
        FillCatalog(doc, items);
        // The first listing (level 1) holds parts down to a text at level `depth`.
        pugi::xml_node deep = doc.catalog().first_child();
        // Adds parts from level 2 to depth - 2, which leaves one level for Notes and one for its
        // text. Depth 3 adds none: Notes is at 2, its text at 3. Depth 64 adds levels 2 to 62,
        // then Notes at 63 and the text at 64.
        for (int level = 2; level < depth - 1; ++level)
            deep = deep.append_child("Part");
        SetElementText(deep.append_child("Notes"), QStringLiteral("One\\nTwo & <Three>"));
        // A listing in the middle with values to escape and an empty element.
        pugi::xml_node middle = doc.catalog().first_child();
        // The catalog holds nothing but listings at this point, so each step is one listing: 3
        // items give the second, 2500 give number 1251. This must run before the loose text or
        // comment goes in.
        for (int i = 0; i < items / 2; ++i)
            middle = middle.next_sibling();
        SetAttributeText(middle, "Source", QStringLiteral("\"Aud\" <1> & \u00e9\t2"));
        middle.append_child("Empty");
        if (beside == u"attributes") {
            SetAttributeText(doc.catalog(), "Version", QStringLiteral("2"));
            SetAttributeText(doc.catalog(), "Owner", QStringLiteral("A & \"B\""));
        } else if (beside == u"text") {
            // Between two listings, so that listings laid out before and after the text are both
            // compared.
            doc.catalog().insert_child_after(pugi::node_pcdata, middle).set_value("loose text");
        } else if (beside == u"comment") {
            doc.catalog().insert_child_after(pugi::node_comment, middle).set_value(" a note ");
        }
        const QString path = folder.file(QStringLiteral("Shows.xml"));
        QVERIFY(doc.save(path));

        const QString pugixmlPath = folder.file(QStringLiteral("pugixml.xml"));
        // pugixml is told to leave out its declaration, because its own does not name the
        // encoding. The expected one is put in front below.
        QVERIFY(doc.document().save_file(
            pugixmlPath.toLocal8Bit().constData(), "\t",
            (indented ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration,
            pugi::encoding_utf8));
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + ReadFileBytes(pugixmlPath);
        const QByteArray saved = ReadFileBytes(path);
        // Compared whole only once the sizes agree: a failure would print megabytes.
        QCOMPARE(saved.size(), expected.size());
        QVERIFY(saved == expected);
        // The file and the bytes in memory must agree as well, so toBytes can stand in for a save
        // in other tests.
        QVERIFY(saved == doc.toBytes());
        // Checks the choice of layout directly. The ID has to be the first attribute for this text
        // to match, and FillCatalog sets it first.
        QCOMPARE(saved.contains("\n\t<Item ID=\"1\""), indented);
    }

    // A save that cannot be completed reports false and leaves the old file byte for byte,
    // with no temporary file beside it.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::addColumn<int>("items");
        QTest::newRow("folder not writable") << true << qint64(-1) << 500;
        // A listing takes about 56 bytes, so 500 of them make some 28,000 bytes, and the limit of
        // 4096 is reached early in the file.
        QTest::newRow("write fails half way") << false << qint64(4096) << 500;
        // By then the first megabytes are being synced to the disk in the background.
        QTest::newRow("write fails after megabytes") << false << qint64(3 << 20) << 150000;
        // The listings are written a run at a time while the next is made: here the second.
        QTest::newRow("write fails in a later run of listings")
            << false << qint64(5 << 20) << 250000;
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(bool, readOnlyFolder);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(int, items);
        ProgramFolder folder;
        // The program's own save would write other bytes, with the encoding declared and without
        // carriage returns, so even a rewrite of the same listing would be noticed.
        const QByteArray old("<?xml version=\"1.0\"?>\r\n<Catalog><Item ID=\"1\"/></Catalog>\r\n");
        const QString path = folder.write(QStringLiteral("Shows.xml"), old);
        CatalogDocument doc;
        FillCatalog(doc, items);
        // Makes sure the limit is really hit, by asking for more than twice as many bytes. The
        // lower bound keeps the check useful in the row with -1, where it becomes 8192.
        QVERIFY(doc.toBytes().size() > 2 * std::max(fileSizeLimit, qint64(4096)));
        if (readOnlyFolder)
            MakeFolderReadOnly(folder.path());
        const int result = RunInChildProcess(
            [&] {
                QString error;
                const bool saved = doc.save(path, &error);
                // 0 means refused with a reason given. A save that succeeds, or fails without a
                // message, gives 1.
                return !saved && !error.isEmpty() ? 0 : 1;
            },
            ChildLimits{fileSizeLimit, readOnlyFolder});
        // Done in each row and before the first comparison, which could end the test early.
        MakeFolderWritable(folder.path());
        QCOMPARE(result, 0);
        QCOMPARE(ReadFileBytes(path), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Shows.xml"});
    }

    // Replacing the file keeps who may read it (a private catalog stays private).
    void saveKeepsThePermissionsOfTheFile() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), "<Catalog/>");
        // Qt reports the rights of the current user beside those of the owner, so both pairs have
        // to be named for the later comparison to hold. The group and others get nothing.
        const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(path, privateFile));
        CatalogDocument doc;
        doc.createEmptyCatalog();
        QVERIFY(doc.save(path));
        QCOMPARE(QFile::permissions(path), privateFile);
    }

    void savingOverAFolderFails() {
        ProgramFolder folder;
        const QString path = folder.file(QStringLiteral("Shows.xml"));
        // The folder in the file's place is not empty, so the checks below can tell whether the
        // save removed or emptied it.
        QDir().mkpath(path + QStringLiteral("/inside"));
        CatalogDocument doc;
        doc.createEmptyCatalog();
        QString error;
        QVERIFY(!doc.save(path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Shows.xml"});
    }

    // Indentation grows with the depth on every line: deep nesting must not make the file
    // grow with the square of its depth. A catalog as the program writes it stays indented.
    void savedSizeStaysInProportion_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("indented");
        QTest::newRow("a catalog's three levels") << 3 << true;
        QTest::newRow("64 levels") << 64 << true;
        // With a tab for each level the start tags alone would need 1 + 2 + ... + 5000 tabs, about
        // 12.5 million bytes, for a document of about 65,000.
        QTest::newRow("5,000 levels") << 5000 << false;
    }
    void savedSizeStaysInProportion() {
        QFETCH(int, depth);
        QFETCH(bool, indented);
        QByteArray xml = "<Catalog><Item ID=\"1\">";
        // The listing is level 1, so the elements x fill levels 2 to depth - 1, which makes depth
        // - 2 of them: one for depth 3, 4998 for depth 5000.
        for (int i = 2; i < depth; ++i)
            xml += "<x a=\"1\">";
        for (int i = 2; i < depth; ++i)
            xml += "</x>";
        xml += "</Item><Item ID=\"2\"/></Catalog>";
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(xml));
        const QByteArray saved = doc.toBytes();
        QCOMPARE(saved.contains("\n\t<Item ID=\"2\""), indented);
        // The 100 bytes leave room for the declaration and small differences in how an empty
        // element is closed, but not for any layout that grows with the depth.
        if (!indented)
            QVERIFY(saved.size() < xml.size() + 100);
        CatalogDocument reloaded;
        QVERIFY(reloaded.loadBytes(saved));
        // Writing what was just written changes nothing, so repeated saves do not make a file
        // drift or grow.
        QCOMPARE(reloaded.toBytes(), saved);
        QCOMPARE(reloaded.selectNodes(QStringLiteral("//x")).size(),
                 size_t(std::max(0, depth - 2)));
    }

    // The listings are found walking from both ends of the catalog's children; every count
    // of children, odd or even, must give the Items in document order and nothing else.
    void listingsAreTheItemsInDocumentOrder() {
        for (int children = 0; children <= 7; ++children) {
            QByteArray xml = "<Catalog>";
            QStringList expected;
            for (int i = 0; i < children; ++i) {
                // Puts two nodes that are not listings in one step, so the number of nodes differs
                // from the loop count. Five steps give listings 0, 2 and 3, with a type and a
                // comment after 0 and again after 3.
                if (i % 3 == 1) {
                    xml += "<Type>x</Type><!-- note -->";
                } else {
                    xml += "<Item ID=\"" + QByteArray::number(i) + "\"/>";
                    expected << QString::number(i);
                }
            }
            CatalogDocument doc;
            // The lower-case element is the last child, so a walk from the end meets something
            // that is not a listing first, even when there are no others.
            QVERIFY(doc.loadBytes(xml + "<item ID=\"lower\"/></Catalog>"));
            QStringList ids;
            for (const pugi::xml_node item : doc.listings())
                ids << QString::fromUtf8(item.attribute("ID").value());
            QCOMPARE(ids, expected);
        }
    }

    void readingInPartsGivesTheListingsOfTheWhole_data() {
        QTest::addColumn<QByteArray>("xml");
        // With "either", splitting is allowed but not required, and the test asks only that the
        // outcome matches a whole read.
        QTest::addColumn<QString>("parted");  // "yes", "no", or "either"
        QTest::newRow("plain") << ManyListings(90) << "yes";
        // The listing inside the comment starts on its own line like a real one. A cut made there
        // would bring to life a listing that the whole document does not have.
        QTest::newRow("a comment holding a listing")
            << ManyListings(90, "\n\t<!-- old:\n\t<Item ID=\"c\"/>\n\t-->") << "either";
        QTest::newRow("CDATA holding a listing")
            << ManyListings(
                   90,
                   "\n\t<Item ID=\"d\"><Notes><![CDATA[\n\t<Item ID=\"e\"/>\n]]></Notes></Item>")
            << "either";
        QTest::newRow("a listing inside a listing")
            << ManyListings(90,
                            "\n\t<Item ID=\"f\"><Notes>x</Notes>\n\t<Item ID=\"g\"/>\n\t</Item>")
            << "either";
        // XML forbids a bare < in a value, though a lenient parser may accept it. The row does not
        // say which happens, just that both ways of reading judge alike.
        QTest::newRow("a value holding a tag")
            << ManyListings(90, "\n\t<Item ID=\"h\" Venue=\"a\n\t<Item b='1'/> c\"/>") << "either";
        // The element Open is never closed, and it starts two thirds into the file, where the
        // listings before it are already complete. Reading in parts must still fail as a whole.
        QTest::newRow("not well-formed far in")
            << ManyListings(90).replace("<Item ID=\"60\"", "<Item ID=\"60\"><Open") << "no";
        QTest::newRow("a comment after the end tag") << ManyListings(90) + "<!-- end -->"
                                                     << "no";
        QTest::newRow("no white space between listings")
            << ManyListings(90).replace("</Item>\n\t<Item", "</Item><Item") << "either";
        // Replaces the name in the start and the end tag alike, so the file stays well-formed and
        // only the root is wrong.
        QTest::newRow("no catalog") << ManyListings(90).replace("Catalog", "catalog") << "no";
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + ManyListings(90) << "yes";
        QTest::newRow("carriage returns") << ManyListings(90).replace("\n", "\r\n") << "yes";
        // A lone E9 is not valid UTF-8, and it occurs in every listing. Each part therefore needs
        // the encoding declared at the front of the file.
        QTest::newRow("windows-1252") << ManyListings(90)
                                             .replace("UTF-8", "windows-1252")
                                             .replace("Winterland", "Caf\xE9 Winterland")
                                      << "yes";
    }
    void readingInPartsGivesTheListingsOfTheWhole() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, parted);
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Other.xml"), xml);
        // The whole read sets the standard, in failure too: the result, the reason, the notice,
        // the root and each listing's text are compared with it, not with values in the table.
        CatalogDocument whole;
        CatalogDocument inParts;
        const bool loaded = whole.load(path);
        QCOMPARE(inParts.loadForReading(path, 200), loaded);
        QCOMPARE(inParts.loadReport().reason, whole.loadReport().reason);
        QCOMPARE(inParts.loadReport().changeNotice, whole.loadReport().changeNotice);
        QCOMPARE(bool(inParts.catalog()), bool(whole.catalog()));
        QCOMPARE(ListingTexts(inParts), ListingTexts(whole));
        if (parted != QLatin1String("either"))
            QCOMPARE(inParts.isReadInParts(), parted == QLatin1String("yes"));
    }

    void catalogReadInPartsIsNotWritten() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Other.xml"), ManyListings(90));
        CatalogDocument doc;
        QVERIFY(doc.loadForReading(path, 200));
        QVERIFY(doc.isReadInParts());
        QString error;
        // Saving under another name is refused as well, so the refusal depends on how the document
        // was read and not on which file it would replace.
        QVERIFY(!doc.save(folder.file(QStringLiteral("Copy.xml")), &error));
        QVERIFY(error.contains(QLatin1String("not written")));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("Copy.xml"))));
        // Loaded again as a whole, it is an ordinary document.
        QVERIFY(doc.load(path));
        QVERIFY(!doc.isReadInParts());
        QCOMPARE(doc.listings().size(), 90);
    }

    void findItemComparesTheWholeIdentifier() {
        CatalogDocument doc;
        // ID 12 stands before ID 1, so a compare by prefix would stop there, and a search for 2
        // inside it would succeed. Of the two listings with ID 1 the earlier one, at venue A, is
        // found.
        QVERIFY(
            doc.loadBytes("<Catalog><Item ID=\"12\"/><Type>1</Type><Item ID=\"1\" Venue=\"A\"/>"
                          "<Item ID=\"1\" Venue=\"B\"/></Catalog>"));
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("1")), "Venue"), QStringLiteral("A"));
        QVERIFY(!doc.findItem(QStringLiteral("2")));
        // An empty identifier finds nothing, rather than the first node without an ID.
        QVERIFY(!doc.findItem(QString()));
    }

    // The index is filled on every core: of two listings of one identifier, far apart, the
    // first in the file is still the one found.
    void findItemGivesTheFirstOfAnIdentifierInALargeCatalog() {
        QByteArray bytes = "<Catalog>";
        // The IDs start again after 20,000 listings, so ID 7 stands at positions 7 and 20007, and
        // the venue tells which of the two was found.
        for (int i = 0; i < 40000; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i % 20000) + "\" Venue=\"" +
                     (i < 20000 ? "first" : "second") + "\"/><Type>t</Type>";
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(bytes + "</Catalog>"));
        QCOMPARE(doc.listings().size(), 40000);
        for (const int id : {0, 1, 8191, 8192, 12345, 19999})
            QCOMPARE(AttributeText(doc.findItem(QString::number(id)), "Venue"),
                     QStringLiteral("first"));
        // The answers come in the order asked, one for each ID, with an empty node for an unknown
        // one. 20000 is one above the highest ID, so the third must be empty.
        const std::vector<pugi::xml_node> found = doc.findItems({"7", "19999", "20000"});
        QCOMPARE(AttributeText(found[0], "Venue"), QStringLiteral("first"));
        QCOMPARE(AttributeText(found[1], "Venue"), QStringLiteral("first"));
        QVERIFY(!found[2]);
    }

    // The index of IDs made from the listings the open walked: the first of an ID is found,
    // and listings that came or went before the first look-up are found as the document
    // holds them now.
    void indexIsMadeFromTheListingsTheOpenWalked_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("none") << QStringLiteral("none");
        QTest::newRow("the first of an ID removed") << QStringLiteral("removed");
        QTest::newRow("one added") << QStringLiteral("added");
        QTest::newRow("thousands cleaned away") << QStringLiteral("cleaned");
    }
    void indexIsMadeFromTheListingsTheOpenWalked() {
        QFETCH(QString, change);
        QByteArray bytes = "<Catalog>";
        // ID 5 is at position 5 as "first" and at 10005 as "second". Removing the earlier one must
        // bring up the later one.
        for (int i = 0; i < 20000; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i % 10000) + "\" Venue=\"" +
                     (i < 10000 ? "first" : "second") + "\"/>";
        for (int i = 0; i < 5000; ++i)
            bytes += "<Item/>";  // the cleaning before a save removes them
        CatalogDocument doc;
        QVERIFY(doc.loadBytes(bytes + "</Catalog>"));
        // Hands over the listings as they stand before the change. No look-up may come between
        // this and the change, or the index would already be made and the case untested.
        doc.setListingsForIndex(doc.listings());
        QString fiveIs = QStringLiteral("first");
        if (change == QStringLiteral("removed")) {
            const pugi::xml_node five = doc.catalog().find_child_by_attribute("Item", "ID", "5");
            // Told while the node is still in the tree. After remove_child the handle refers to
            // freed memory and must not be read.
            doc.itemRemoving(five);
            doc.catalog().remove_child(five);
            fiveIs = QStringLiteral("second");
        } else if (change == QStringLiteral("added")) {
            pugi::xml_node added = doc.catalog().append_child("Item");
            added.append_attribute("ID") = "77777";
            added.append_attribute("Venue") = "new";
            // Told once the new node has its ID, the value it is looked up by.
            doc.itemAdded(added);
        } else if (change == QStringLiteral("cleaned")) {
            // Takes the 5,000 empty listings out of 25,000. The list handed over before still
            // names them, so the index must not be built by reading those nodes.
            CleanXML(doc);
            QCOMPARE(doc.listings().size(), 20000);
        }
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("5")), "Venue"), fiveIs);
        for (const char* id : {"0", "4321", "9999"})
            QCOMPARE(AttributeText(doc.findItem(QString::fromLatin1(id)), "Venue"),
                     QStringLiteral("first"));
        // Without the added listing the look-up gives an empty node, and its venue reads as an
        // empty text.
        QCOMPARE(AttributeText(doc.findItem(QStringLiteral("77777")), "Venue"),
                 change == QStringLiteral("added") ? QStringLiteral("new") : QString());
    }

    // A large file is read in parts side by side: every byte must land where it belongs,
    // the part boundaries falling anywhere in a listing.
    void largeFileIsReadWhole() {
        ProgramFolder folder;
        QByteArray bytes = "<Catalog>";
        const QByteArray notes(601, 'n');  // 60,000 listings of this are about 38 MB
        const int count = 60000;
        // The number stands in the ID and again after the long note, so bytes put in the wrong
        // place show at either end of a listing. Its digits also vary the length, which keeps
        // listings from lining up with the parts.
        for (int i = 0; i < count; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i) + "\"><Notes>" + notes +
                     QByteArray::number(i) + "</Notes></Item>";
        bytes += "</Catalog>";
        const QString path = folder.write(QStringLiteral("Large.xml"), bytes);
        CatalogDocument doc;
        QVERIFY(doc.load(path));
        QCOMPARE(doc.listings().size(), count);
        int i = 0;
        // The count was checked above, so comparing each listing with its position also rules out
        // swapped or repeated ones.
        for (pugi::xml_node item : doc.catalog().children("Item")) {
            QCOMPARE(AttributeText(item, "ID"), QString::number(i));
            QCOMPARE(QByteArray(item.child("Notes").text().get()), notes + QByteArray::number(i));
            ++i;
        }
    }

    // The sample folder that make run opens: a catalog that shows every kind of listing, a
    // formats.ini that classifies every format it uses (so opening it asks nothing), an icon
    // for each format and the help page.
    void sampleFolderIsComplete() {
        const QString examples = QStringLiteral(TAPESHELF_EXAMPLES_DIR);
        CatalogDocument doc;
        QVERIFY(doc.load(examples + QStringLiteral("/Sample.xml")));
        QVERIFY(doc.catalog());

        QSet<QString> ids, types, formats;
        int withoutType = 0, wrongDate = 0, concertsWithoutDay = 0, multiLine = 0, oneLine = 0;
        QSet<QString> concertYears;
        for (pugi::xml_node item : doc.catalog().children("Item")) {
            const QString id = AttributeText(item, "ID");
            // toInt gives 0 for a text that is not a number, so this also refuses a missing or
            // empty ID.
            QVERIFY2(!ids.contains(id) && id.toInt() > 0, qPrintable(id));
            ids << id;
            const QString type = AttributeText(item, "Type");
            types << type;
            // A bool adds 1 or 0. This counts listings that lack the attribute altogether; one
            // with an empty value would not count.
            withoutType += item.attribute("Type").empty();
            wrongDate += AttributeText(item, "WrongDate") == QStringLiteral("1");
            if (type == QStringLiteral("Concert")) {
                concertYears << AttributeText(item, "Year");
                concertsWithoutDay += AttributeText(item, "Day").isEmpty();
            }
            if (!AttributeText(item, "Format").isEmpty())
                formats << AttributeText(item, "Format");
            const QString setList = ElementText(item.child("SetList"));
            multiLine += setList.contains(QStringLiteral("\\n"));
            // A set list on one line is one with a comma and no escaped line break, so a single
            // title counts as neither kind.
            oneLine += !setList.isEmpty() && !setList.contains(QStringLiteral("\\n")) &&
                       setList.contains(QLatin1Char(','));
        }
        QVERIFY(ids.size() >= 35 && ids.size() <= 45);
        for (const char* builtIn :
             {"Album", "Concert", "Bootleg", "Interview", "Outtakes", "Video"})
            QVERIFY2(types.contains(QString::fromLatin1(builtIn)), builtIn);
        QCOMPARE(withoutType, 1);
        QVERIFY(wrongDate >= 1);
        QVERIFY(concertYears.size() >= 10);
        QVERIFY(concertsWithoutDay >= 2);
        QVERIFY(multiLine >= 1);
        QVERIFY(oneLine >= 1);

        const pugi::xpath_node_set ownTypes = doc.selectNodes(QStringLiteral("/Catalog/Type"));
        QCOMPARE(int(ownTypes.size()), 1);
        // The catalog's own type must be in use by some listing, not just declared.
        QVERIFY(types.contains(ElementText(ownTypes.first().node())));
        QStringList sources;
        for (const pugi::xpath_node& source : doc.selectNodes(QStringLiteral("/Catalog/WebSource")))
            sources << ElementText(source.node());
        QCOMPARE(sources.size(), 2);
        QVERIFY(sources.filter(QStringLiteral("https://")).size() == 1);
        QVERIFY(sources.filter(QStringLiteral("http://")).size() == 1);

        // The parentheses around the set are needed: the preprocessor would otherwise split the
        // macro's arguments at the commas between the braces.
        QCOMPARE(formats, (QSet<QString>{"FLAC", "SHN", "MP3", "CD", "Tape", "DVD"}));
        ScriptedDialogs dialogs;
        clsINI formatsFile(dialogs);
        formatsFile.LoadINI(examples + QStringLiteral("/formats.ini"));
        for (const QString& format : formats) {
            const QString value = formatsFile.ReadString(QStringLiteral("Formats"), format);
            QVERIFY2(value == QStringLiteral("Lossless") || value == QStringLiteral("Lossy"),
                     qPrintable(format));
            const QImage icon(examples + QStringLiteral("/Formats/") + format +
                              QStringLiteral(".bmp"));
            // An image that could not be loaded has size 0 by 0, so this also catches a missing
            // icon.
            QCOMPARE(icon.size(), QSize(16, 16));
            QCOMPARE(icon.pixelColor(0, 0), QColor(192, 192, 192));
        }
        // The size of a missing file is 0, so this checks that the page exists and is more than a
        // stub.
        QVERIFY(QFileInfo(examples + QStringLiteral("/tapeshelf.html")).size() > 1000);
    }
};

// Runs without a display, which is enough here: QImage needs no GUI application. The class is
// declared in a .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(DocumentTest)
#include "test_document.moc"
