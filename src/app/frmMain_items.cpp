#include "app/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include "tree/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "session/CatalogSession.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"

namespace {
const char* const kModule = "frm";
const QString kCantAdd = QStringLiteral("Can't Add");
}  // namespace

void frmMain::mnuFileNewItem_Click() {
    Guarded(services_.dialogs, kModule, "mnuFileNewItem_Click", [&] {
        if (cboType->count() == 0) {
            services_.dialogs.message(QStringLiteral("You are currently not viewing any recording "
                                                     "types so none can be added."),
                                      kCantAdd, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // A new listing has no format: a filter that shows only lossless or only lossy
        // listings would leave it out of the tree, where nobody could see or edit it.
        if (!PassesFilter(QString(), QString())) {
            services_.dialogs.message(
                QStringLiteral("The current filter does not show listings without a format, "
                               "so none can be added.  Choose Filter, All to add a listing."),
                kCantAdd, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        const qint32 id = GetNextID(Document());
        CurrentSetList = CurrentNotes = CurrentComment = {};
        CurrentItem = AppendNewListing(Document(), id, cboType->itemText(0));
        ShowAddedListing(CurrentItem);
    });
}

void frmMain::AddNewShowToList(pugi::xml_node item) {
    const qint32 id = GetNextID(Document());
    CurrentSetList = CurrentNotes = CurrentComment = {};
    CurrentItem = AppendCopyOfListing(Document(), item, id);
    ShowAddedListing(CurrentItem);
}

void frmMain::ShowAddedListing(pugi::xml_node item) {
    TreeNode* node = AddShowToTree(item);
    if (node)
        trv->setCurrentNode(node);
    UpdateCaption();
    // Without a node the panel goes back to the listing still selected, so that no edit
    // lands on the hidden one; the new listing stays in the catalog all the same.
    trv_NodeClick(trv->currentNode());
    if (node) {
        trv->scrollToNode(node);
        if (cboType->isVisible())
            cboType->setFocus();
    }
    session_->setModified(true);
}

void frmMain::mnuEditCopyListing_Click() {
    Guarded(services_.dialogs, kModule, "mnuEditCopyListing_Click", [&] {
        if (!CurrentItem)
            return;
        if (chkWrongDate->isChecked() &&
            services_.dialogs.message(QStringLiteral("Are you sure you want to make a copy of a "
                                                     "listing marked as a wrong date?"),
                                      QStringLiteral("Verification"), MsgButtons::YesNo,
                                      MsgIcon::Question) == MsgAnswer::No)
            return;
        AddNewShowToList(CurrentItem);
    });
}

void frmMain::mnuEditDeleteListing_Click() {
    Guarded(services_.dialogs, kModule, "mnuEditDeleteListing_Click", [&] {
        TreeNode* selected = trv->currentNode();
        if (!selected)
            return;
        if (services_.dialogs.message(
                QStringLiteral("Are you sure you want to delete this listing?"),
                QStringLiteral("Delete Confirmation"), MsgButtons::YesNo,
                MsgIcon::None) == MsgAnswer::No)
            return;
        DeleteShow(NodeKey(selected));
    });
}

void frmMain::DeleteShow(const QString& key) {
    const QString id = key.mid(1);
    // The panel must let go of the element before it is freed.
    if (CurrentItem && AttributeText(CurrentItem, "ID") == id)
        CurrentItem = CurrentSetList = CurrentNotes = CurrentComment = {};
    if (!RemoveListing(Document(), id))
        throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    ShownCount -= 1;
    UpdateCaption();
    if (TreeNode* node = FindNode(key))
        RemoveNode(node);
    trv_NodeClick(trv->currentNode());
    session_->setModified(true);
}
