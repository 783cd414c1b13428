/*
 * Serves the window's web page view and its CSV export and import. The page and the export of
 * shown listings both start from one walk over the tree's groups, so they hold what the tree
 * holds, in its order. Import runs the other way: the document changes first and the tree is then
 * rebuilt.
 */
#include "tree/CatalogTree.h"

#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "csv/CsvWindowCommands.h"
#include "export/frmViewAsWebpage.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "support/Clock.h"
#include "support/WindowDialogs.h"

namespace {

// The listing nodes as the tree shows them: under each group node, in order.
QVector<WebPageNode> ListingNodes(const CatalogTree& tree) {
    QVector<WebPageNode> nodes;
    for (int i = 0; i < tree.topLevelNodeCount(); ++i) {
        const TreeNode* group = tree.topLevelNode(i);
        for (int j = 0; j < group->childCount(); ++j)
            nodes.append({frmMain::NodeKey(group->child(j)), frmMain::NodeImage(group->child(j))});
    }
    return nodes;
}

}  // namespace

void frmMain::mnuViewAsWebPage_Click() {
    // The listings are handed over as a function, so a call to it walks the tree as it stands at
    // that moment.
    WebPageSource source{CatalogName(session_->path()), services_.programFolder, [this] {
                             return WebPageListings(ListingNodes(*trv), Document(),
                                                    [this](const QString& format) {
                                                        return Formats().GetLosslessFlag(format);
                                                    });
                         }};
    frmViewAsWebpage dialog(services_.dialogs, services_.shell, SettingsFile(), source, this);
    services_.dialogs.runModal(dialog);
}

QVector<pugi::xml_node> frmMain::ShownListings() const {
    QVector<pugi::xml_node> items;
    // A node's key is the listing's ID behind one letter: "s12" gives findItem "12".
    for (const WebPageNode& node : ListingNodes(*trv))
        items.append(session_->document().findItem(node.key.mid(1)));
    return items;
}

// Index 0 exports the whole document, another index just the listings in the tree.
void frmMain::mnuFileExportType_Click(int index) {
    ExportCsvFromWindow(services_.dialogs, CurrentCatalogName(),
                        index == 0 ? Document().listings() : ShownListings());
}

void frmMain::mnuFileImportType_Click(int) {
    // An empty result means no listing was added, so the tree and the modified flag stay as they
    // are.
    if (!ImportCsvFromWindow(services_.dialogs, this, Document(), Formats(),
                             services_.clock.today())
             .isEmpty()) {
        LoadShows();  // the new listings join the tree in one rebuild
        session_->setModified(true);
    }
}
