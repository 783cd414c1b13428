#pragma once

#include <QString>
#include <QVector>
#include <vector>

// Names in the order they came, and the first position of each name found in constant time.
// Made for lists of a million names: its index is one flat table, where a node-based hash
// would take a cache miss or more for each node it allocates and each key it compares.
class NameList {
  public:
    void clear();
    // Room for this many names in all, so that appending them does not grow the index.
    void reserve(int count);
    // The name's position in the list (it may be there already, at an earlier one).
    int append(const QString& name);
    // The first position of the name (names compare exactly); -1 when it is not listed.
    int find(const QString& name) const;
    int size() const { return names_.size(); }
    const QString& at(int position) const { return names_[position]; }
    const QVector<QString>& names() const { return names_; }

  private:
    // A first position of a name, with the name's hash: a slot of another name is mostly
    // passed over without its name being read.
    struct Slot {
        quint32 hash = 0;
        quint32 positionPlusOne = 0;  // 0: the slot is free
    };
    static quint32 HashOf(const QString& name);
    void growTo(int count);

    QVector<QString> names_;
    std::vector<Slot> slots_;  // a power of two of them, at most half in use
};
