#include "app/frmMain.h"

#include <QAction>
#include <QComboBox>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "editor/ListingEditor.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "session/CatalogSteps.h"
#include "tree/CatalogTree.h"
#include "tree/TreeBuilder.h"

namespace {
const QString kCantAdd = QStringLiteral("Can't Add");
}  // namespace

void frmMain::mnuFileNewItem_Click() {
    guarded("mnuFileNewItem_Click", [&] {
        if (fra->typeBox().count() == 0) {
            services_.dialogs.message(QStringLiteral("You are currently not viewing any recording "
                                                     "types so none can be added."),
                                      kCantAdd, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // A new listing has no format: a filter that shows only lossless or only lossy
        // listings would leave it out of the tree, where nobody could see or edit it.
        if (!ListingPassesFilter(*Formats_, TickedFilter(), mnuEditShowWrongDate->isChecked(),
                                 QString(), QString())) {
            services_.dialogs.message(
                QStringLiteral("The current filter does not show listings without a format, "
                               "so none can be added.  Choose Filter, All to add a listing."),
                kCantAdd, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        const qint32 id = GetNextID(Document());
        fra->clearListing();
        ShowAddedListing(AppendNewListing(Document(), id, fra->typeBox().itemText(0)),
                         QStringLiteral("New Source"));
    });
}

void frmMain::AddNewShowToList(pugi::xml_node item) {
    const qint32 id = GetNextID(Document());
    fra->clearListing();
    ShowAddedListing(AppendCopyOfListing(Document(), item, id), QStringLiteral("Copy Listing"));
}

void frmMain::ShowAddedListing(pugi::xml_node item, const QString& stepName) {
    if (!stepName.isEmpty())
        session_->pushUndoStep(new ListingPresenceStep(session_->history(), item, stepName, true));
    TreeNode* node = builder_->add(item);
    if (node)
        trv->setCurrentNode(node);
    UpdateCaption();
    // Without a node the panel goes back to the listing still selected, so that no edit
    // lands on the hidden one; the new listing stays in the catalog all the same.
    trv_NodeClick(trv->currentNode());
    if (node) {
        trv->scrollToNode(node);
        fra->focusType();
    }
}

void frmMain::mnuEditCopyListing_Click() {
    guarded("mnuEditCopyListing_Click", [&] {
        const pugi::xml_node item = fra->listing();
        if (!item)
            return;
        if (fra->wrongDate() &&
            services_.dialogs.message(QStringLiteral("Are you sure you want to make a copy of a "
                                                     "listing marked as a wrong date?"),
                                      QStringLiteral("Verification"), MsgButtons::YesNo,
                                      MsgIcon::Question) == MsgAnswer::No)
            return;
        AddNewShowToList(item);
    });
}

void frmMain::mnuEditDeleteListing_Click() {
    guarded("mnuEditDeleteListing_Click", [&] {
        TreeNode* selected = trv->currentNode();
        if (!selected)
            return;
        if (services_.dialogs.message(
                QStringLiteral("Are you sure you want to delete this listing?"),
                QStringLiteral("Delete Confirmation"), MsgButtons::YesNo,
                MsgIcon::None) == MsgAnswer::No)
            return;
        DeleteShow(selected->key());
    });
}

void frmMain::DeleteShow(const QString& key) {
    const QString id = key.mid(1);
    const pugi::xml_node item = Document().findItem(id);
    if (!item)
        throw StandardError(ErrorNumber::ObjectRequired);
    // The panel must let go of the element before it is freed.
    ForgetListing(id);
    // The step keeps the listing and takes it out of the catalog.
    session_->pushUndoStep(new ListingPresenceStep(session_->history(), item,
                                                   QStringLiteral("Delete Listing"), false));
    builder_->removeListing(trv->nodes().findNode(key));
    UpdateCaption();
    trv_NodeClick(trv->currentNode());
}
