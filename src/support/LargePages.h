#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

// The size of a large page (2 MiB), where the system has them.
inline constexpr size_t kLargePageBytes = size_t(2) << 20;

// Asks the system to back the whole large (2 MiB) pages inside [data, data + bytes) with
// large pages, where it offers them (Linux, when its setting is not "never"). Only pages not
// touched yet gain: call it on a buffer just made, before it is filled. A buffer of hundreds
// of megabytes then costs the system one stop per large page as it is first touched, instead
// of one per 4 KiB, and goes back to it as quickly. Elsewhere nothing happens.
void PreferLargePages(void* data, size_t bytes);

// The system clears each page as it is first touched. A gigabyte cleared on one core took
// three to four times as long as on fifteen, on a machine under a hypervisor five times as
// long again the first time: memory about to be filled is touched here, one byte of each
// large page, side by side. Each span is whole large pages.
void TouchLargePagesSideBySide(const std::vector<std::pair<char*, size_t>>& spans);

// Asks the system for the large pages of spans that one thread is about to fill in order (a
// document parsed on one core), on the other cores while that thread goes on: the system's
// clearing of the pages (40 to 350 ms for a catalog of a million listings, under a
// hypervisor) is done beside the parse instead of before it. Asking only gives a page its memory,
// never changes what it holds, so a page the filling thread reaches first keeps what it wrote.
class LargePagesAhead {
  public:
    LargePagesAhead() = default;
    LargePagesAhead(const LargePagesAhead&) = delete;
    LargePagesAhead& operator=(const LargePagesAhead&) = delete;
    ~LargePagesAhead() { finish(); }
    // Starts asking for the pages of `spans` (each whole large pages), in order. False, having
    // done nothing, where the system cannot be asked so (not Linux, or a kernel before 5.14):
    // the caller touches them itself before handing them out.
    bool start(std::vector<std::pair<char*, size_t>> spans);
    // Stops asking and waits for the threads that ask: before the spans are given back.
    void finish();

  private:
    void askInOrder();
    std::vector<std::pair<char*, size_t>> spans_;
    std::atomic<int> nextPage_{0};
    std::atomic<bool> stop_{false};
    std::thread asking_;
};
