#include "tree/TreeFilter.h"

#include <algorithm>
#include <vector>

#include "support/ParallelFor.h"
#include "tree/CatalogTree.h"

int TreeFilter::apply(const QString& typed) {
    text_ = typed;
    filter_ = WordFilter(typed);
    CatalogTreeModel& nodes = tree_.nodes();
    // The listings in tree order, their nodes made first (here, before any other thread
    // reads them).
    nodes.makeAllWaitingChildren();
    std::vector<const TreeNode*> listings;
    for (int g = 0; g < nodes.topLevelCount(); ++g) {
        const TreeNode* group = nodes.topLevel(g);
        for (int row = 0; row < group->childCount(); ++row)
            listings.push_back(group->child(row));
    }
    const int count = int(listings.size());
    if (!active()) {
        tree_.narrow({});
        shown_ = count;
        return shown_;
    }
    // The names are only read meanwhile, so they are matched in ranges side by side.
    std::vector<char> inView(listings.size(), 0);
    ParallelFor(count, RangeCount(count, 4000), [&](int, int begin, int end) {
        const WordFilter words = filter_;  // each range folds names into a buffer of its own
        for (int i = begin; i < end; ++i)
            inView[size_t(i)] = words.matches(listings[size_t(i)]->textView());
    });
    shown_ = int(std::count(inView.begin(), inView.end(), 1));
    tree_.narrow(inView);
    return shown_;
}
