/*
 * Passes owned values through a mutex-guarded queue to one worker thread, which destroys them in
 * turn. Two running counts, of values queued and values freed, tell a waiter when its share is
 * done. When the worker cannot start or is stopping, the value is destroyed on the calling thread
 * and enters neither count.
 */
#include "support/FreeInBackground.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The one freeing thread, started at the first hand-over and joined when the program ends,
// once the values handed over are freed.
class Freer {
  public:
    ~Freer() {
        {
            // Set under the mutex, so that the worker cannot test its condition, miss the change
            // and then sleep through the notification.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void enqueue(std::unique_ptr<background_free::Held> held) {
        {
            const std::lock_guard lock(mutex_);
            if (!stopping_ && startThread()) {
                queue_.push_back(std::move(held));
                ++handedOver_;
                wake_.notify_all();
                return;
            }
        }
        held.reset();  // no thread to free it: freed here
    }

    void wait() {
        std::unique_lock lock(mutex_);
        // The target is fixed at the time of the call: with 5 handed over and 3 freed, it waits
        // for 2 more, even if a sixth is queued meanwhile.
        const unsigned long long target = handedOver_;
        freedChanged_.wait(lock, [&] { return freed_ >= target; });
    }

  private:
    // Called with the mutex held.
    bool startThread() {
        if (thread_.joinable())
            return true;
        try {
            thread_ = std::thread([this] { run(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and everything freed
            std::unique_ptr<background_free::Held> held = std::move(queue_.front());
            queue_.pop_front();
            // The destructor runs unlocked, so a thread handing over another value does not wait
            // for a long free. The count rises only afterwards, so a waiter never returns while a
            // value it waits for is still being destroyed.
            lock.unlock();
            held.reset();
            lock.lock();
            ++freed_;
            freedChanged_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable freedChanged_;
    std::deque<std::unique_ptr<background_free::Held>> queue_;
    unsigned long long handedOver_ = 0;
    unsigned long long freed_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

Freer& TheFreer() {
    static Freer freer;
    return freer;
}

}  // namespace

void background_free::Enqueue(std::unique_ptr<Held> held) {
    TheFreer().enqueue(std::move(held));
}

void WaitForBackgroundFrees() {
    TheFreer().wait();
}
