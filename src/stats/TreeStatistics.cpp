/*
 * Connects the statistics window with the tree and the catalog of the main window.
 * TreeStatisticsSource packs the ways to get listings, to look up a format's flag and to select a
 * year into callbacks, and ShowStatistics hands these to the window and runs it.
 */
#include "stats/TreeStatistics.h"

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "support/ParallelFor.h"
#include "support/WindowDialogs.h"
#include "tree/CatalogTree.h"

QVector<pugi::xml_node> ShownListings(const CatalogTree& tree, const CatalogDocument& document) {
    std::vector<const TreeNode*> shown;
    tree.forEachShownListing([&](const TreeNode* listing) { shown.push_back(listing); });
    // Reading each node is what costs: the keys are read on every core, and the catalog
    // finds them side by side as well.
    std::vector<QByteArray> ids(shown.size());
    const int count = int(shown.size());
    // `ids` has its full size already, so each range fills separate elements and the order of the
    // tree is kept. The first character of a node's key is dropped, and the rest is the id to look
    // up.
    ParallelFor(count, RangeCount(count, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            ids[size_t(i)] = shown[size_t(i)]->keyView().mid(1).toUtf8();
    });
    QVector<pugi::xml_node> listings;
    listings.reserve(count);
    for (pugi::xml_node item : document.findItems(ids))
        if (item)
            listings.push_back(item);
    return listings;
}

bool SelectYearGroup(CatalogTree& tree, qint64 year) {
    // A concert's group is keyed "y" followed by its year.
    TreeNode* group = tree.nodes().findNode(QStringLiteral("y%1").arg(year));
    // A node with a parent is not a group, even if its key matches.
    if (!group || group->parent())
        return false;
    tree.setCurrentNode(group);
    tree.setNodeExpanded(group, true);
    tree.scrollToNode(group);
    return true;
}

StatisticsSource TreeStatisticsSource(CatalogTree& tree, const CatalogDocument& document,
                                      FormatRegistry& formats) {
    // The callbacks hold references, so the tree, the catalog and the registry have to outlive the
    // source.
    StatisticsSource source;
    source.shownListings = [&tree, &document] { return ShownListings(tree, document); };
    source.allListings = [&document] { return document.listings(); };
    source.losslessFlag = [&formats](const QString& name) { return formats.GetLosslessFlag(name); };
    source.selectYearGroup = [&tree](qint64 year) { return SelectYearGroup(tree, year); };
    return source;
}

void ShowStatistics(WindowDialogs& dialogs, clsINI& settings, const QString& programFolder,
                    StatisticsSource source, QWidget* parent) {
    frmStatistics form(dialogs, settings, programFolder, std::move(source), parent);
    dialogs.runModal(form);
    // Called while the form still exists, because it saves the window's place.
    form.Form_Unload();
}
