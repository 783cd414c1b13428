#pragma once

#include <QHash>
#include <QVector>
#include <array>
#include <pugixml.hpp>
#include <vector>

// Listings by a hash of their `ID` text, kept in many small tables by the hash's top bits so
// that a catalog's listings can be entered on every core at once. Whoever finds a listing
// here checks it against the element itself: two identifiers may share a hash.
class IdIndex {
  public:
    static size_t Hash(const char* id);

    pugi::xml_node value(size_t hash) const;
    // Enters the listing unless its hash is entered already.
    void insertNew(size_t hash, pugi::xml_node item);
    // Removes the hash's entry when it is `item`'s.
    void removeIf(size_t hash, pugi::xml_node item);
    void clear();
    // Indexes the listings (in document order) afresh: of listings of one hash the first
    // is kept. Their identifiers are hashed and the tables filled side by side.
    void fill(const QVector<pugi::xml_node>& items);

  private:
    static constexpr int kShardBits = 6;
    static constexpr int kShards = 1 << kShardBits;
    using Shard = QHash<size_t, pugi::xml_node>;
    static int shardNumber(size_t hash) { return int(hash >> (sizeof(size_t) * 8 - kShardBits)); }
    Shard& shardOf(size_t hash) { return shards_[size_t(shardNumber(hash))]; }
    const Shard& shardOf(size_t hash) const { return shards_[size_t(shardNumber(hash))]; }

    std::array<Shard, kShards> shards_;
};
