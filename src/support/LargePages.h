#pragma once

#include <cstddef>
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
