#include "tree/KeyIndex.h"

#include "catalog/ListingSummary.h"
#include "support/ShardedFill.h"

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

void KeyIndex::reserve(qsizetype count) {
    const qsizetype each = count / kShards + count / (kShards * 8) + 1;
    for (Shard& shard : shards_)
        shard.reserve(shard.size() + each);
}

template <typename Visit>
void KeyIndex::forEachInItsShard(const std::vector<Entry>& entries, const Visit& visit) {
    ForEachInShard<kShards>(
        int(entries.size()), [&](int i) { return shardNumber(entries[size_t(i)].hash); },
        [&](int shard, int i) { visit(shards_[size_t(shard)], i); });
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
