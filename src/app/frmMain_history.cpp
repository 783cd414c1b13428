/*
 * Ties the window to the session's undo history. Undo and Redo only move the stack; the history
 * then signals what changed, and the handlers here bring the tree, the editor panel and the lists
 * into line with the document. Changes to one listing touch just its node, while changed lists or
 * a replaced catalog lead to a fresh read of the document. The menu entries must be built before
 * the history is connected, because the connections use them.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>

#include "backup/frmRestoreBackup.h"
#include "catalog/CatalogDocument.h"
#include "catalog/SummarizedContents.h"
#include "editor/ListingEditor.h"
#include "session/BackupSettings.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"
#include "tree/TreeBuilder.h"

namespace {

// The parent owns the action and deletes it, but that does not place it in a menu; the caller
// still has to insert it.
QAction* NewEntry(QObject* parent, const QString& name, const QString& caption) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    return action;
}

// "&Undo Venue change", or "&Undo" when there is nothing to undo.
QString StepCaption(const QString& prefix, const QString& step) {
    return step.isEmpty() ? prefix : prefix + QLatin1Char(' ') + step;
}

}  // namespace

// Undo and Redo first in the Edit menu, Restore Backup before Save, how many backups are
// kept under Options.
void frmMain::BuildHistoryEntries() {
    mnuEditUndo = NewEntry(mnuEdit, QStringLiteral("mnuEditUndo"), QStringLiteral("&Undo"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo = NewEntry(mnuEdit, QStringLiteral("mnuEditRedo"), QStringLiteral("Re&do"));
    mnuEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Taken before anything is inserted, so it stays the anchor: the menu then begins Undo, Redo,
    // separator, old first entry. In an empty menu it is null, and Qt appends instead.
    QAction* first = mnuEdit->actions().value(0);
    mnuEdit->insertActions(first, {mnuEditUndo, mnuEditRedo});
    mnuEdit->insertSeparator(first);
    // The stack signals only changes, so the state for an empty history has to be set here.
    for (QAction* entry : {mnuEditUndo, mnuEditRedo})
        entry->setEnabled(false);

    mnuFileRestoreBackup = NewEntry(mnuFile, QStringLiteral("mnuFileRestoreBackup"),
                                    QStringLiteral("Restore &Backup..."));
    mnuFile->insertAction(mnuFileSave, mnuFileRestoreBackup);
    mnuFileRestoreBackup->setEnabled(false);

    mnuOptionsBackupsKept = NewEntry(mnuOptions, QStringLiteral("mnuOptionsBackupsKept"),
                                     QStringLiteral("&Backups Kept..."));
    mnuOptions->addAction(mnuOptionsBackupsKept);

    connect(mnuEditUndo, &QAction::triggered, this, &frmMain::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &frmMain::mnuEditRedo_Click);
    connect(mnuFileRestoreBackup, &QAction::triggered, this, &frmMain::mnuFileRestoreBackup_Click);
    connect(mnuOptionsBackupsKept, &QAction::triggered, this,
            &frmMain::mnuOptionsBackupsKept_Click);
}

// The entries follow the session's history; its steps tell what they changed.
void frmMain::ConnectHistory() {
    CatalogHistory& history = session_->history();
    QUndoStack& stack = history.stack();
    connect(&stack, &QUndoStack::canUndoChanged, mnuEditUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, mnuEditRedo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, this, [this](const QString& step) {
        mnuEditUndo->setText(StepCaption(QStringLiteral("&Undo"), step));
    });
    connect(&stack, &QUndoStack::redoTextChanged, this, [this](const QString& step) {
        mnuEditRedo->setText(StepCaption(QStringLiteral("Re&do"), step));
    });
    // Removal and replacement each come as a pair of signals. The first lets the panel drop its
    // listing while that still exists; the second updates the tree once the document has changed.
    connect(&history, &CatalogHistory::listingChanged, this, &frmMain::ShowChangedListing);
    connect(&history, &CatalogHistory::listingAdded, this, &frmMain::ShowAddedListingAgain);
    connect(&history, &CatalogHistory::listingRemoving, this, &frmMain::ForgetListing);
    connect(&history, &CatalogHistory::listingRemoved, this, &frmMain::RemoveListingNode);
    connect(&history, &CatalogHistory::listsChanged, this, &frmMain::ShowChangedLists);
    connect(&history, &CatalogHistory::catalogReplacing, fra, &ListingEditor::clearListing);
    connect(&history, &CatalogHistory::catalogReplaced, this, &frmMain::ShowWholeCatalog);
    fra->setHistory(&history);
}

void frmMain::mnuEditUndo_Click() {
    guarded("mnuEditUndo_Click", [&] { session_->history().stack().undo(); });
}

void frmMain::mnuEditRedo_Click() {
    guarded("mnuEditRedo_Click", [&] { session_->history().stack().redo(); });
}

void frmMain::mnuFileRestoreBackup_Click() {
    guarded("mnuFileRestoreBackup_Click", [&] {
        const QString backup =
            ChooseBackup(services_.dialogs, session_->backups(), session_->path(), this);
        // A cancelled choice or a failed restore leaves the window as it is.
        if (!backup.isEmpty() && session_->restoreBackup(backup))
            ShowWholeCatalog();
    });
}

void frmMain::mnuOptionsBackupsKept_Click() {
    guarded("mnuOptionsBackupsKept_Click",
            [&] { AskBackupsKept(services_.dialogs, *SettingsFile_); });
}

// The listing's node goes back to its group with its text and image, and is shown in the
// panel.
void frmMain::ShowChangedListing(const QString& id) {
    const pugi::xml_node item = Document().findItem(id);
    // Tree keys are "s" plus the listing's ID. A listing with no node in the tree has nothing to
    // update, so the handler stops below.
    TreeNode* node = trv->nodes().findNode(QStringLiteral("s") + id);
    if (!item || !node)
        return;
    // Noted before replace, which can move the node to another group and give it another image.
    const TreeNode* groupBefore = node->parent();
    const QString imageBefore = node->image();
    builder_->replace(node, item);
    // Selecting the current node again is no change of selection, so its click handler is called
    // directly to refresh the panel.
    if (trv->currentNode() == node)
        trv_NodeClick(node);
    else
        trv->setCurrentNode(node);
    trv->scrollToNode(node);
    UpdateSelectedImage(fra->imageKey());
    // The totals count the group's listings by their pictures (a walk of the group): they
    // change only when this listing's picture or group did.
    if (node->image() != imageBefore || node->parent() != groupBefore)
        UpdateSelectedGroupTotals();
}

void frmMain::ShowAddedListingAgain(const QString& id) {
    if (const pugi::xml_node item = Document().findItem(id))
        ShowAddedListing(item, QString());
}

// The panel lets go of a listing that is about to be freed.
void frmMain::ForgetListing(const QString& id) {
    // The panel is cleared only when it holds this very listing; another one being shown stays.
    // The null check comes first because the panel may be empty.
    if (fra->listing() && AttributeText(fra->listing(), "ID") == id)
        fra->clearListing();
}

void frmMain::RemoveListingNode(const QString& id) {
    // The listing may have no node; the caption and the panel are still brought up to date, the
    // panel from whichever node is current after the removal.
    if (TreeNode* node = trv->nodes().findNode(QStringLiteral("s") + id))
        builder_->removeListing(node);
    UpdateCaption();
    trv_NodeClick(trv->currentNode());
}

void frmMain::ShowChangedLists(const QString& elementName) {
    // Web sources do not appear in the tree, so a change to them avoids the cost of rebuilding it.
    if (elementName == QLatin1String("WebSource")) {
        LoadWebSources();
        return;
    }
    ShowTypesAndListings();
}

void frmMain::ShowWholeCatalog() {
    // One read of the catalog supplies the types, the listings and the web sources, so all three
    // show the same state.
    SummarizedContents read = ReadSummarizedContents(Document().catalog());
    LoadTypes(read.contents.types);
    // The summaries are moved out here and must not be used afterwards; the contents are a
    // separate member and stay usable for the web sources.
    LoadShows(read.contents.listings, std::move(read.summaries));
    LoadWebSources(read.contents.webSources);
}

// Does the same as ShowWholeCatalog but leaves the loaded web sources alone.
void frmMain::ShowTypesAndListings() {
    SummarizedContents read = ReadSummarizedContents(Document().catalog());
    LoadTypes(read.contents.types);
    LoadShows(read.contents.listings, std::move(read.summaries));
}
