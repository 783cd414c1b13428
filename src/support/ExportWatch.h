#pragma once

#include <atomic>
#include <functional>

// How work off the window's thread follows an export: `listingsWritten` hears, now and then,
// how many more listings were written, and once `cancel` is set the writing stops.
struct ExportWatch {
    const std::atomic_bool* cancel = nullptr;
    std::function<void(int)> listingsWritten;

    bool cancelled() const { return cancel && cancel->load(); }
    void written(int count) const {
        if (listingsWritten)
            listingsWritten(count);
    }
};
