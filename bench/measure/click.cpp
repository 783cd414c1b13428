#include <QElapsedTimer>
#include <QStringList>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

// A click on a listing that the user can see (its group is open). Timed is what the click
// sets off in the program, the selection and the fill of the panel; Qt paints the window
// afterwards, at a cost that does not depend on the catalog.
double MeasureClick(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    CatalogTree& tree = window.tree();
    QStringList targets;  // keys spread over the whole catalog
    for (int i = 0; i < 64; ++i)
        targets << QStringLiteral("s%1").arg(1 + (i * 7919) % context.listings);
    std::vector<double> times;
    for (int i = 0; i < context.repeat * 5; ++i) {
        TreeNode* node = window.findNode(targets[i % targets.size()]);
        if (!node)
            continue;
        tree.setNodeExpanded(node->parent(), true);
        tree.scrollToNode(node);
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

// The same click as the first after an open: the catalog's index of listings by ID is made
// by the first look-up (here it is let go before each).
double MeasureFirstClick(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    CatalogTree& tree = window.tree();
    std::vector<double> times;
    for (int i = 0; i < context.repeat; ++i) {
        TreeNode* node =
            window.findNode(QStringLiteral("s%1").arg(1 + (i * 7919) % context.listings));
        if (!node)
            continue;
        tree.setNodeExpanded(node->parent(), true);
        tree.scrollToNode(node);
        window.main().session().document().itemsRemoved();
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
