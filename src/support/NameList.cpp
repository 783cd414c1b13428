#include "support/NameList.h"

#include <QHash>

// The seed differs from one run of the program to the next: names made to share their slot
// in one run (a catalog file made to slow the program down) do not in the next.
quint32 NameList::HashOf(const QString& name) {
    return quint32(qHash(name, QHashSeed::globalSeed()));
}

void NameList::clear() {
    names_.clear();
    slots_ = {};
}

void NameList::reserve(int count) {
    names_.reserve(count);
    growTo(count);
}

void NameList::growTo(int count) {
    size_t wanted = 16;
    while (wanted < size_t(count) * 2)
        wanted *= 2;
    if (wanted <= slots_.size())
        return;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(wanted));
    const size_t mask = wanted - 1;
    // The names of the old slots differ from each other: each goes to the first free slot.
    for (const Slot& slot : old)
        if (slot.positionPlusOne) {
            size_t at = slot.hash & mask;
            while (slots_[at].positionPlusOne)
                at = (at + 1) & mask;
            slots_[at] = slot;
        }
}

int NameList::append(const QString& name) {
    const int position = names_.size();
    growTo(position + 1);
    names_.append(name);
    const quint32 hash = HashOf(name);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (!slot.positionPlusOne) {
            slot = {hash, quint32(position) + 1};
            break;
        }
        if (slot.hash == hash && names_[int(slot.positionPlusOne - 1)] == name)
            break;  // the first position of the name stays the one found
    }
    return position;
}

int NameList::find(const QString& name) const {
    if (slots_.empty())
        return -1;
    const quint32 hash = HashOf(name);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (!slot.positionPlusOne)
            return -1;
        if (slot.hash == hash && names_[int(slot.positionPlusOne - 1)] == name)
            return int(slot.positionPlusOne - 1);
    }
}
