#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// Frees large structures on a thread of its own. A tree or the summaries of a million
// listings are a few hundred blocks of memory, and giving them back to the system (each
// block's pages unmapped, every core the program runs on told to forget them) took the
// window's thread 30 to 45 ms apiece; the next build need not wait for it.
//
// Whatever is handed over must be owned by nothing else that another thread uses while it is
// freed, and its destructor may touch nothing but what it owns (a share of Qt's implicitly
// shared data, or of a shared_ptr, is owned so: its count is atomic). Values are freed in
// the order they were handed over, and before the program ends.
namespace background_free {

struct Held {
    virtual ~Held() = default;
};

template <typename T>
struct HeldValue final : Held {
    explicit HeldValue(T&& held) : value(std::move(held)) {}
    T value;
};

void Enqueue(std::unique_ptr<Held> held);

}  // namespace background_free

// Takes `value` (moved from: the caller's is left empty) and frees it on the freeing thread.
template <typename T>
void FreeInBackground(T&& value) {
    using Value = std::remove_reference_t<T>;
    static_assert(!std::is_const_v<Value>, "a value handed over is moved from");
    background_free::Enqueue(std::make_unique<background_free::HeldValue<Value>>(std::move(value)));
}

// Returns once everything handed over before is freed.
void WaitForBackgroundFrees();
