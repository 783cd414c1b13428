#pragma once

#include <QStringView>
#include <algorithm>
#include <string_view>
#include <vector>

#include "support/ParallelFor.h"

// The order of texts compared without regard to letter case, character code by character
// code (QString::compare with Qt::CaseInsensitive), for sorting many texts at once: each is
// case-folded once into a buffer instead of in every comparison.

// The text case-folded as that comparison folds it, appended to `keys`.
void AppendFoldedText(QStringView text, std::vector<char16_t>& keys);

// Sorts `items` in that order of `textOf(item)`, items of equal texts keeping their order.
// `keys` is a buffer to use (its content is dropped).
template <typename Item, typename TextOf>
void StableSortByFoldedText(std::vector<Item>& items, const TextOf& textOf,
                            std::vector<char16_t>& keys) {
    struct Keyed {
        Item item;
        size_t start;
        size_t size;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    keys.clear();
    for (Item& item : items) {
        const size_t start = keys.size();
        AppendFoldedText(textOf(item), keys);
        keyed.push_back({std::move(item), start, keys.size() - start});
    }
    const char16_t* base = keys.data();
    std::stable_sort(keyed.begin(), keyed.end(), [base](const Keyed& a, const Keyed& b) {
        return std::u16string_view(base + a.start, a.size) <
               std::u16string_view(base + b.start, b.size);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        items[i] = std::move(keyed[i].item);
}

// The same order, for many items: each core folds and sorts a range of them, and neighbouring
// ranges are then merged, pairs side by side. A merge takes from the earlier range first, so
// items of equal texts still keep their order.
template <typename Item, typename TextOf>
void ParallelStableSortByFoldedText(std::vector<Item>& items, const TextOf& textOf) {
    struct Keyed {
        Item item;
        const char16_t* key;
        size_t size;
    };
    const auto less = [](const Keyed& a, const Keyed& b) {
        return std::u16string_view(a.key, a.size) < std::u16string_view(b.key, b.size);
    };
    const int count = int(items.size());
    const int ranges = RangeCount(count, 8192);
    const int rangeSize = RangeSize(count, ranges);
    std::vector<std::vector<char16_t>> keys(static_cast<size_t>(ranges));
    std::vector<Keyed> keyed(items.size());
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        std::vector<char16_t>& buffer = keys[size_t(range)];
        std::vector<size_t> starts;
        starts.reserve(size_t(end - begin));
        for (int i = begin; i < end; ++i) {
            starts.push_back(buffer.size());
            AppendFoldedText(textOf(items[size_t(i)]), buffer);
        }
        starts.push_back(buffer.size());
        // The buffer is filled: its characters no longer move.
        for (int i = begin; i < end; ++i) {
            const size_t at = size_t(i - begin);
            keyed[size_t(i)] = {std::move(items[size_t(i)]), buffer.data() + starts[at],
                                starts[at + 1] - starts[at]};
        }
        std::stable_sort(keyed.begin() + begin, keyed.begin() + end, less);
    });
    std::vector<Keyed> merged(keyed.size());
    for (int width = rangeSize; width < count; width *= 2) {
        const int pairs = (count + 2 * width - 1) / (2 * width);
        ParallelFor(pairs, pairs, [&](int, int first, int last) {
            for (int pair = first; pair < last; ++pair) {
                const int begin = pair * 2 * width;
                const int middle = std::min(count, begin + width);
                const int end = std::min(count, begin + 2 * width);
                std::merge(std::make_move_iterator(keyed.begin() + begin),
                           std::make_move_iterator(keyed.begin() + middle),
                           std::make_move_iterator(keyed.begin() + middle),
                           std::make_move_iterator(keyed.begin() + end), merged.begin() + begin,
                           less);
            }
        });
        keyed.swap(merged);
    }
    for (size_t i = 0; i < keyed.size(); ++i)
        items[i] = std::move(keyed[i].item);
}
