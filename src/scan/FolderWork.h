#pragma once

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>

// How far a long piece of work has come, and the request to stop it. The worker threads
// write it, the progress dialog or the command line read it; every member is safe to use
// from any thread.
class WorkProgress {
  public:
    void setTotal(int total) { total_.store(total); }
    void stepDone() { done_.fetch_add(1); }
    void stepsDone(int count) { done_.fetch_add(count); }
    int total() const { return total_.load(); }
    int done() const { return done_.load(); }

    // What is being worked on, for the progress dialog's line of text.
    void setCurrent(const QString& text) {
        const QMutexLocker lock(&mutex_);
        current_ = text;
    }
    QString current() const {
        const QMutexLocker lock(&mutex_);
        return current_;
    }

    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(); }
    // For code that only needs to look at the flag.
    const std::atomic_bool* cancelFlag() const { return &cancelled_; }

  private:
    std::atomic_int total_{0};
    std::atomic_int done_{0};
    std::atomic_bool cancelled_{false};
    mutable QMutex mutex_;
    QString current_;
};

// Runs `work(i)` for every i in [0, count) on worker threads, one folder (one i) at a time
// per thread, so that each folder's files are read one after the other while several
// folders are read at once. Each finished i is a step of `progress`; after a cancel no new
// i is started. `threads` 0 takes one thread per core. Returns when all threads are done.
// `work` must not throw.
void RunFolderWork(int count, WorkProgress& progress, const std::function<void(int)>& work,
                   int threads = 0);
