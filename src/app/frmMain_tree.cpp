/*
 * Makes the window's tree, filter box and edit panel and keeps them in step with the catalog. A
 * load passes the document's listings to ShowListings, which empties tree and panel, has the
 * builder fill the tree, shows the first node and applies the filter text again. A listing's node
 * has the key "s" plus the listing's ID: a click goes from key to listing, an edit from listing
 * back to node. BuildParts must run before the rest, which use the parts it makes without checking
 * that they exist.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <iterator>

#include "catalog/CatalogDocument.h"
#include "catalog/SummarizedContents.h"
#include "catalog/modXMLSubs.h"
#include "editor/ListingEditor.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "session/CatalogSession.h"
#include "support/BusyCursor.h"
#include "support/modGlobalUi.h"
#include "tree/CatalogTree.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeFilter.h"

namespace {
// How long typing may pause before the tree follows the filter box.
constexpr int kFilterPauseMs = 120;
}  // namespace

// The parts, and how they tell the window what happened.
void frmMain::BuildParts() {
    // Made before the tree, which is given its pointer; the icon loader below also puts its
    // pictures here.
    iml_ = std::make_unique<ImageList>();
    Formats_ = std::make_unique<FormatRegistry>(services_.dialogs);
    Formats_->setIconLoader([this](const QString& name, const QString& bitmapPath) {
        iml_->Add(FormatRegistry::ImageKey(name), ImageList::LoadBitmap(bitmapPath));
    });
    Formats_->setAddedHandler(
        [this](int index, bool hasIcon) { AddFormatToLists(index, hasIcon); });

    trv = new CatalogTree(iml_.get(), this);
    trv->setObjectName(QStringLiteral("trv"));
    trv->setIconSize(QSize(ImageList::kSize, ImageList::kSize));
    connect(trv, &CatalogTree::currentNodeChanged, this, &frmMain::trv_NodeClick);
    connect(trv, &CatalogTree::nodeExpanded, this, &frmMain::trv_Expand);
    connect(trv, &CatalogTree::nodeCollapsed, this, &frmMain::trv_Collapse);
    treeFilter_ = std::make_unique<TreeFilter>(*trv);

    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(QStringLiteral("Filter listings (Ctrl+L)"));
    txtFilter->setClearButtonEnabled(true);
    filterPause_ = new QTimer(this);
    filterPause_->setSingleShot(true);
    filterPause_->setInterval(kFilterPauseMs);
    // Starting a running timer begins its wait again, so three letters typed 50 ms apart cause one
    // update, 120 ms after the last. The overload without arguments is named because start can
    // also take an interval.
    connect(txtFilter, &QLineEdit::textChanged, filterPause_, qOverload<>(&QTimer::start));
    connect(filterPause_, &QTimer::timeout, this, &frmMain::txtFilter_Change);
    // Enter updates at once.
    connect(txtFilter, &QLineEdit::returnPressed, this, &frmMain::txtFilter_Change);

    TreeBuilder::Rules rules;
    // The menus are read at the time of the call, so a changed tick counts from the next call on.
    // A built-in entry that does not exist counts as not shown.
    rules.options = [this] {
        TreeBuilder::Options options;
        for (int i = 0; i < int(std::size(kBuiltInTypes)); ++i)
            options.builtInShown[size_t(i)] =
                mnuEditGroupsItem.value(i) && mnuEditGroupsItem[i]->isChecked();
        options.filter = TickedFilter();
        options.showWrongDate = mnuEditShowWrongDate->isChecked();
        options.yearTotals = mnuEditShowYearTotals->isChecked();
        return options;
    };
    // Asking can change things: IsTypeShown adds a type the catalog does not list to the document
    // and to the menu, so both may grow while the tree is built.
    rules.typeShown = [this](const QString& typeName) { return IsTypeShown(typeName); };
    builder_ = std::make_unique<TreeBuilder>(*trv, *Formats_, services_.dialogs, std::move(rules));

    fra = new ListingEditor(services_.dialogs, services_.clock, this);
    fra->setFormats(Formats_.get());
    // Every edit of the panel is a step of the session's history, which marks the changes.
    connect(fra, &ListingEditor::nameChanged, this, &frmMain::UpdateListName);
    connect(fra, &ListingEditor::imageChanged, this, &frmMain::UpdateSelectedImage);
    connect(fra, &ListingEditor::formatChosen, this, &frmMain::UpdateSelectedGroupTotals);

    BuildMainLayout();
}

// ---- Building the tree ----

void frmMain::LoadShows() {
    SummarizedContents read = ReadSummarizedContents(Document().catalog());
    LoadShows(read.contents.listings, std::move(read.summaries));
}

void frmMain::LoadShows(const QVector<pugi::xml_node>& items,
                        std::shared_ptr<const ListingSummaries> summaries) {
    guarded("LoadShows", [&] {
        ShowListings(items, std::move(summaries));
        // Totals are written into the group nodes' texts, so they can only follow the build that
        // makes those nodes.
        if (mnuEditShowYearTotals->isChecked())
            builder_->showYearTotals(true);
        UpdateCaption();
    });
}

// Has no guard of its own: LoadShows and mnuEditSearch_Click call it inside theirs.
void frmMain::ShowListings(const QVector<pugi::xml_node>& items,
                           std::shared_ptr<const ListingSummaries> summaries) {
    const BusyCursor hourglass;
    SetRedraw(trv, false);
    // Also on a failure: the tree draws again.
    const auto redrawOn = qScopeGuard([this] { SetRedraw(trv, true); });
    builder_->clear();
    // If the build yields no node, nothing is clicked below, and this is what leaves the panel
    // blank.
    fra->showNothing();
    builder_->build(items, std::move(summaries));
    if (TreeNode* first = trv->topLevelNode(0)) {
        {
            // Without the block, the change of node would run trv_NodeClick too, and the first
            // node would be handled twice.
            const QSignalBlocker quiet(trv);
            trv->setCurrentNode(first);
        }
        trv_NodeClick(first);
    }
    // The filter box's text stays through a rebuild.
    if (treeFilter_->active() || !txtFilter->text().isEmpty())
        ApplyTreeFilter();
}

void frmMain::txtFilter_Change() {
    guarded("txtFilter_Change", [&] {
        ApplyTreeFilter();
        UpdateCaption();
    });
}

void frmMain::ApplyTreeFilter() {
    // After Enter or a rebuild a pause may still be running; its end would apply the same text a
    // second time.
    filterPause_->stop();
    treeFilter_->apply(txtFilter->text());
}

// Empties the box without an update of its own: the tree is built anew next.
void frmMain::ClearFilterBox() {
    // Blocking keeps the clearing from starting the pause; the stop below ends one that earlier
    // typing began. A filter already applied stays until ShowListings applies the empty text.
    const QSignalBlocker quiet(txtFilter);
    txtFilter->clear();
    filterPause_->stop();
}

// A value the listing's tree entry shows has changed: the entry follows (the change itself is
// a step of the history).
void frmMain::UpdateListName() {
    const pugi::xml_node item = fra->listing();
    if (!fra->takesEdits() || !IsListingSelected())
        return;
    // The node is found by key, so ID 42 looks for "s42"; if the tree has no such node, nothing is
    // replaced.
    guarded("UpdateListName", [&] {
        if (TreeNode* node = trv->nodes().findNode(QStringLiteral("s") + AttributeText(item, "ID")))
            builder_->replace(node, item);
    });
}

// A node can be current without being selected, so both are asked before the key's first letter.
bool frmMain::IsListingSelected() const {
    const TreeNode* node = trv->currentNode();
    return node && trv->isNodeSelected(node) && node->keyView().startsWith(QLatin1Char('s'));
}

// Runs after a rebuild or a filter update, as either can change the count. At zero the count is
// left out, and only the program title and catalog name remain.
void frmMain::UpdateCaption() {
    QString caption = kProgramTitle + QStringLiteral(": ") + CatalogName(session_->path());
    if (shownCount() >= 1)
        caption += QStringLiteral(" (Showing %1 Items)").arg(shownCount());
    setWindowTitle(caption);
}

void frmMain::UpdateSelectedImage(const QString& imageKey) {
    if (TreeNode* node = trv->currentNode())
        trv->nodes().setImage(node, imageKey);
}

// Only the group above the current node is counted again; a top-level node has no group and is
// passed over.
void frmMain::UpdateSelectedGroupTotals() {
    if (TreeNode* node = trv->currentNode(); node && node->parent())
        builder_->addYearCount(node->parent());
}

// ---- The tree's clicks ----

void frmMain::trv_NodeClick(TreeNode* node) {
    if (!node || !node->keyView().startsWith(QLatin1Char('s'))) {
        fra->showNothing();
        for (QAction* entry : {mnuEditSelectAll, mnuEditCopyListing, mnuEditDeleteListing})
            entry->setEnabled(false);
        return;
    }
    mnuEditSelectAll->setEnabled(true);
    // Copy and delete are offered only while the first view entry is ticked; under another view
    // the listing is shown, but both stay off.
    const bool showingAll = mnuViewFilter[0]->isChecked();
    mnuEditCopyListing->setEnabled(showingAll);
    mnuEditDeleteListing->setEnabled(showingAll);
    // The false is the result when filling fails, so filled is true only if showListing came to
    // its end.
    const bool filled = guarded("trv_NodeClick", false, [&] {
        // The same listing "/Catalog/Item[@ID = id]" selects, found through the document's
        // index.
        fra->showListing(Document().findItem(node->key().mid(1)));
        return true;
    });
    if (!filled) {
        // Nothing may be written to a listing the panel does not fully show.
        fra->clearListing();
        mnuEditCopyListing->setEnabled(false);
        mnuEditDeleteListing->setEnabled(false);
    }
}

// Only a node with the "Closed" picture changes, so nodes with other pictures keep theirs;
// trv_Collapse does the reverse.
void frmMain::trv_Expand(TreeNode* node) {
    guarded("trv_Expand", [&] {
        if (node->image() == QLatin1String("Closed"))
            trv->nodes().setImage(node, QStringLiteral("Open"));
    });
}

void frmMain::trv_Collapse(TreeNode* node) {
    guarded("trv_Collapse", [&] {
        if (node->image() == QLatin1String("Open"))
            trv->nodes().setImage(node, QStringLiteral("Closed"));
    });
}
