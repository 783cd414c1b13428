/*
 * Hashes a key once per call and uses that hash both to pick the table and to find the key in it;
 * assign relies on hashes its caller already has.
 */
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
    // An eighth over the even share allows for uneven hashes, and the 1 for small counts:
    // 1,000,000 keys give 15625 + 1953 + 1 = 17579 per table.
    const qsizetype each = count / kShards + count / (kShards * 8) + 1;
    for (Shard& shard : shards_)
        shard.reserve(shard.size() + each);
}

void KeyIndex::assign(const std::vector<Entry>& entries) {
    ForEachInShard<kShards>(
        int(entries.size()), [&](int i) { return shardNumber(entries[size_t(i)].hash); },
        [&](int shard, int i) {
            const Entry& entry = entries[size_t(i)];
            // Unlike operator[], find adds nothing, so an entry with a missing key is skipped.
            const auto found = shards_[size_t(shard)].find(HashedKey{entry.key, entry.hash});
            if (found != shards_[size_t(shard)].end())
                *found = entry.node;
        });
}
