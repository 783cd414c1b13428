#pragma once

#include <QThread>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// How many ranges of at least `smallestRange` elements [0, count) is best split into: one per
// core at most, and one when the work is small (starting threads costs more than it).
inline int RangeCount(int count, int smallestRange) {
    const int cores = std::max(1, QThread::idealThreadCount());
    return std::clamp(count / std::max(1, smallestRange), 1, cores);
}

// How many elements each of `ranges` ranges of [0, count) holds (the last may hold fewer):
// element i is in range i / RangeSize.
inline int RangeSize(int count, int ranges) {
    return (count + std::max(1, ranges) - 1) / std::max(1, ranges);
}

// Runs `work(range, begin, end)` for each of `ranges` contiguous ranges of [0, count), each
// on a thread of its own (the first on the calling thread), and returns when all are done.
// `work` must not throw, nor touch anything another range touches.
template <typename Work>
void ParallelFor(int count, int ranges, const Work& work) {
    ranges = std::max(1, ranges);
    const int size = RangeSize(count, ranges);
    std::vector<std::thread> threads;
    threads.reserve(size_t(ranges - 1));
    for (int r = 1; r < ranges; ++r) {
        const int begin = std::min(count, r * size);
        const int end = std::min(count, begin + size);
        try {
            threads.emplace_back([&work, r, begin, end] { work(r, begin, end); });
        } catch (const std::system_error&) {
            work(r, begin, end);  // no thread to spare: this range runs here
        }
    }
    work(0, 0, std::min(count, size));
    for (std::thread& thread : threads)
        thread.join();
}

// Runs `work(chunk, begin, end)` for each chunk of `chunkSize` elements of [0, count) (the last
// may hold fewer), on up to one thread per core, each taking the next chunk when it is done
// with one: for work whose elements take unequal times, which equal ranges would leave to the
// slowest. `work` must not throw, nor touch anything another chunk touches.
template <typename Work>
void ParallelForChunks(int count, int chunkSize, const Work& work) {
    chunkSize = std::max(1, chunkSize);
    const int chunks = (count + chunkSize - 1) / chunkSize;
    std::atomic<int> next{0};
    ParallelFor(chunks, RangeCount(chunks, 2), [&](int, int, int) {
        for (int chunk = next.fetch_add(1); chunk < chunks; chunk = next.fetch_add(1))
            work(chunk, chunk * chunkSize, std::min(count, (chunk + 1) * chunkSize));
    });
}
