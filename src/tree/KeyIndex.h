#pragma once

#include <QHash>
#include <QStringView>
#include <array>
#include <utility>
#include <vector>

class TreeNode;

// The tree's nodes by key. The keys are split over many small tables by their hash, so that
// a build can enter a catalog's keys on every core at once, each table filled by one thread:
// entering 1,000,000 keys one by one into one table waits on memory for nearly every key.
class KeyIndex {
  public:
    TreeNode* value(QStringView key) const { return shardOf(key).value(key); }
    // The key's entry, made (null) when missing.
    TreeNode*& operator[](QStringView key) { return shardOf(key)[key]; }
    void insert(QStringView key, TreeNode* node) { shardOf(key).insert(key, node); }
    void remove(QStringView key) { shardOf(key).remove(key); }
    void clear();
    // Room for this many keys more.
    void reserve(qsizetype count);

    // Enters each of `entries` (key, node; no node null) whose key is not in the index yet;
    // of equal keys, the first in the order given is entered. The tables are filled side by
    // side. Gives for each entry whether its key was taken (nothing entered).
    std::vector<char> insertNew(const std::vector<std::pair<QStringView, TreeNode*>>& entries);

  private:
    static constexpr int kShardBits = 6;
    static constexpr int kShards = 1 << kShardBits;
    using Shard = QHash<QStringView, TreeNode*>;
    static int shardNumber(QStringView key);
    Shard& shardOf(QStringView key) { return shards_[size_t(shardNumber(key))]; }
    const Shard& shardOf(QStringView key) const { return shards_[size_t(shardNumber(key))]; }

    std::array<Shard, kShards> shards_;
};
