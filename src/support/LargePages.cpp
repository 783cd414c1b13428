#include "support/LargePages.h"

#include <algorithm>
#include <cstdint>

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
