#include "support/ParallelFor.h"

#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace parallel {

namespace {

QThreadPool& Helpers() {
    // A pool of its own: the global one is the window's (which keeps it to one thread). Never
    // destroyed, as a call may come until the program's last moment; idle threads end with
    // the process.
    static QThreadPool* const pool = [] {
        auto* helpers = new QThreadPool;
        helpers->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return helpers;
    }();
    return *pool;
}

// The ranges 1 and up of one call, taken one at a time by whichever thread is free: the
// helpers and the calling thread. Held by each helper's task, so that a task that starts only
// after every range is done finds none left and touches nothing of the call.
class RangeTurns {
  public:
    RangeTurns(int ranges, const std::function<void(int)>& run) : ranges_(ranges), run_(run) {}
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
    const std::function<void(int)>& run_;  // the caller's, alive until every range is done
    std::atomic<int> next_{1};
    std::atomic<int> done_{0};
    std::mutex mutex_;
    std::condition_variable allDoneChanged_;
    bool allDone_ = false;
};

}  // namespace

void RunRanges(int ranges, const std::function<void(int)>& run) {
    if (ranges <= 1) {
        run(0);
        return;
    }
    const auto turns = std::make_shared<RangeTurns>(ranges, run);
    const int helpers = std::min(ranges - 1, Helpers().maxThreadCount());
    for (int h = 0; h < helpers; ++h)
        Helpers().start([turns] { turns->takeAll(); });
    run(0);
    turns->takeAll();
    turns->waitForAll();
}

}  // namespace parallel
