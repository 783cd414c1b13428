#include "stats/TreeStatistics.h"

#include <iterator>

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "support/ParallelFor.h"
#include "support/WindowDialogs.h"
#include "tree/CatalogTree.h"

namespace {

// The listings of the nodes in view (the filter box leaves the others out), found in
// the catalog one by one.
QVector<pugi::xml_node> ListingsInView(const CatalogTree& tree, const CatalogDocument& document) {
    QVector<pugi::xml_node> listings;
    tree.forEachShownListing([&](const TreeNode* listing) {
        if (const pugi::xml_node item = document.findItem(listing->keyView().mid(1).toString()))
            listings.append(item);
    });
    return listings;
}

// Whether the tree shows the listing, looked up by its key: "s" followed by its ID.
bool IsShown(const CatalogTree& tree, pugi::xml_node item) {
    const char* id = item.attribute("ID").value();
    if (!*id)
        return false;
    char16_t key[48];
    key[0] = u's';
    qsizetype size = 1;
    for (; *id && size < qsizetype(std::size(key)); ++id, ++size) {
        if (static_cast<unsigned char>(*id) >= 0x80)
            break;
        key[size] = char16_t(*id);
    }
    if (!*id)
        return tree.nodes().hasListing(QStringView(key, size));
    // Long or not ASCII: rare enough for a text of its own.
    return tree.nodes().hasListing(QStringLiteral("s") +
                                   QString::fromUtf8(item.attribute("ID").value()));
}

}  // namespace

QVector<pugi::xml_node> ShownListings(const CatalogTree& tree, const CatalogDocument& document) {
    if (tree.leavesOutNodes())
        return ListingsInView(tree, document);
    // Each listing of the catalog looked up in the tree: finding each of the tree's listings
    // in the catalog instead takes several times as long.
    int inTree = 0;
    for (int g = 0; g < tree.topLevelNodeCount(); ++g)
        inTree += tree.topLevelNode(g)->childCount();
    // The tree is only read meanwhile, so the catalog is looked up in ranges side by side.
    const QVector<pugi::xml_node> all = document.listings();
    const int count = int(all.size());
    std::vector<QVector<pugi::xml_node>> found(size_t(RangeCount(count, 4000)));
    ParallelFor(count, int(found.size()), [&](int range, int begin, int end) {
        for (int i = begin; i < end; ++i)
            if (IsShown(tree, all[i]))
                found[size_t(range)].append(all[i]);
    });
    QVector<pugi::xml_node> shown;
    shown.reserve(inTree);
    for (const QVector<pugi::xml_node>& part : found)
        shown += part;
    // More than the tree holds: listings share an ID, and only one of them has the node.
    return shown.size() <= inTree ? shown : ListingsInView(tree, document);
}

bool SelectYearGroup(CatalogTree& tree, qint64 year) {
    // A concert's group is keyed "y" followed by its year.
    TreeNode* group = tree.nodes().findNode(QStringLiteral("y%1").arg(year));
    if (!group || group->parent())
        return false;
    tree.setCurrentNode(group);
    tree.setNodeExpanded(group, true);
    tree.scrollToNode(group);
    return true;
}

StatisticsSource TreeStatisticsSource(CatalogTree& tree, const CatalogDocument& document,
                                      FormatRegistry& formats) {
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
    form.Form_Unload();
}
