#include "tree/TreeFilter.h"

#include "tree/CatalogTree.h"

int TreeFilter::apply(const QString& typed) {
    text_ = typed;
    filter_ = WordFilter(typed);
    const CatalogTreeModel& nodes = tree_.nodes();
    shown_ = 0;
    // Only rows whose state changes are touched: hiding and showing rows is what costs.
    const auto show = [this](int row, const QModelIndex& parent, bool visible) {
        if (tree_.isRowHidden(row, parent) == visible)
            tree_.setRowHidden(row, parent, !visible);
    };
    for (int g = 0; g < nodes.topLevelCount(); ++g) {
        const TreeNode* group = nodes.topLevel(g);
        const QModelIndex groupIndex = nodes.indexOf(group);
        int inView = 0;
        for (int row = 0; row < group->childCount(); ++row) {
            const TreeNode* listing = group->child(row);
            const bool visible = filter_.matches(listing->textView());
            show(row, groupIndex, visible);
            inView += visible;
        }
        shown_ += inView;
        show(g, QModelIndex(), !active() || inView > 0);
    }
    return shown_;
}
