#pragma once

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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

// The threads that ParallelFor's ranges run on besides the calling one. They are kept from
// one call to the next: a thread that ends gives its stack back to the system, which then
// interrupts every core the program runs on so that each forgets the stack's mapping, and a
// save or an open of a million listings splits its work hundreds of times.
namespace parallel {

// Starts `task` on one of the helper threads, or queues it until one is free.
void StartOnHelper(std::function<void()> task);
// How many helper threads there are at most.
int HelperCount();

// The ranges 1 and up of one ParallelFor call, taken one at a time by whichever thread is
// free: the helpers and the calling thread. Held by each helper's task, so that a task that
// starts only after every range is done finds none left and touches nothing of the call.
class RangeTurns {
  public:
    RangeTurns(int ranges, std::function<void(int)> run) : ranges_(ranges), run_(std::move(run)) {}
    // Runs the ranges that no thread has taken yet, until none is left.
    void takeAll() {
        for (int range = next_.fetch_add(1); range < ranges_; range = next_.fetch_add(1)) {
            run_(range);
            if (done_.fetch_add(1) + 1 == ranges_ - 1) {
                const std::lock_guard<std::mutex> lock(mutex_);
                allDone_ = true;
                allDoneChanged_.notify_all();
            }
        }
    }
    void waitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        allDoneChanged_.wait(lock, [&] { return allDone_; });
    }

  private:
    const int ranges_;
    const std::function<void(int)> run_;
    std::atomic<int> next_{1};
    std::atomic<int> done_{0};
    std::mutex mutex_;
    std::condition_variable allDoneChanged_;
    bool allDone_ = false;
};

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
    const auto turns = std::make_shared<parallel::RangeTurns>(ranges, runRange);
    const int helpers = std::min(ranges - 1, parallel::HelperCount());
    for (int h = 0; h < helpers; ++h)
        parallel::StartOnHelper([turns] { turns->takeAll(); });
    runRange(0);
    turns->takeAll();
    turns->waitForAll();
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
