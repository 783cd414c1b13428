/*
 * Shows a finished comparison of two collections in three sortable lists, exports the current one
 * and copies chosen listings of the other side into this catalog. The constructor builds one model
 * and one view per tab, then fill() turns the index lists of the comparison result into rows. A
 * row holds only positions in sides_.mine or in the other side's listings, so neither may change
 * order while the window is open. An export asks for a path, collects the current tab's listings
 * and hands a writing function to writeExport(). Adding works on the selection of the second tab,
 * and updateButtons() keeps its button in step with tab and selection.
 */
#include "compare/frmCompare.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "compare/CompareListModel.h"
#include "compare/OtherCollection.h"
#include "csv/CsvExport.h"
#include "export/WebPage.h"
#include "formats/FormatRegistry.h"
#include "lists/ListCategory.h"
#include "scan/WriteBehindProgress.h"
#include "support/ErrorReport.h"
#include "support/FileReplace.h"
#include "support/WindowDialogs.h"
#include "support/modGlobal.h"

namespace {

const char* const kModule = "frmCompare";

// The rows of one side's listings, by their indexes.
std::vector<CompareListModel::Row> RowsOf(const QVector<int>& indexes) {
    // The -1 says that the row has no partner on the other side: indexes 4 and 7 become {4, -1}
    // and {7, -1}. Only the rows of the third tab, made in fill(), carry two indexes.
    std::vector<CompareListModel::Row> rows;
    rows.reserve(size_t(indexes.size()));
    for (int index : indexes)
        rows.push_back({index, -1});
    return rows;
}

}  // namespace

// The other collection is held as a plain pointer and dereferenced here and in later clicks, so it
// must not be null and must outlive the window. Widgets come first, connections next and fill()
// last, because fill() uses the tabs, the labels and the Add button.
frmCompare::frmCompare(WindowDialogs& dialogs, QString programFolder, CompareSides sides,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      sides_(std::move(sides)) {
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("Compare: %1 and %2").arg(sides_.mineName, sides_.otherName));
    if (parent)
        setWindowIcon(parent->windowIcon());
    setSizeGripEnabled(true);

    lblRule_ = new QLabel(CompareRuleText(), this);
    lblRule_->setObjectName(QStringLiteral("lblRule"));
    lblRule_->setWordWrap(true);
    lblSkipped_ = new QLabel(this);
    lblSkipped_->setObjectName(QStringLiteral("lblSkipped"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    const QVector<pugi::xml_node>& others = sides_.other->listings();
    // The Tab values index models_ and lists_ alike. The first two models get a single side, while
    // the third gets both, with this catalog first, to match the order within each pair of the
    // result.
    models_[OnlyMine] = new CompareListModel(sides_.mine, {}, false, sides_.losslessFlag, this);
    models_[OnlyOther] = new CompareListModel(others, {}, false, sides_.losslessFlag, this);
    models_[Both] = new CompareListModel(sides_.mine, others, true, sides_.losslessFlag, this);
    lists_[OnlyMine] = makeList(QStringLiteral("lstOnlyMine"), models_[OnlyMine]);
    lists_[OnlyOther] = makeList(QStringLiteral("lstOnlyOther"), models_[OnlyOther]);
    lists_[Both] = makeList(QStringLiteral("lstBoth"), models_[Both]);
    // Adding the views in array order makes each tab's position equal its Tab value. The rest of
    // the class relies on this when it uses currentIndex() as an index or compares it with
    // OnlyOther.
    for (QTreeView* list : lists_)
        tabs_->addTab(list, QString());

    auto* buttons = new QHBoxLayout;
    // Each call appends its button to the row at once, so the order of the calls is the order on
    // screen.
    auto button = [&](const QString& name, const QString& caption, void (frmCompare::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("cmdExportText"), QStringLiteral("Export &Text..."),
           &frmCompare::cmdExportText_Click);
    button(QStringLiteral("cmdExportCsv"), QStringLiteral("Export &CSV..."),
           &frmCompare::cmdExportCsv_Click);
    button(QStringLiteral("cmdExportHtml"), QStringLiteral("Export &HTML..."),
           &frmCompare::cmdExportHtml_Click);
    // The stretch separates the export buttons on the left from Add and Close on the right.
    buttons->addStretch();
    cmdAdd_ = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add to Catalog"),
                     &frmCompare::cmdAdd_Click);
    auto* close = button(QStringLiteral("cmdClose"), QStringLiteral("Close"), &QDialog::accept);
    close->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRule_);
    layout->addWidget(tabs_, 1);
    layout->addWidget(lblSkipped_);
    layout->addLayout(buttons);

    // Connected only now because adding the first tab already emits currentChanged, and
    // updateButtons() would then use cmdAdd_ before it exists.
    connect(tabs_, &QTabWidget::currentChanged, this, &frmCompare::updateButtons);
    // The selection model belongs to the model set in makeList(). Setting another model on this
    // view later would replace it, and this connection would no longer follow the selection.
    connect(lists_[OnlyOther]->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmCompare::updateButtons);
    resize(820, 480);
    fill();
}

frmCompare::~frmCompare() = default;

// The view draws only the rows in sight, all of one height, in columns of set widths: a
// list of a million listings shows as quickly as one of ten.
QTreeView* frmCompare::makeList(const QString& name, CompareListModel* model) {
    auto* list = new QTreeView(this);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model comes before the column widths, since the header has no sections to resize without
    // one.
    list->setModel(model);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->setColumnWidth(CompareListModel::Date, 90);
    list->setColumnWidth(CompareListModel::Venue, 260);
    return list;
}

void frmCompare::fill() {
    Guarded(dialogs_, kModule, "fill", [&] {
        const CompareResult& result = sides_.result;
        models_[OnlyMine]->setRows(RowsOf(result.onlyMine));
        models_[OnlyOther]->setRows(RowsOf(result.onlyOther));
        std::vector<CompareListModel::Row> both;
        both.reserve(size_t(result.both.size()));
        for (const auto& pair : result.both)
            both.push_back({pair.first, pair.second});
        models_[Both]->setRows(std::move(both));
        for (QTreeView* list : lists_) {
            // The indicator first: turning sorting on sorts by it, once.
            list->header()->setSortIndicator(CompareListModel::Date, Qt::AscendingOrder);
            list->setSortingEnabled(true);
        }
        // askExportPath() builds the suggested file name from the tab's text and cuts it at " (",
        // so the count has to stay behind that mark.
        tabs_->setTabText(
            OnlyMine,
            QStringLiteral("Only in %1 (%2)").arg(sides_.mineName).arg(result.onlyMine.size()));
        tabs_->setTabText(
            OnlyOther,
            QStringLiteral("Only in %1 (%2)").arg(sides_.otherName).arg(result.onlyOther.size()));
        tabs_->setTabText(Both, QStringLiteral("In both (%1)").arg(result.both.size()));
        const int skipped = sides_.other->tradeList().skipped;
        lblSkipped_->setText(
            skipped ? QStringLiteral("%1 lines without a date were skipped.").arg(skipped)
                    : QString());
        lblSkipped_->setVisible(skipped > 0);
        updateButtons();
    });
}

// Row indexes count within one side only, so the side is chosen by tab before any lookup. A list
// sorted to show indexes 5 and 2 gives side[5], then side[2].
QVector<pugi::xml_node> frmCompare::currentListings() const {
    const int tab = tabs_->currentIndex();
    const QVector<pugi::xml_node>& side = tab == OnlyOther ? sides_.other->listings() : sides_.mine;
    QVector<pugi::xml_node> listings;
    const QVector<int> indexes = models_[tab]->listingIndexes();
    listings.reserve(indexes.size());
    for (int index : indexes)
        listings.push_back(side[index]);
    return listings;
}

// An empty addToCatalog function keeps the button disabled for good. cmdAdd_Click() calls that
// function without testing it and depends on this check.
void frmCompare::updateButtons() {
    cmdAdd_->setEnabled(tabs_->currentIndex() == OnlyOther && sides_.addToCatalog &&
                        lists_[OnlyOther]->selectionModel()->hasSelection());
}

QString frmCompare::askExportPath(const QString& filter, const QString& extension) {
    FileDialogRequest request;
    request.filter = filter + QStringLiteral("|All files (*.*)|*.*");
    request.title = QStringLiteral("Export list to file");
    request.folder = programFolder_;
    request.defaultExt = extension;
    // "In both (12)" with the extension "csv" suggests "In both.csv". Access key marks are removed
    // first so that they don't end up in the name.
    request.fileName = WithoutAccessKeys(tabs_->tabText(tabs_->currentIndex()))
                           .section(QStringLiteral(" ("), 0, 0) +
                       QLatin1Char('.') + extension;
    return dialogs_.saveFile(request);
}

void frmCompare::writeExport(const QString& path, int total,
                             const std::function<bool(QIODevice&, const ExportWatch&)>& write) {
    // Only a failed write brings up the message. Every other outcome, a cancelled export included,
    // returns without one.
    WriteFailure failure;
    if (WriteBehindProgress(dialogs_, this, QStringLiteral("Export list to file"), path, total,
                            write, &failure) != ProgressWrite::Failed)
        return;
    dialogs_.message(FailedWriteMessage(QStringLiteral("The list could not be exported."), path,
                                        FailureReason(failure, QStringLiteral("file"))),
                     QStringLiteral("Export list to file"), MsgButtons::OK, MsgIcon::Critical);
}

// Each export is written behind a progress window: a list may hold a million listings.
void frmCompare::cmdExportText_Click() {
    Guarded(dialogs_, kModule, "cmdExportText_Click", [&] {
        const QString path =
            askExportPath(QStringLiteral("Text files (*.txt)|*.txt"), QStringLiteral("txt"));
        if (path.isEmpty())
            return;
        // The listings are collected before writing starts, and the function below borrows them by
        // reference, so it may only run while writeExport() is still active.
        const QVector<pugi::xml_node> listings = currentListings();
        writeExport(path, int(listings.size()), [&](QIODevice& out, const ExportWatch& watch) {
            QStringList lines;
            lines.reserve(listings.size());
            for (pugi::xml_node item : listings) {
                lines << DisplayName(item);
                // Progress is reported in steps of 4096 to keep the reports few: 10,000 listings
                // give two, at 4096 and at 8192.
                if (lines.size() % 4096 == 0)
                    watch.written(4096);
            }
            // The text file has its own order, whatever column the list is sorted by. The CSV
            // export keeps the order on screen.
            SortListEntries(lines);
            const QByteArray bytes = JoinCrLf(lines).toUtf8();
            // The whole text is built before this single write, so a cancel noticed here leaves
            // nothing written to the device. A short write counts as a failure.
            return !watch.cancelled() && out.write(bytes) == bytes.size();
        });
    });
}

void frmCompare::cmdExportCsv_Click() {
    Guarded(dialogs_, kModule, "cmdExportCsv_Click", [&] {
        const QString path =
            askExportPath(QStringLiteral("CSV files (*.csv)|*.csv"), QStringLiteral("csv"));
        if (path.isEmpty())
            return;
        const QVector<pugi::xml_node> listings = currentListings();
        writeExport(path, int(listings.size()), [&](QIODevice& out, const ExportWatch& watch) {
            return WriteCsvExport(out, listings, watch);
        });
    });
}

void frmCompare::cmdExportHtml_Click() {
    Guarded(dialogs_, kModule, "cmdExportHtml_Click", [&] {
        const QString path = askExportPath(QStringLiteral("HTML files (*.html;*.htm)|*.html;*.htm"),
                                           QStringLiteral("html"));
        if (path.isEmpty())
            return;
        QVector<WebPageListing> listings;
        for (pugi::xml_node item : currentListings()) {
            const QString format = AttributeText(item, "Format");
            // Only an explicit Lossy answer marks the listing as lossy; any other flag value
            // leaves the mark off.
            listings.push_back({item, format, sides_.losslessFlag(format) == LosslessFlag::Lossy});
        }
        // The title names the owner of the exported listings. For the third tab that is this
        // catalog, the same choice as in currentListings().
        const QString title =
            WebPageTitle(tabs_->currentIndex() == OnlyOther ? sides_.otherName : sides_.mineName);
        writeExport(path, int(listings.size()), [&](QIODevice& out, const ExportWatch& watch) {
            return WriteWebPageFile(out, title, listings, WebPageOptions(), watch);
        });
    });
}

void frmCompare::cmdAdd_Click() {
    Guarded(dialogs_, kModule, "cmdAdd_Click", [&] {
        // The chosen listings are added in the other side's order, whatever the list's.
        CompareListModel* model = models_[OnlyOther];
        QVector<int> rows;
        for (const QModelIndex& index : lists_[OnlyOther]->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // If rows 0, 1 and 2 show listings 7, 2 and 5, the sorted rows are 1, 2, 0 and the
        // listings go over as 2, 5, 7.
        std::sort(rows.begin(), rows.end(), [model](int a, int b) {
            return model->listingIndex(a) < model->listingIndex(b);
        });
        QVector<pugi::xml_node> chosen;
        for (int row : rows)
            chosen << sides_.other->listings()[model->listingIndex(row)];
        // An exception here skips the steps below, so the rows stay selected and are not marked as
        // added.
        const int added = sides_.addToCatalog(chosen);
        lists_[OnlyOther]->clearSelection();
        // These are row numbers of the list as it is sorted now, so nothing may re-sort the model
        // between reading the selection and this call.
        model->markAdded(rows);
        dialogs_.message(
            QStringLiteral("%1 listings were added to %2.").arg(added).arg(sides_.mineName),
            QString(), MsgButtons::OK, MsgIcon::Information);
    });
}
