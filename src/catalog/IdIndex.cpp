/*
 * Finds listings by a hash of their ID text, spread over 64 tables. Lookups and single changes
 * touch one table, while a refill empties them all, hashes the IDs in parallel and then enters the
 * nodes.
 */
#include "catalog/IdIndex.h"

#include <cstring>

#include "support/ShardedFill.h"

size_t IdIndex::Hash(const char* id) {
    // Hashes the exact bytes, so "08" and "8" are different identifiers here.
    return qHashBits(id, std::strlen(id));
}

pugi::xml_node IdIndex::value(size_t hash) const {
    const Shard& shard = shardOf(hash);
    const auto found = shard.constFind(hash);
    return found == shard.constEnd() ? pugi::xml_node() : *found;
}

void IdIndex::insertNew(size_t hash, pugi::xml_node item) {
    Shard& shard = shardOf(hash);
    if (!shard.contains(hash))
        shard.insert(hash, item);
}

void IdIndex::removeIf(size_t hash, pugi::xml_node item) {
    Shard& shard = shardOf(hash);
    const auto found = shard.constFind(hash);
    // A listing that insertNew passed over must not take the first one's entry with it.
    if (found != shard.constEnd() && *found == item)
        shard.erase(found);
}

void IdIndex::clear() {
    for (Shard& shard : shards_)
        shard.clear();
}

void IdIndex::fill(const QVector<pugi::xml_node>& items) {
    clear();
    const int count = int(items.size());
    std::vector<size_t> hashes(size_t(items.size()));
    ParallelFor(count, RangeCount(count, 8192), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            hashes[size_t(i)] = Hash(items[i].attribute("ID").value());
    });
    // An even share plus an eighth: a million listings reserve 15625 + 1953 + 1 = 17579 entries
    // per table.
    for (Shard& shard : shards_)
        shard.reserve(count / kShards + count / (kShards * 8) + 1);
    ForEachInShard<kShards>(
        count, [&](int i) { return shardNumber(hashes[size_t(i)]); },
        [&](int shard, int i) {
            Shard& table = shards_[size_t(shard)];
            if (!table.contains(hashes[size_t(i)]))
                table.insert(hashes[size_t(i)], items[i]);
        });
}
