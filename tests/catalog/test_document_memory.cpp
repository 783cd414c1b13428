#include <QElapsedTimer>
#include <QTest>
#include <cstring>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/DocumentMemory.h"
#include "catalog/modXMLSubs.h"

// The documents' memory: pages handed out from blocks of large pages, never one page twice,
// every page and block given back; the documents built in it whole, on many threads at once.
class DocumentMemoryTest : public QObject {
    Q_OBJECT

    static DocumentMemory::Usage usage() { return DocumentMemory::usage(); }

  private slots:
    void initTestCase() {
        if (!DocumentMemory::install())
            QSKIP("this system offers no large pages: pugixml keeps the C library's memory");
    }

    void pagesAreHandedOutOnceAndGivenBack() {
        const DocumentMemory::Usage before = usage();
        // Three blocks and a few pages more, each page marked with its number.
        const size_t count = 3 * (DocumentMemory::kBlockBytes / DocumentMemory::kPageBytes) + 5;
        std::vector<void*> pages;
        for (size_t i = 0; i < count; ++i) {
            void* page = DocumentMemory::allocate(DocumentMemory::kPageBytes);
            QVERIFY(page);
            std::memset(page, int(i % 251), DocumentMemory::kPageBytes);
            pages.push_back(page);
        }
        QCOMPARE(usage().pages, before.pages + qint64(count));
        QVERIFY(usage().blocks >= 4);
        for (size_t i = 0; i < count; ++i) {
            const auto* bytes = static_cast<const unsigned char*>(pages[i]);
            QVERIFY2(bytes[0] == i % 251 && bytes[DocumentMemory::kPageBytes - 1] == i % 251,
                     "a page was handed out twice");
        }
        // Given back out of order; a page given back is handed out again.
        for (size_t i = 0; i < count; i += 2)
            DocumentMemory::deallocate(pages[i]);
        void* again = DocumentMemory::allocate(DocumentMemory::kPageBytes);
        QVERIFY(std::find(pages.begin(), pages.end(), again) != pages.end());
        DocumentMemory::deallocate(again);
        for (size_t i = 1; i < count; i += 2)
            DocumentMemory::deallocate(pages[i]);
        QCOMPARE(usage().pages, before.pages);
        QVERIFY2(usage().blocks <= std::max(before.blocks, 1), "empty blocks were kept");
    }

    // Pages made ready come from the blocks made ready; those not used go back.
    void pagesMadeReadyAreUsedOrGivenBack() {
        const size_t pagesPerBlock = DocumentMemory::kBlockBytes / DocumentMemory::kPageBytes;
        std::vector<void*> pages;
        pages.push_back(DocumentMemory::allocate(DocumentMemory::kPageBytes));
        const DocumentMemory::Usage before = usage();
        DocumentMemory::prepare(4 * DocumentMemory::kBlockBytes);
        QVERIFY(usage().blocks >= before.blocks + 3);
        const int ready = usage().blocks;
        for (size_t i = 0; i < 2 * pagesPerBlock; ++i)
            pages.push_back(DocumentMemory::allocate(DocumentMemory::kPageBytes));
        QCOMPARE(usage().blocks, ready);
        DocumentMemory::prepare(DocumentMemory::kPageBytes);  // there is room: nothing more
        QCOMPARE(usage().blocks, ready);
        DocumentMemory::trim();
        QVERIFY(usage().blocks < ready);
        for (void* page : pages)
            DocumentMemory::deallocate(page);
        DocumentMemory::trim();
        QVERIFY(usage().blocks <= 1);
        QCOMPARE(usage().pages, before.pages - 1);
    }

    void otherSizesComeFromElsewhere() {
        const DocumentMemory::Usage before = usage();
        void* small = DocumentMemory::allocate(100);
        void* large = DocumentMemory::allocate(DocumentMemory::kLargeBytes + 1);
        QVERIFY(small && large);
        std::memset(large, 1, DocumentMemory::kLargeBytes + 1);
        QCOMPARE(usage().pages, before.pages);
        QCOMPARE(usage().large, before.large + 1);
        DocumentMemory::deallocate(small);
        DocumentMemory::deallocate(large);
        DocumentMemory::deallocate(nullptr);
        QCOMPARE(usage().large, before.large);
    }

    // A large text is in memory when it is handed out: each of its large pages was touched
    // (on several threads), so the copy into it does not wait for the system to clear them.
    void largeTextsAreTouchedBeforeUse() {
#ifdef __linux__
        const size_t largePage = size_t(2) << 20;
        const size_t bytes = 16 * largePage + 100;
        auto* large = static_cast<char*>(DocumentMemory::allocate(bytes));
        QVERIFY(large);
        unsigned char resident = 0;
        for (size_t offset = 0; offset < bytes; offset += largePage) {
            QCOMPARE(mincore(large + offset, 1, &resident), 0);
            QVERIFY2(resident & 1, qPrintable(QString::number(offset / largePage)));
        }
        QCOMPARE(large[bytes - 1], '\0');
        DocumentMemory::deallocate(large);
#else
        QSKIP("large pages are made ready on Linux only");
#endif
    }

    // Texts made ready for their sizes are handed out to requests of those sizes, their pages
    // in memory by the time the build reaches them; a request of another size is mapped anew,
    // and the texts not asked for go back.
    void textsMadeReadyAreTakenBySize() {
        const DocumentMemory::Usage before = usage();
        const size_t first = DocumentMemory::kLargeBytes + 1,
                     second = 3 * DocumentMemory::kLargeBytes;
        DocumentMemory::prepare(0, {first, second, 100});  // a small one is never asked for
        QCOMPARE(usage().readyTexts, before.readyTexts + 2);
        auto* taken = static_cast<char*>(DocumentMemory::allocate(first));
        QVERIFY(taken);
        QCOMPARE(usage().readyTexts, before.readyTexts + 1);
#ifdef __linux__
        QElapsedTimer waited;
        waited.start();
        for (unsigned char resident = 0; !(resident & 1); QTest::qWait(1)) {
            QCOMPARE(mincore(taken, 1, &resident), 0);
            QVERIFY2(waited.elapsed() < 10000, "the text's pages were never asked for");
        }
#endif
        std::memset(taken, 1, first);
        void* other = DocumentMemory::allocate(2 * DocumentMemory::kLargeBytes);
        QVERIFY(other);
        QCOMPARE(usage().readyTexts, before.readyTexts + 1);
        QCOMPARE(usage().large, before.large + 2);
        DocumentMemory::trim();
        QCOMPARE(usage().readyTexts, 0);
        QCOMPARE(taken[first - 1], '\1');  // the text handed out stays
        DocumentMemory::deallocate(taken);
        DocumentMemory::deallocate(other);
        QCOMPARE(usage().large, before.large);
    }

    // A large catalog read as a whole, or parsed in parts side by side, while small documents
    // come and go on other threads.
    void documentsAreWholeOnManyThreads_data() {
        QTest::addColumn<bool>("inParts");
        QTest::newRow("read whole") << false;
        QTest::newRow("parsed in parts") << true;
    }
    void documentsAreWholeOnManyThreads() {
        QFETCH(bool, inParts);
        const DocumentMemory::Usage before = usage();
        ProgramFolder folder;
        QByteArray bytes = "<Catalog>";
        const int count = 120000;  // about 22 MB: read and parsed in parts
        for (int i = 0; i < count; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i) +
                     "\" Venue=\"Hall of a long name\"><Notes>Notes of " + QByteArray::number(i) +
                     "</Notes></Item>\n";
        bytes += "</Catalog>";
        const QString path = folder.write(QStringLiteral("Large.xml"), bytes);
        {
            std::vector<std::thread> others;
            std::vector<int> wrong(4, 0);
            for (int t = 0; t < 4; ++t)
                others.emplace_back([t, &wrong] {
                    for (int round = 0; round < 50; ++round) {
                        CatalogDocument small;
                        QByteArray text = "<Catalog>";
                        for (int i = 0; i < 400; ++i)
                            text += "<Item ID=\"" + QByteArray::number(i) + "\"/>";
                        small.loadBytes(text + "</Catalog>");
                        wrong[size_t(t)] += small.listings().size() != 400;
                    }
                });
            CatalogDocument doc;
            const bool loaded =
                inParts ? doc.loadForReading(path, qsizetype(1) << 20) : doc.load(path);
            for (std::thread& other : others)
                other.join();
            QVERIFY(loaded);
            QCOMPARE(doc.isReadInParts(), inParts);
            QVERIFY(usage().pages > before.pages);
            QCOMPARE(wrong, std::vector<int>(4, 0));
            QCOMPARE(doc.listings().size(), count);
            int i = 0;
            for (pugi::xml_node item : doc.listings()) {
                QCOMPARE(AttributeText(item, "ID"), QString::number(i));
                QCOMPARE(AttributeText(item, "Venue"), QStringLiteral("Hall of a long name"));
                QCOMPARE(QByteArray(item.child("Notes").text().get()),
                         "Notes of " + QByteArray::number(i));
                ++i;
            }
        }
        QCOMPARE(usage().pages, before.pages);
        QCOMPARE(usage().large, before.large);
    }
};

QTEST_GUILESS_MAIN(DocumentMemoryTest)
#include "test_document_memory.moc"
