#include <QElapsedTimer>
#include <QStringList>
#include <functional>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

namespace {

// Clicks `count` listings spread over the catalog, each in its group opened and scrolled to,
// `beforeClick` run (untimed) before each: the median of the clicks' times.
double TimeClicks(BenchContext& context, int count, const std::function<void()>& beforeClick) {
    BenchWindow& window = context.openWindow();
    CatalogTree& tree = window.tree();
    QStringList targets;  // keys spread over the whole catalog
    for (int i = 0; i < 64; ++i)
        targets << QStringLiteral("s%1").arg(1 + (i * 7919) % context.listings);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        TreeNode* node = window.findNode(targets[i % targets.size()]);
        if (!node)
            continue;
        tree.setNodeExpanded(node->parent(), true);
        tree.scrollToNode(node);
        if (beforeClick)
            beforeClick();
        Settle();
        QElapsedTimer timer;
        timer.start();
        tree.setCurrentNode(node);
        times.push_back(timer.nsecsElapsed() / 1e6);
        Settle();
        tree.setNodeExpanded(node->parent(), false);
    }
    return Median(times);
}

}  // namespace

// A click on a listing that the user can see (its group is open). Timed is what the click
// sets off in the program, the selection and the fill of the panel; Qt paints the window
// afterwards, at a cost that does not depend on the catalog.
double MeasureClick(BenchContext& context) {
    return TimeClicks(context, context.repeat * 5, nullptr);
}

// The same click as the first after an open: the catalog's index of listings by ID is made
// at the first look-up, from the listings the open walked. Here the index is let go before
// each click and the listings are handed over again as the open hands them (untimed: the
// walk is the open's).
double MeasureFirstClick(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    return TimeClicks(context, context.repeat, [&] {
        const CatalogDocument& document = window.main().session().document();
        document.itemsRemoved();
        document.setListingsForIndex(document.listings());
    });
}
