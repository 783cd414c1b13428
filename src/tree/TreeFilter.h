#pragma once

#include <QString>

#include "search/WordFilter.h"

class CatalogTree;
class TreeNode;

// Narrows the catalog tree to the listings whose text holds every word typed: the others are
// left out of the view's rows, and the groups left without a listing are hidden. The model
// keeps every node, so edits, the current node and the expanded groups go on as without a
// filter, and an empty text gives the whole tree back as it was.
class TreeFilter {
  public:
    explicit TreeFilter(CatalogTree& tree) : tree_(tree) {}

    // Applies `typed` to the tree as it is now (after a build, after an edit). Returns the
    // number of listings in view.
    int apply(const QString& typed);
    // The text applied last; empty when the whole tree is in view.
    const QString& text() const { return text_; }
    bool active() const { return !filter_.isEmpty(); }
    int shownCount() const { return shown_; }

  private:
    CatalogTree& tree_;
    QString text_;
    WordFilter filter_;
    int shown_ = 0;
};
