#include "catalog/SummarizedContents.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/SiblingWalk.h"

namespace {

// How many children the walk hands out at once: enough that handing out costs little next
// to reading them, few enough that the last run is read soon after the walk is done.
constexpr size_t kRunSize = 1024;

// A run of consecutive children of the catalog and what was read of them.
struct Run {
    std::vector<pugi::xml_node> children;  // in document order once handed out
    std::u16string* texts = nullptr;       // the block of its summaries' texts
    CatalogContents contents;
    std::vector<ListingSummary> summaries;  // of contents.listings

    void read() {
        AppendByKind(children.data(), children.size(), contents);
        ListingSummaries::Summarize(contents.listings.constData(), size_t(contents.listings.size()),
                                    summaries, *texts);
    }
};

// Reads the runs handed to it, on threads started as the runs come (a catalog of one run
// starts none); what is left when the walk is done is read by the walk's thread as well.
class RunReaders {
  public:
    RunReaders() : most_(std::max(0, QThread::idealThreadCount() - 1)) {}
    ~RunReaders() { finish(); }
    RunReaders(const RunReaders&) = delete;
    RunReaders& operator=(const RunReaders&) = delete;

    void handOut(Run* run) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(run);
        }
        ready_.notify_one();
        if (int(threads_.size()) >= most_)
            return;
        try {
            threads_.emplace_back([this] { readUntilWalked(); });
        } catch (const std::system_error&) {
            most_ = int(threads_.size());  // no thread to spare: the walk's thread reads more
        }
    }

    // The walk is done: reads what is left with the others and waits until every run is read.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            walked_ = true;
        }
        ready_.notify_all();
        readUntilWalked();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

  private:
    void readUntilWalked() {
        for (;;) {
            Run* run = nullptr;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return walked_ || !waiting_.empty(); });
                if (waiting_.empty())
                    return;
                run = waiting_.front();
                waiting_.pop_front();
            }
            run->read();
        }
    }

    int most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Run*> waiting_;
    bool walked_ = false;
    std::vector<std::thread> threads_;
};

// The runs one end of the walk has passed, in the order it passed them; the runs of the walk
// from the last child are handed out in document order all the same.
class WalkEnd {
  public:
    WalkEnd(RunReaders& readers, ListingSummaries::TextBlocks& texts, bool fromTheEnd)
        : readers_(readers), texts_(texts), fromTheEnd_(fromTheEnd) {}

    void add(pugi::xml_node child) {
        if (!current_) {
            runs.push_back(std::make_unique<Run>());
            current_ = runs.back().get();
            current_->children.reserve(kRunSize);
            current_->texts = &texts_.emplace_back();
        }
        current_->children.push_back(child);
        if (current_->children.size() == kRunSize)
            handOut();
    }

    void handOut() {
        if (!current_)
            return;
        if (fromTheEnd_)
            std::reverse(current_->children.begin(), current_->children.end());
        readers_.handOut(std::exchange(current_, nullptr));
    }

    std::vector<std::unique_ptr<Run>> runs;

  private:
    RunReaders& readers_;
    ListingSummaries::TextBlocks& texts_;
    const bool fromTheEnd_;
    Run* current_ = nullptr;
};

}  // namespace

SummarizedContents ReadSummarizedContents(pugi::xml_node catalog) {
    auto texts = std::make_shared<ListingSummaries::TextBlocks>();
    std::vector<std::unique_ptr<Run>> runs;
    {
        RunReaders readers;
        WalkEnd front(readers, *texts, false);
        WalkEnd back(readers, *texts, true);
        WalkFromBothEnds(
            catalog, [&](pugi::xml_node child) { front.add(child); },
            [&](pugi::xml_node child) { back.add(child); });
        front.handOut();
        back.handOut();
        readers.finish();
        runs = std::move(front.runs);
        std::move(back.runs.rbegin(), back.runs.rend(), std::back_inserter(runs));
    }

    SummarizedContents read;
    qsizetype listings = 0;
    for (const std::unique_ptr<Run>& run : runs)
        listings += run->contents.listings.size();
    read.contents.listings.reserve(listings);
    std::vector<std::vector<ListingSummary>> ranges;
    ranges.reserve(runs.size());
    for (const std::unique_ptr<Run>& run : runs) {
        read.contents.listings.append(run->contents.listings);
        read.contents.types.append(run->contents.types);
        read.contents.webSources.append(run->contents.webSources);
        if (!run->summaries.empty())
            ranges.push_back(std::move(run->summaries));
    }
    read.summaries = std::make_unique<ListingSummaries>(std::move(ranges), std::move(texts));
    return read;
}
