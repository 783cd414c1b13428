#include "tree/KeyIndex.h"

#include "catalog/ListingSummary.h"
#include "support/ParallelFor.h"

KeyIndex::HashedKey KeyIndex::Hashed(QStringView key) {
    return {key, ListingKeyHash(key)};
}

TreeNode*& KeyIndex::operator[](QStringView key) {
    const HashedKey hashed = Hashed(key);
    return shardOf(hashed)[hashed];
}

void KeyIndex::insert(QStringView key, TreeNode* node) {
    const HashedKey hashed = Hashed(key);
    shardOf(hashed).insert(hashed, node);
}

void KeyIndex::remove(QStringView key) {
    const HashedKey hashed = Hashed(key);
    shardOf(hashed).remove(hashed);
}

void KeyIndex::clear() {
    for (Shard& shard : shards_)
        shard.clear();
}

void KeyIndex::reserve(qsizetype count) {
    const qsizetype each = count / kShards + count / (kShards * 8) + 1;
    for (Shard& shard : shards_)
        shard.reserve(shard.size() + each);
}

template <typename Visit>
void KeyIndex::forEachInItsShard(const std::vector<Entry>& entries, const Visit& visit) {
    const int count = int(entries.size());
    // First each range of entries is sorted by table, in the order given; then each table
    // takes its entries range after range, so that of equal keys the first comes first.
    using ByShard = std::array<std::vector<int>, kShards>;
    const int ranges = RangeCount(count, 8192);
    std::vector<ByShard> byRange(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        ByShard& mine = byRange[size_t(range)];
        for (int i = begin; i < end; ++i)
            mine[size_t(shardNumber(entries[size_t(i)].hash))].push_back(i);
    });
    ParallelFor(kShards, RangeCount(kShards, 1), [&](int, int begin, int end) {
        for (int s = begin; s < end; ++s) {
            Shard& shard = shards_[size_t(s)];
            for (const ByShard& range : byRange)
                for (const int i : range[size_t(s)])
                    visit(shard, i);
        }
    });
}

std::vector<char> KeyIndex::insertNew(const std::vector<Entry>& entries) {
    std::vector<char> taken(entries.size(), 0);
    forEachInItsShard(entries, [&](Shard& shard, int i) {
        const Entry& entry = entries[size_t(i)];
        TreeNode*& node = shard[HashedKey{entry.key, entry.hash}];
        if (node)
            taken[size_t(i)] = 1;
        else
            node = entry.node;
    });
    return taken;
}

void KeyIndex::assign(const std::vector<Entry>& entries) {
    forEachInItsShard(entries, [&](Shard& shard, int i) {
        const Entry& entry = entries[size_t(i)];
        const auto found = shard.find(HashedKey{entry.key, entry.hash});
        if (found != shard.end())
            *found = entry.node;
    });
}
