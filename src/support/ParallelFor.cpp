#include "support/ParallelFor.h"

#include <QThreadPool>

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

}  // namespace

void StartOnHelper(std::function<void()> task) {
    Helpers().start(std::move(task));
}

int HelperCount() {
    return Helpers().maxThreadCount();
}

}  // namespace parallel
