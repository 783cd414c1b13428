#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <thread>

#include "catalog/CatalogContents.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogPreload.h"
#include "catalog/ListingSummary.h"
#include "catalog/SummarizedContents.h"
#include "catalog/modXMLSubs.h"

// Reading the catalog ahead while the program starts: what is read must be what opening the
// file reads, and a file that changed in between must be read again.
class PreloadTest : public QObject {
    Q_OBJECT

    // Listings, types and web sources mixed with comments, text and elements of other names.
    static QByteArray Catalog(const char* firstVenue = "Winterland") {
        return QByteArray(
                   "<?xml version=\"1.0\"?>\n<Catalog>\n"
                   "  <Type>Radio Show</Type>\n"
                   "  <Item ID=\"1\" Year=\"1977\" Venue=\"") +
               firstVenue +
               "\"/>\n"
               "  <!-- <Type>not one</Type> -->\n"
               "  <WebSource>http://example.org/a</WebSource>\n"
               "  <Item ID=\"2\" Type=\"Radio Show\" Year=\"1980\"/>\n"
               "  <Other><Item ID=\"9\"/><Type>nested</Type></Other>\n"
               "  <Type>Soundboard</Type>\n"
               "  <Item ID=\"3\" Type=\"Album\"/>\n"
               "  <WebSource>http://example.org/b</WebSource>\n"
               "</Catalog>\n";
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    static QStringList Texts(const QVector<pugi::xml_node>& nodes) {
        QStringList texts;
        for (const pugi::xml_node node : nodes)
            texts << (QString::fromUtf8(node.name()) + QLatin1Char(' ') +
                      QString::fromUtf8(node.attribute("ID").value()) + ElementText(node));
        return texts;
    }

    static QVector<pugi::xml_node> SelectedNodes(const CatalogDocument& document,
                                                 const char* xpath) {
        QVector<pugi::xml_node> nodes;
        for (const pugi::xpath_node& found : document.selectNodes(QString::fromLatin1(xpath)))
            nodes << found.node();
        return nodes;
    }

    static QStringList Selected(const CatalogDocument& document, const char* xpath) {
        return Texts(SelectedNodes(document, xpath));
    }

  private slots:
    // One walk finds what the queries of the catalog's children find, in the same order.
    void contentsAreWhatTheQueriesSelect() {
        CatalogDocument document;
        QVERIFY(document.loadBytes(Catalog()));
        const CatalogContents contents = ReadSummarizedContents(document.catalog()).contents;
        QCOMPARE(Texts(contents.listings), Selected(document, "/Catalog/Item"));
        QCOMPARE(Texts(contents.types), Selected(document, "/Catalog/Type"));
        QCOMPARE(Texts(contents.webSources), Selected(document, "/Catalog/WebSource"));
        QCOMPARE(Texts(contents.types), QStringList({"Type Radio Show", "Type Soundboard"}));
        QCOMPARE(contents.listings.size(), 3);

        // Another root is no catalog: nothing is read from it.
        QVERIFY(document.loadBytes("<Other><Item ID=\"1\"/><Type>x</Type></Other>"));
        const CatalogContents none = ReadSummarizedContents(document.catalog()).contents;
        QVERIFY(none.listings.isEmpty() && none.types.isEmpty() && none.webSources.isEmpty());
    }

    // A catalog of `children` children of every kind, listings among them without an ID,
    // with one ID twice, of a type the catalog defines and with a venue beyond ASCII.
    static QByteArray ManyChildren(int children) {
        QByteArray xml = "<Catalog>";
        for (int i = 0; i < children; ++i) {
            const QByteArray n = QByteArray::number(i);
            switch (i % 9) {
                case 0:
                    xml += "<Type>Type " + n + "</Type>";
                    break;
                case 1:
                    xml += "<!-- " + n + " -->";
                    break;
                case 2:
                    xml += "<WebSource>http://example.org/" + n + "</WebSource>";
                    break;
                case 3:
                    xml += "<Other ID=\"" + n + "\"/>";
                    break;
                case 4:
                    xml += "<Item Year=\"1970\" Venue=\"No ID " + n + "\"/>";
                    break;
                case 5:
                    xml += "<Item ID=\"" + QByteArray::number(i % 90) + "\" Type=\"Type 0\" " +
                           "Venue=\"Caf\xc3\xa9 " + n + "\" Format=\"FLAC\"/>";
                    break;
                default:
                    xml += "<Item ID=\"" + n + "\" Type=\"Album\" Year=\"" +
                           QByteArray::number(1960 + i % 40) + "\" Venue=\"Hall " + n +
                           "\" Format=\"MP3\" WrongDate=\"" + QByteArray::number(i % 2) + "\"/>";
            }
        }
        return xml + "</Catalog>";
    }

    static QString Described(const ListingSummary& s) {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(s.key, s.name, s.type, s.format, s.wrongDate)
            .arg(s.year)
            .arg(s.wrongDated)
            .arg(s.builtInType)
            .arg(s.keyHash == (s.key.isEmpty() ? 0 : ListingKeyHash(s.key)));
    }

    // The read that sorts and summarizes the children while it walks them makes what the
    // queries of each kind and the summaries of the listings they select make, however the
    // runs it hands out fall: runs from both ends, ends that meet inside a run or between
    // two, and catalogs of no run. So does the walk for the children of one name.
    void summarizedContentsAreTheSeparateReads() {
        for (const int children : {0, 1, 2, 3, 2047, 2048, 2049, 4097, 9001}) {
            CatalogDocument document;
            QVERIFY(document.loadBytes(ManyChildren(children)));
            CatalogContents separate;
            separate.listings = SelectedNodes(document, "/Catalog/Item");
            separate.types = SelectedNodes(document, "/Catalog/Type");
            separate.webSources = SelectedNodes(document, "/Catalog/WebSource");
            const ListingSummaries summaries(separate.listings);
            const SummarizedContents read = ReadSummarizedContents(document.catalog());
            QCOMPARE(read.contents.listings, separate.listings);
            // The walk for one kind, from both ends, finds what the query does.
            QCOMPARE(ChildrenNamed(document.catalog(), "Type"), separate.types);
            QCOMPARE(ChildrenNamed(document.catalog(), "WebSource"), separate.webSources);
            QCOMPARE(read.contents.types, separate.types);
            QCOMPARE(read.contents.webSources, separate.webSources);
            QVERIFY(read.summaries);
            QCOMPARE(read.summaries->size(), summaries.size());
            QStringList expected, byIndex, inTurn;
            for (int i = 0; i < summaries.size(); ++i) {
                QCOMPARE((*read.summaries)[i].item, separate.listings[i]);
                expected << Described(summaries[i]);
                byIndex << Described((*read.summaries)[i]);
            }
            // In pieces that begin and end inside runs and between them.
            const int n = summaries.size();
            int pieceEnds[] = {0, 1, n / 3, n - 1, n};
            for (int& end : pieceEnds)
                end = std::clamp(end, 0, n);
            std::sort(std::begin(pieceEnds), std::end(pieceEnds));
            for (int p = 1; p < int(std::size(pieceEnds)); ++p)
                read.summaries->forEachIn(pieceEnds[p - 1], pieceEnds[p],
                                          [&](int i, const ListingSummary& summary) {
                                              QCOMPARE(i, inTurn.size());
                                              inTurn << Described(summary);
                                          });
            QCOMPARE(byIndex, expected);
            QCOMPARE(inTurn, expected);
        }
        // No catalog: nothing.
        const SummarizedContents none = ReadSummarizedContents(pugi::xml_node());
        QVERIFY(none.contents.listings.isEmpty() && none.contents.types.isEmpty());
        QCOMPARE(none.summaries->size(), 0);
        QVERIFY(ChildrenNamed(pugi::xml_node(), "Type").isEmpty());
    }

    void preloadReadsWhatOpeningReads() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shows.xml"));
        Write(path, Catalog());
        CatalogPreload preload(path);
        std::optional<CatalogPreload::Result> read =
            preload.take(dir.path() + QStringLiteral("/./Shows.xml"));
        QVERIFY(read);
        QVERIFY(read->loaded);
        CatalogDocument direct;
        QVERIFY(direct.load(path));
        QCOMPARE(read->document->toBytes(), direct.toBytes());
        QCOMPARE(Texts(read->contents.types), Selected(direct, "/Catalog/Type"));
        QCOMPARE(read->contents.listings.size(), 3);
        // The listings found belong to the document handed over, and so do their summaries.
        QCOMPARE(read->contents.listings[0], read->document->catalog().child("Item"));
        QVERIFY(read->summaries);
        QCOMPARE(read->summaries->size(), 3);
        QCOMPARE((*read->summaries)[1].key.toString(), QStringLiteral("s2"));
        QCOMPARE((*read->summaries)[0].name.toString(),
                 DisplayName(read->document->catalog().child("Item")));
        // Once only.
        QVERIFY(!preload.take(path));
    }

    // Anything but the file read ahead, as it was, is read by the open itself.
    void anotherOrChangedFileIsNotTaken() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shows.xml"));
        Write(path, Catalog());
        Write(dir.filePath(QStringLiteral("Other.xml")), Catalog());
        {
            CatalogPreload preload(path);
            QVERIFY(!preload.take(dir.filePath(QStringLiteral("Other.xml"))));
        }
        {
            CatalogPreload preload(path);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Write(path, Catalog("Fillmore"));  // the same size, written later
            QVERIFY(!preload.take(path));
        }
        {
            CatalogPreload preload(path);
            QVERIFY(QFile::remove(path));
            QVERIFY(!preload.take(path));
        }
        // A file that does not exist is no preload: the open says so itself.
        CatalogPreload missing(dir.filePath(QStringLiteral("Missing.xml")));
        QVERIFY(!missing.take(dir.filePath(QStringLiteral("Missing.xml"))));
    }

    // A file that is no catalog is handed over as the load found it: the open tells the user.
    void notACatalogIsHandedOverUnread() {
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("Broken.xml"));
        Write(broken, "<Catalog><Item ID=\"1\"></Catalog>");
        CatalogPreload preload(broken);
        std::optional<CatalogPreload::Result> read = preload.take(broken);
        QVERIFY(read);
        QVERIFY(!read->loaded);
        QVERIFY(!read->summaries);
        QVERIFY(read->contents.listings.isEmpty());

        const QString other = dir.filePath(QStringLiteral("Other.xml"));
        Write(other, "<Shows><Item ID=\"1\"/></Shows>");
        CatalogPreload otherRoot(other);
        read = otherRoot.take(other);
        QVERIFY(read && read->loaded);
        QVERIFY(!read->document->catalog());
        QVERIFY(!read->summaries);
    }
};

QTEST_GUILESS_MAIN(PreloadTest)
#include "test_preload.moc"
