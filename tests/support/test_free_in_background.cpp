#include <QTest>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/FreeInBackground.h"

namespace {
// Where and in which order the values handed over were freed.
struct FreeLog {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// Records its number when it is freed; a moved-from one records nothing.
class Recorder {
  public:
    Recorder(FreeLog& log, int number) : log_(&log), number_(number) {}
    Recorder(Recorder&& other) noexcept
        : log_(std::exchange(other.log_, nullptr)), number_(other.number_) {}
    Recorder& operator=(Recorder&&) = delete;
    ~Recorder() {
        if (!log_)
            return;
        const std::lock_guard lock(log_->mutex);
        log_->order.push_back(number_);
        log_->threads.push_back(std::this_thread::get_id());
    }
    bool owned() const { return log_ != nullptr; }

  private:
    FreeLog* log_;
    int number_;
};
}  // namespace

class FreeInBackgroundTest : public QObject {
    Q_OBJECT

  private slots:
    // Each value is taken from the caller and freed once, on the freeing thread, in the
    // order handed over.
    void freesOnAnotherThreadInOrder() {
        FreeLog log;
        std::vector<Recorder> values;
        for (int i = 0; i < 3; ++i)
            values.emplace_back(log, i);
        for (Recorder& value : values)
            FreeInBackground(std::move(value));
        for (const Recorder& value : values)
            QVERIFY(!value.owned());
        WaitForBackgroundFrees();
        const std::lock_guard lock(log.mutex);
        QCOMPARE(log.order, (std::vector<int>{0, 1, 2}));
        for (const std::thread::id thread : log.threads)
            QVERIFY(thread != std::this_thread::get_id());
    }

    // A container handed over is left empty to the caller, and its elements are freed with it.
    void containerLeftEmpty() {
        auto shared = std::make_shared<int>(7);
        std::vector<std::shared_ptr<int>> held(1000, shared);
        FreeInBackground(std::move(held));
        QVERIFY(held.empty());
        WaitForBackgroundFrees();
        QCOMPARE(shared.use_count(), 1L);
    }
};

QTEST_GUILESS_MAIN(FreeInBackgroundTest)
#include "test_free_in_background.moc"
