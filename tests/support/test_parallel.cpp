#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "support/ParallelFor.h"
#include "support/TextOrder.h"

// Work split over threads: every element is worked on once, in the range of its number.
class ParallelTest : public QObject {
    Q_OBJECT

  private slots:
    void everyElementIsWorkedOnOnce_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ranges");
        QTest::newRow("nothing") << 0 << 4;
        QTest::newRow("fewer elements than ranges") << 2 << 5;
        QTest::newRow("uneven split") << 1001 << 7;
        QTest::newRow("one range") << 50 << 1;
        QTest::newRow("a range for each") << 8 << 8;
    }
    void everyElementIsWorkedOnOnce() {
        QFETCH(int, count);
        QFETCH(int, ranges);
        std::vector<std::atomic<int>> times(static_cast<size_t>(count));
        std::vector<std::atomic<int>> rangeOf(static_cast<size_t>(count));
        // Checked afterwards, on this thread: the work runs on others.
        ParallelFor(count, ranges, [&](int range, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                ++times[size_t(i)];
                rangeOf[size_t(i)] = range;
            }
        });
        for (int i = 0; i < count; ++i) {
            QCOMPARE(times[size_t(i)].load(), 1);
            QVERIFY(rangeOf[size_t(i)] >= 0 && rangeOf[size_t(i)] < ranges);
            if (i > 0)
                QVERIFY(rangeOf[size_t(i)] >= rangeOf[size_t(i - 1)]);  // ranges are contiguous
        }
    }

    // The helper threads are shared: a range that splits its own work, and two threads that
    // split theirs at once, each get every element worked on once, without waiting forever
    // for helpers that are busy with the other.
    void callsWithinRangesAndSideBySideFinish() {
        constexpr int kOuter = 40, kInner = 500;
        const auto splitTwice = [&](std::vector<std::atomic<int>>& times) {
            ParallelFor(kOuter, kOuter, [&](int, int begin, int end) {
                for (int outer = begin; outer < end; ++outer)
                    ParallelFor(kInner, 16, [&](int, int first, int last) {
                        for (int inner = first; inner < last; ++inner)
                            ++times[size_t(outer * kInner + inner)];
                    });
            });
        };
        std::vector<std::atomic<int>> mine(kOuter * kInner), other(kOuter * kInner);
        std::thread second([&] { splitTwice(other); });
        splitTwice(mine);
        second.join();
        for (size_t i = 0; i < mine.size(); ++i) {
            QCOMPARE(mine[i].load(), 1);
            QCOMPARE(other[i].load(), 1);
        }
    }

    void rangeCountFollowsTheWork() {
        QCOMPARE(RangeCount(0, 100), 1);
        QCOMPARE(RangeCount(150, 100), 1);
        QVERIFY(RangeCount(100000, 100) >= 1);
        QVERIFY(RangeCount(100000, 100) <= std::max(1, QThread::idealThreadCount()));
    }

    // Sorted on many cores, texts that differ only in case (and texts that are equal) keep
    // the order they had, as in the sort on one.
    void parallelSortKeepsTheOneCoreOrder_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("nothing") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("one range") << 5000;
        QTest::newRow("ranges merged") << 100003;
    }
    void parallelSortKeepsTheOneCoreOrder() {
        QFETCH(int, count);
        struct Entry {
            QString text;
            int index = 0;
        };
        QRandomGenerator random(1977);
        const QStringList words{
            "Fillmore",    "fillmore",    "FILLMORE",    "Winterland", "winterland",
            "Barton Hall", "\u00c9glise", "\u00e9glise", "",           "a"};
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(
                {words[random.bounded(int(words.size()))] + QString::number(random.bounded(50)),
                 i});
        std::vector<Entry> serial = entries;
        std::vector<char16_t> keys;
        const auto textOf = [](const Entry& entry) { return QStringView(entry.text); };
        StableSortByFoldedText(serial, textOf, keys);
        ParallelStableSortByFoldedText(entries, textOf);
        QCOMPARE(entries.size(), serial.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].index, serial[i].index);
            QCOMPARE(entries[i].text, serial[i].text);
        }
    }
};

QTEST_MAIN(ParallelTest)
#include "test_parallel.moc"
