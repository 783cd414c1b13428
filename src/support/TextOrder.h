#pragma once

#include <QStringView>
#include <algorithm>
#include <string_view>
#include <vector>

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
