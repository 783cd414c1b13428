#pragma once

#include <cstddef>

// Asks the system to back the whole large (2 MiB) pages inside [data, data + bytes) with
// large pages, where it offers them (Linux, when its setting is not "never"). Only pages not
// touched yet gain: call it on a buffer just made, before it is filled. A buffer of hundreds
// of megabytes then costs the system one stop per large page as it is first touched, instead
// of one per 4 KiB, and goes back to it as quickly. Elsewhere nothing happens.
void PreferLargePages(void* data, size_t bytes);
