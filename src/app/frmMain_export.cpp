#include "tree/CatalogTree.h"

#include "app/frmMain.h"
#include "catalog/modXMLSubs.h"
#include "export/frmViewAsWebpage.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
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
    WebPageSource source{CatalogName(session_->path()), services_.programFolder, [this] {
                             return WebPageListings(ListingNodes(*trv), Document(),
                                                    [this](const QString& format) {
                                                        return Formats().GetLosslessFlag(format);
                                                    });
                         }};
    frmViewAsWebpage dialog(services_.dialogs, services_.shell, SettingsFile(), source, this);
    services_.dialogs.runModal(dialog);
}
