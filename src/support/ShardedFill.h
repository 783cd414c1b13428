#pragma once

#include <array>
#include <vector>

#include "support/ParallelFor.h"

// Filling one large hash table waits on memory for nearly every entry; many small tables,
// each filled by one thread, do not. ForEachInShard hands the entries to their tables so.

// Calls `visit(shard, i)` for each entry i of [0, count), where `shardOf(i)` is the number of
// its table (below `Shards`): the tables side by side, each taking its entries in increasing
// order, so that of two entries of one key the first comes first.
template <int Shards, typename ShardOf, typename Visit>
void ForEachInShard(int count, const ShardOf& shardOf, const Visit& visit) {
    // First each range of entries is sorted by table, in order; then each table takes its
    // entries range after range.
    using ByShard = std::array<std::vector<int>, Shards>;
    const int ranges = RangeCount(count, 8192);
    std::vector<ByShard> byRange(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        ByShard& mine = byRange[size_t(range)];
        for (int i = begin; i < end; ++i)
            mine[size_t(shardOf(i))].push_back(i);
    });
    ParallelFor(Shards, RangeCount(Shards, 1), [&](int, int begin, int end) {
        for (int s = begin; s < end; ++s)
            for (const ByShard& range : byRange)
                for (const int i : range[size_t(s)])
                    visit(s, i);
    });
}
