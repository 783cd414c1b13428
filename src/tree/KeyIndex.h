#pragma once

#include <QHash>
#include <QStringView>
#include <array>
#include <vector>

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
    // Enters each of `entries` (no node null) whose key is not in the index yet; of equal
    // keys, the first in the order given is entered. The tables are filled side by side.
    // Gives for each entry whether its key was taken (nothing entered).
    std::vector<char> insertNew(const std::vector<Entry>& entries);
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
    // Calls `visit(shard, i)` for each entry i, the tables side by side, each taking its
    // entries in the order given.
    template <typename Visit>
    void forEachInItsShard(const std::vector<Entry>& entries, const Visit& visit);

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
