#include "tree/KeyIndex.h"

#include "support/ParallelFor.h"

namespace {
// A seed of its own, so that the table a key goes to says nothing of its place in the table.
constexpr size_t kShardSeed = 0x9e3779b97f4a7c15u;
}  // namespace

int KeyIndex::shardNumber(QStringView key) {
    return int(qHash(key, kShardSeed) >> (sizeof(size_t) * 8 - kShardBits));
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

std::vector<char> KeyIndex::insertNew(
    const std::vector<std::pair<QStringView, TreeNode*>>& entries) {
    const int count = int(entries.size());
    std::vector<char> taken(size_t(count), 0);
    // First each range of entries is sorted by table, in the order given; then each table
    // takes its entries range after range, so the first of equal keys is still the first.
    using ByShard = std::array<std::vector<int>, kShards>;
    const int ranges = RangeCount(count, 8192);
    std::vector<ByShard> byRange(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        ByShard& mine = byRange[size_t(range)];
        for (int i = begin; i < end; ++i)
            mine[size_t(shardNumber(entries[size_t(i)].first))].push_back(i);
    });
    ParallelFor(kShards, RangeCount(kShards, 1), [&](int, int begin, int end) {
        for (int s = begin; s < end; ++s) {
            Shard& shard = shards_[size_t(s)];
            for (const ByShard& range : byRange)
                for (const int i : range[size_t(s)]) {
                    TreeNode*& entry = shard[entries[size_t(i)].first];
                    if (entry)
                        taken[size_t(i)] = 1;
                    else
                        entry = entries[size_t(i)].second;
                }
        }
    });
    return taken;
}
