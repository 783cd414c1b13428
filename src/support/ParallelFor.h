#pragma once

#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>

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

namespace parallel {

// Runs `run(range)` for each range from 0 to `ranges` - 1 side by side, the first on the calling
// thread, the others on whichever is free of it and the helper threads, and returns when all
// are done. The helpers are kept from one call to the next: a thread that ends gives its stack back
// to the system, which then interrupts every core the program runs on so that each forgets the
// stack's mapping, and a save or an open of a million listings splits its work hundreds of times.
void RunRanges(int ranges, const std::function<void(int)>& run);

}  // namespace parallel

// Runs `work(range, begin, end)` for each of `ranges` contiguous ranges of [0, count), side by
// side on the calling thread (which runs the first) and the helper threads, and returns when
// all are done. A call made while the helpers are busy (by another call, or from within a
// range) runs what they cannot take on its own thread. `work` must not throw, nor touch
// anything another range touches.
template <typename Work>
void ParallelFor(int count, int ranges, const Work& work) {
    ranges = std::max(1, ranges);
    const int size = RangeSize(count, ranges);
    const auto runRange = [&](int range) {
        const int begin = std::min(count, range * size);
        work(range, begin, std::min(count, begin + size));
    };
    if (ranges == 1) {
        runRange(0);
        return;
    }
    parallel::RunRanges(ranges, runRange);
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
