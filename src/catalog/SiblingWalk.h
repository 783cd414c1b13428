#pragma once

#include <pugixml.hpp>

// Walks along a long run of siblings (the catalog's listings) that ask for the memory ahead
// of each step. A document read from a file keeps its nodes in the file's order, each
// listing's a few hundred bytes after the one before, but nothing tells the processor so: a
// plain walk waits for memory at every step (a million listings: about 130 ms, against 40 ms
// with the memory ahead asked for). Asking for memory that holds no sibling costs nothing.
// A walk beside threads that read the same memory (the recovery file's, with fourteen
// printing) gains from looking further ahead: at a million listings 55 to 73 ms with 2 KB
// asked for 4 KB ahead, against 86 to 93 ms with 1 KB 2 KB ahead; the other walks did not
// change.

namespace sibling_walk {

constexpr int kAhead = 4096;  // bytes: a few listings
constexpr int kLines = 32;    // of 64 bytes, asked for at every step

inline void FetchAround(pugi::xml_node node, int offset) {
#if defined(__GNUC__) || defined(__clang__)
    const char* at = reinterpret_cast<const char*>(node.internal_object());
    for (int line = 0; line < kLines; ++line)
        __builtin_prefetch(at + offset + 64 * line);
#else
    (void)node;
    (void)offset;
#endif
}

}  // namespace sibling_walk

inline pugi::xml_node NextSiblingFetchingAhead(pugi::xml_node node) {
    sibling_walk::FetchAround(node, sibling_walk::kAhead);
    return node.next_sibling();
}

inline pugi::xml_node PreviousSiblingFetchingAhead(pugi::xml_node node) {
    sibling_walk::FetchAround(node, -sibling_walk::kAhead - 64 * sibling_walk::kLines);
    return node.previous_sibling();
}

// Walks the children of `parent` from both ends at once, each end asking for the memory
// ahead, until the ends meet: `front(child)` for each child from the first on, `back(child)`
// for each from the last back, every child once. Two walks wait on memory side by side.
template <typename Front, typename Back>
void WalkFromBothEnds(pugi::xml_node parent, const Front& front, const Back& back) {
    pugi::xml_node first = parent.first_child();
    pugi::xml_node last = parent.last_child();
    while (first) {
        front(first);
        if (first == last)
            break;
        back(last);
        first = NextSiblingFetchingAhead(first);
        if (first == last)
            break;
        last = PreviousSiblingFetchingAhead(last);
    }
}
