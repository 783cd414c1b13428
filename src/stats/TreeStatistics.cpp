#include "stats/TreeStatistics.h"

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "support/WindowDialogs.h"
#include "tree/CatalogTree.h"

QVector<pugi::xml_node> ShownListings(const CatalogTree& tree, const CatalogDocument& document) {
    QVector<pugi::xml_node> listings;
    for (int g = 0; g < tree.topLevelNodeCount(); ++g) {
        const TreeNode* group = tree.topLevelNode(g);
        for (int c = 0; c < group->childCount(); ++c) {
            // A listing's key is "s" followed by its ID.
            const pugi::xml_node item =
                document.findItem(group->child(c)->keyView().mid(1).toString());
            if (item)
                listings.append(item);
        }
    }
    return listings;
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
