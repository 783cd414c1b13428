#pragma once

#include <QHash>
#include <QStringView>
#include <array>
#include <vector>

#include "support/ShardedFill.h"

class TreeNode;

// The tree's nodes by key. The keys are split over many small tables by their hash, so that
// a build can enter a catalog's keys on every core at once, each table filled by one thread:
// entering 1,000,000 keys one by one into one table waits on memory for nearly every key.
// Each key is kept with its hash (ListingKeyHash), which a build is handed with the key: the
// tables then never read a key's text but to compare keys of the same hash.
class KeyIndex {
  public:
    TreeNode* value(QStringView key) const { return shardOf(Hashed(key)).value(Hashed(key)); }
    // The key's entry, made (null) when missing.
    TreeNode*& operator[](QStringView key);
    void insert(QStringView key, TreeNode* node);
    void remove(QStringView key);
    // Room for this many keys more.
    void reserve(qsizetype count);

    struct Entry {
        QStringView key;
        size_t hash;  // ListingKeyHash(key)
        TreeNode* node;
    };
    // Enters each of `count` entries (`entryAt(i)` gives entry i as an Entry, no node null)
    // whose key is not in the index yet; of equal keys, the first in the order given is
    // entered. The entries are read a range on each core, and the tables filled side by
    // side. Gives for each entry whether its key was taken (nothing entered).
    template <typename EntryAt>
    std::vector<char> insertNew(int count, const EntryAt& entryAt);
    // Points each of `entries` whose key is in the index at its node, side by side.
    void assign(const std::vector<Entry>& entries);

  private:
    struct HashedKey {
        QStringView text;
        size_t hash;
        bool operator==(const HashedKey& other) const {
            return hash == other.hash && text == other.text;
        }
    };
    friend size_t qHash(const HashedKey& key, size_t seed) { return key.hash ^ seed; }
    static HashedKey Hashed(QStringView key);

    static constexpr int kShardBits = 6;
    static constexpr int kShards = 1 << kShardBits;
    using Shard = QHash<HashedKey, TreeNode*>;
    static int shardNumber(size_t hash) { return int(hash >> (sizeof(size_t) * 8 - kShardBits)); }
    Shard& shardOf(const HashedKey& key) { return shards_[size_t(shardNumber(key.hash))]; }
    const Shard& shardOf(const HashedKey& key) const {
        return shards_[size_t(shardNumber(key.hash))];
    }

    std::array<Shard, kShards> shards_;
};

template <typename EntryAt>
std::vector<char> KeyIndex::insertNew(int count, const EntryAt& entryAt) {
    // Each range of entries first sorts its own by table, each copied with its place in the
    // order: the tables then read their entries one after another, where reading each from
    // the caller's list (56 MB for a million listings, in runs) waited on the memory's
    // mapping for nearly every entry.
    struct Placed {
        Entry entry;
        int index;
    };
    using ByShard = std::array<std::vector<Placed>, kShards>;
    const int ranges = RangeCount(count, 8192);
    std::vector<ByShard> byRange(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        ByShard& mine = byRange[size_t(range)];
        for (std::vector<Placed>& shard : mine)
            shard.reserve(size_t(end - begin) / kShards * 5 / 4);
        for (int i = begin; i < end; ++i) {
            const Entry entry = entryAt(i);
            mine[size_t(shardNumber(entry.hash))].push_back({entry, i});
        }
    });
    // Of equal keys the first in the order is entered: each table takes its entries range
    // after range.
    std::vector<char> taken(size_t(count), 0);
    ParallelFor(kShards, RangeCount(kShards, 1), [&](int, int begin, int end) {
        for (int s = begin; s < end; ++s)
            for (const ByShard& range : byRange)
                for (const Placed& placed : range[size_t(s)]) {
                    TreeNode*& node =
                        shards_[size_t(s)][HashedKey{placed.entry.key, placed.entry.hash}];
                    if (node)
                        taken[size_t(placed.index)] = 1;
                    else
                        node = placed.entry.node;
                }
    });
    return taken;
}
