#include <QElapsedTimer>
#include <QTest>
#include <cstring>

#include "support/LargePages.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

// Large pages asked for ahead of a thread that fills them: the pages not yet written come to
// be in memory, and those already written keep what they hold.
class LargePagesTest : public QObject {
    Q_OBJECT

  private slots:
    void pagesAskedForAheadKeepWhatIsWritten() {
#ifdef __linux__
        constexpr int kPages = 16;
        const size_t bytes = kPages * kLargePageBytes;
        // Mapped a page longer, so that whole large pages fit inside.
        void* mapping = ::mmap(nullptr, bytes + kLargePageBytes, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        auto* base = reinterpret_cast<char*>(
            (reinterpret_cast<uintptr_t>(mapping) + kLargePageBytes - 1) & ~(kLargePageBytes - 1));
        const auto page = [&](int i) { return base + size_t(i) * kLargePageBytes; };
        // Every other page written at its first and last byte, as a filling thread that got
        // there first would have.
        for (int i = 0; i < kPages; i += 2) {
            page(i)[0] = char('a' + i);
            page(i)[kLargePageBytes - 1] = char('A' + i);
        }
        {
            LargePagesAhead ahead;
            if (!ahead.start({{base, 8 * kLargePageBytes}, { page(8), 8 * kLargePageBytes }})) {
                ::munmap(mapping, bytes + kLargePageBytes);
                QSKIP("this system cannot be asked for pages ahead (a kernel before 5.14)");
            }
            QElapsedTimer waited;
            waited.start();
            for (int i = 1; i < kPages; i += 2) {
                unsigned char resident = 0;
                while (::mincore(page(i), 1, &resident) == 0 && !(resident & 1) &&
                       waited.elapsed() < 10000)
                    QTest::qWait(1);
                QVERIFY2(resident & 1, qPrintable(QStringLiteral("page %1").arg(i)));
            }
        }
        for (int i = 0; i < kPages; ++i) {
            QCOMPARE(page(i)[0], i % 2 ? '\0' : char('a' + i));
            QCOMPARE(page(i)[kLargePageBytes - 1], i % 2 ? '\0' : char('A' + i));
        }
        ::munmap(mapping, bytes + kLargePageBytes);
#else
        QSKIP("pages are asked for ahead on Linux only");
#endif
    }
};

QTEST_GUILESS_MAIN(LargePagesTest)
#include "test_large_pages.moc"
