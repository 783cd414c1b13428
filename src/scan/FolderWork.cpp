/*
 * Spreads the indices below `count` over several threads, the caller's own among them. Each takes
 * the next free index from a shared counter until none is left or the work is cancelled.
 */
#include "scan/FolderWork.h"

#include <QThread>
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

void RunFolderWork(int count, WorkProgress& progress, const std::function<void(int)>& work,
                   int threads) {
    std::atomic_int next{0};
    const auto run = [&] {
        for (;;) {
            if (progress.cancelled())
                return;
            const int i = next.fetch_add(1);
            if (i >= count)
                return;
            work(i);
            progress.stepDone();
        }
    };
    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());
    // No more threads than indices: 8 threads for a count of 3 become 3. The inner max keeps the
    // range valid when `count` is 0.
    threads = std::clamp(threads, 1, std::max(1, count));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no thread to spare: the ones started and this one do the work
        }
    }
    run();
    for (std::thread& worker : workers)
        worker.join();
}
