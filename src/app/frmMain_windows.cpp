#include "app/frmMain.h"

#include <QAction>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "csv/CsvWindowCommands.h"
#include "editor/ListingEditor.h"
#include "export/frmViewAsWebpage.h"
#include "formats/FormatRegistry.h"
#include "lists/ListCategory.h"
#include "lists/SetupList.h"
#include "lists/frmList.h"
#include "lists/frmSetup.h"
#include "search/SearchQuery.h"
#include "search/frmSearch.h"
#include "session/CatalogSession.h"
#include "session/CatalogSteps.h"
#include "stats/TreeStatistics.h"
#include "support/BusyCursor.h"
#include "support/Clock.h"
#include "support/ParallelFor.h"
#include "support/clsINI.h"
#include "tree/CatalogTree.h"

namespace {

// The listing nodes as the tree shows them: under each group node, in order; the rows the
// filter box hides are not shown.
QVector<WebPageNode> ListingNodes(const CatalogTree& tree) {
    std::vector<const TreeNode*> shown;
    tree.forEachShownListing([&](const TreeNode* listing) { shown.push_back(listing); });
    // Reading each node is what costs: the nodes are read on every core.
    const int count = int(shown.size());
    QVector<WebPageNode> nodes(count);
    WebPageNode* node = nodes.data();
    ParallelFor(count, RangeCount(count, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            node[i] = {shown[size_t(i)]->keyView(), shown[size_t(i)]->image()};
    });
    return nodes;
}

// The built-in recording types, as the first six entries of Types to Show name them.
QStringList ReservedTypeWords(const QVector<QAction*>& typeEntries) {
    QStringList words;
    for (int i = 0; i < 6 && i < typeEntries.size(); ++i)
        words << WithoutAccessKeys(typeEntries[i]->text());
    return words;
}
}  // namespace

// Shows only the listings that meet the search dialog's criteria, until the tree is next
// rebuilt. Unlike LoadShows it adds no year totals.
void frmMain::mnuEditSearch_Click() {
    guarded("mnuEditSearch_Click", [&] {
        {
            frmSearch dialog(this, fra->typeBox(), fra->formatBox(), services_.clock.today(),
                             services_.dialogs);
            services_.dialogs.runModal(dialog);
            if (dialog.Cancelled())
                return;
        }
        const QString query = SearchQuery(LastSearchCriteria());
        if (query.isEmpty()) {
            // Only blanks, or a date box without a number above 0: nothing to look for.
            services_.dialogs.message(QStringLiteral("Please enter something to search for."),
                                      QStringLiteral("Search"), MsgButtons::OK,
                                      MsgIcon::Information);
            return;
        }
        // Compiled before the tree is touched: a query the document cannot run leaves the
        // tree as it was.
        const CatalogSearch search(LastSearchCriteria());
        ClearFilterBox();  // the search's matches are shown whole
        ShowListings(search.run(Document()));
        UpdateCaption();
        if (trv->topLevelNodeCount() == 0) {
            services_.dialogs.message(QStringLiteral("No matches were found."),
                                      QStringLiteral("No matches"), MsgButtons::OK,
                                      MsgIcon::Information);
            LoadShows();
        }
    });
}

void frmMain::mnuListType_Click(int index) {
    QStringList captions;
    for (QAction* entry : mnuListType)
        captions << entry->text();
    ListSource source;
    source.tree = trv;
    source.losslessFlag = [this](const QString& format) {
        return Formats_->GetLosslessFlag(format);
    };
    source.displayName = &DisplayName;
    source.document = &Document();

    frmList list(services_.dialogs, *SettingsFile_, services_.programFolder, captions, this);
    {
        const BusyCursor busy;
        list.LoadList(index, source);
    }
    services_.dialogs.runModal(list);
    list.Form_Unload();
}

// The list setup changes the list in the document as the user goes; what it changed in all
// is one step of the history.
bool frmMain::RunListSetup(int list, const QString& elementName, const QString& stepName) {
    const QStringList before = SetupList(Document(), elementName).Entries();
    frmSetup setup(services_.dialogs, Document(), ReservedTypeWords(mnuEditGroupsItem), this);
    setup.LoadScreen(list);
    services_.dialogs.runModal(setup);
    const QStringList after = SetupList(Document(), elementName).Entries();
    if (after == before)
        return false;
    session_->pushUndoStep(
        new ListEntriesStep(session_->history(), elementName, before, after, stepName));
    return true;
}

void frmMain::mnuOptionsSetupTypes_Click() {
    if (!RunListSetup(frmSetup::RecordingTypes, QStringLiteral("Type"),
                      QStringLiteral("Types change")))
        return;
    // A removed or renamed type that listings still name comes back while the tree is built.
    ShowTypesAndListings();
}

void frmMain::mnuWebSourcesSetup_Click() {
    if (RunListSetup(frmSetup::WebSources, QStringLiteral("WebSource"),
                     QStringLiteral("Web Sources change")))
        LoadWebSources();
}

void frmMain::mnuViewAsWebPage_Click() {
    WebPageSource source{CatalogName(session_->path()), services_.programFolder, [this] {
                             return WebPageListings(ListingNodes(*trv), Document(),
                                                    [this](const QString& format) {
                                                        return Formats_->GetLosslessFlag(format);
                                                    });
                         }};
    frmViewAsWebpage dialog(services_.dialogs, services_.shell, *SettingsFile_, source, this);
    services_.dialogs.runModal(dialog);
}

void frmMain::mnuFileExportType_Click(int index) {
    ExportCsvFromWindow(services_.dialogs, this, CurrentCatalogName(),
                        index == 0 ? Document().listings() : ShownListings(*trv, Document()));
}

// The imported listings are one step of the history; they join the tree in one rebuild.
void frmMain::mnuFileImportType_Click(int) {
    const QVector<pugi::xml_node> added = ImportCsvFromWindow(services_.dialogs, this, Document(),
                                                              *Formats_, services_.clock.today());
    if (added.isEmpty())
        return;
    session_->pushUndoStep(
        new ListingsAddedStep(session_->history(), added, QStringLiteral("Import CSV")));
    LoadShows();
}

void frmMain::mnuViewStatistics_Click() {
    ShowStatistics(services_.dialogs, *SettingsFile_, services_.programFolder,
                   TreeStatisticsSource(*trv, Document(), *Formats_), this);
}
