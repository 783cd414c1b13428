#include "support/LargePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "support/ParallelFor.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// The whole large pages inside [data, data + bytes): their start and their length (0: none).
std::pair<char*, size_t> WholeLargePages(void* data, size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t end = (start + bytes) & ~(kLargePageBytes - 1);
    return {reinterpret_cast<char*>(begin), end > begin ? size_t(end - begin) : 0};
}
}  // namespace

void PreferLargePages(void* data, size_t bytes) {
#ifdef __linux__
    const auto [begin, size] = WholeLargePages(data, bytes);
    if (size > 0)
        ::madvise(begin, size, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void TouchLargePagesSideBySide(const std::vector<std::pair<char*, size_t>>& spans) {
    std::vector<int> firstPages;  // the index of each span's first large page
    int pages = 0;
    for (const auto& span : spans) {
        firstPages.push_back(pages);
        pages += int(span.second / kLargePageBytes);
    }
    ParallelFor(pages, RangeCount(pages, 4), [&](int, int begin, int end) {
        size_t span = size_t(std::upper_bound(firstPages.begin(), firstPages.end(), begin) -
                             firstPages.begin() - 1);
        for (int page = begin; page < end; ++page) {
            while (span + 1 < spans.size() && page >= firstPages[span + 1])
                ++span;
            char* at = spans[span].first + size_t(page - firstPages[span]) * kLargePageBytes;
            *static_cast<volatile char*>(at) = 0;
        }
    });
}

namespace {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
std::atomic<bool> systemCanBeAsked{true};
#else
std::atomic<bool> systemCanBeAsked{false};
#endif

// Gives [at, at + bytes) its memory as a write would, leaving what it holds. False when the
// system does not know the request.
bool AskForPages(char* at, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Any other failure (no memory to spare now) leaves the page to the thread that fills it.
    return ::madvise(at, bytes, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
#else
    (void)at;
    (void)bytes;
    return false;
#endif
}
}  // namespace

bool LargePagesAhead::start(std::vector<std::pair<char*, size_t>> spans) {
    finish();
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [](const auto& span) { return span.second < kLargePageBytes; }),
                spans.end());
    if (spans.empty())
        return true;
    // The first page is asked for here: whether the system knows the request at all.
    if (!systemCanBeAsked || !AskForPages(spans.front().first, kLargePageBytes)) {
        systemCanBeAsked = false;
        return false;
    }
    spans_ = std::move(spans);
    nextPage_ = 1;
    stop_ = false;
    try {
        asking_ = std::thread([this] {
            // One core is the filling thread's.
            const int threads = std::max(1, QThread::idealThreadCount() - 1);
            ParallelFor(threads, threads, [&](int, int, int) { askInOrder(); });
        });
    } catch (const std::system_error&) {
        // No thread to spare: the filling thread meets the system's work itself.
    }
    return true;
}

// Each thread takes the next page not taken, so that the pages come in the order in which
// they will be filled.
void LargePagesAhead::askInOrder() {
    size_t span = 0;
    int spanFirstPage = 0;
    for (int page = nextPage_.fetch_add(1); !stop_; page = nextPage_.fetch_add(1)) {
        while (span < spans_.size() &&
               page >= spanFirstPage + int(spans_[span].second / kLargePageBytes)) {
            spanFirstPage += int(spans_[span].second / kLargePageBytes);
            ++span;
        }
        if (span == spans_.size())
            return;
        AskForPages(spans_[span].first + size_t(page - spanFirstPage) * kLargePageBytes,
                    kLargePageBytes);
    }
}

void LargePagesAhead::finish() {
    stop_ = true;
    if (asking_.joinable())
        asking_.join();
    spans_.clear();
}
