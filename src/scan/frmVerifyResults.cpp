/*
 * Shows the outcome of a verification as a sortable table with totals, and offers two actions on
 * it. FillTable turns results_ into rows once, at construction, and hides each row's folder in its
 * Result cell. SelectedFolder reads that folder back for the fingerprint button, which
 * UpdateButtons enables or disables as the selection changes. The export works from results_ and
 * not from the table.
 */
#include "scan/frmVerifyResults.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "scan/ShowFiles.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/modGlobal.h"

namespace {

const char* const kModule = "frmVerifyResults";
// Data role under which a Result cell carries the folder of its row; the table does not display
// it.
constexpr int kFolderRole = Qt::UserRole + 1;

// The result column sorts in the order of the failures (mismatch first), not by its text.
class ResultItem : public QTableWidgetItem {
  public:
    explicit ResultItem(FileCheckStatus status)
        : QTableWidgetItem(FileCheckStatusText(status)), order_(StatusOrder(status)) {}
    bool operator<(const QTableWidgetItem& other) const override {
        // Two result cells compare by rank, so their texts play no part. Against any other kind of
        // item the usual comparison applies.
        if (const auto* result = dynamic_cast<const ResultItem*>(&other))
            return order_ < result->order_;
        return QTableWidgetItem::operator<(other);
    }

  private:
    int order_;
};

}  // namespace

// `dialogs` is kept by reference and must outlive the window; the results and the export folder
// become the window's own.
frmVerifyResults::frmVerifyResults(Dialogs& dialogs, QVector<ListingVerification> results,
                                   QString exportFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      results_(std::move(results)),
      exportFolder_(std::move(exportFolder)) {
    setObjectName(QStringLiteral("frmVerifyResults"));
    setWindowTitle(QStringLiteral("Verify Checksums"));
    setSizeGripEnabled(true);

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    grdResults = new QTableWidget(this);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    cmdWriteFfp = new QPushButton(QStringLiteral("Write &Fingerprints"), this);
    cmdWriteFfp->setObjectName(QStringLiteral("cmdWriteFfp"));
    cmdWriteFfp->setToolTip(QStringLiteral("Writes an .ffp file into the chosen show's folder"));
    cmdExport = new QPushButton(QStringLiteral("&Export..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdWriteFfp, &QPushButton::clicked, this, &frmVerifyResults::cmdWriteFfp_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmVerifyResults::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdWriteFfp);
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTotals);
    layout->addWidget(grdResults);
    layout->addLayout(buttons);

    // Needs the labels and buttons to exist, as it also sets the totals and ends in UpdateButtons.
    FillTable();
    resize(860, 460);
}

void frmVerifyResults::FillTable() {
    // A listing can give several rows, so the table is sized by these rows and not by the number
    // of results.
    const QVector<VerifyRow> rows = VerifyRows(results_);
    grdResults->setColumnCount(ColumnCount);
    grdResults->setHorizontalHeaderLabels({QStringLiteral("Result"), QStringLiteral("Listing"),
                                           QStringLiteral("File"), QStringLiteral("Details")});
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResults->verticalHeader()->hide();
    grdResults->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        auto* result = new ResultItem(rows[row].status);
        // Kept on the cell itself and not in a list by row number, because sorting moves the cells
        // and a row number would then point to another show's folder.
        result->setData(kFolderRole, rows[row].folder);
        grdResults->setItem(row, colResult, result);
        grdResults->setItem(row, colListing, new QTableWidgetItem(rows[row].title));
        grdResults->setItem(row, colFile, new QTableWidgetItem(rows[row].file));
        grdResults->setItem(row, colDetails, new QTableWidgetItem(rows[row].details));
    }
    grdResults->resizeColumnsToContents();
    grdResults->horizontalHeader()->setStretchLastSection(true);
    // Turned on only after filling: with sorting active, setItem could move a row at once, and the
    // remaining cells of that row would land in a different one.
    grdResults->setSortingEnabled(true);
    // Ascending by default, so the lowest rank from StatusOrder comes to the top.
    grdResults->sortItems(colResult);
    connect(grdResults, &QTableWidget::itemSelectionChanged, this,
            &frmVerifyResults::UpdateButtons);

    const VerifyCounts counts = CountFiles(results_);
    // The first number counts listings and the others count files. Two listings with 20 files, one
    // of them missing, read as 2 listings, ok 19, failed 0, missing 1, unchecked 0.
    lblTotals->setText(QStringLiteral("%1 listings; files ok: %2, failed: %3, missing: %4, "
                                      "unchecked: %5")
                           .arg(results_.size())
                           .arg(counts.ok)
                           .arg(counts.failed)
                           .arg(counts.missing)
                           .arg(counts.unchecked));
    // Nothing is selected at first, so this leaves the fingerprint button disabled.
    UpdateButtons();
}

// Returns an empty string when no row is selected, which both callers take as nothing to do.
QString frmVerifyResults::SelectedFolder() const {
    const QList<QTableWidgetItem*> selected = grdResults->selectedItems();
    if (selected.isEmpty())
        return QString();
    // Selecting a row selects all its cells, and the first in the list may belong to any column.
    // Only its row number is used, to get to the Result cell that holds the folder.
    return grdResults->item(selected.first()->row(), colResult)->data(kFolderRole).toString();
}

void frmVerifyResults::UpdateButtons() {
    const QString folder = SelectedFolder();
    bool hasFfp = false;
    // The folder's files are listed anew at each call, so an .ffp written since the last one
    // counts. Case is ignored: "show.FFP" disables the button, "show.md5" does not.
    if (!folder.isEmpty())
        for (const QString& file : ListShowFiles(folder).checksums)
            hasFfp = hasFfp || file.endsWith(QLatin1String(".ffp"), Qt::CaseInsensitive);
    cmdWriteFfp->setEnabled(!folder.isEmpty() && !hasFfp);
}

void frmVerifyResults::cmdWriteFfp_Click() {
    Guarded(dialogs_, kModule, "cmdWriteFfp_Click", [&] {
        const QString folder = SelectedFolder();
        // The button is disabled without a folder; this check keeps the handler correct if it is
        // called anyway.
        if (folder.isEmpty())
            return;
        QString written, error;
        // On success the message names the file from `written`, otherwise it gives the reason from
        // `error`.
        if (WriteFfpForFolder(folder, &written, &error))
            dialogs_.message(QStringLiteral("Wrote ") + QDir::toNativeSeparators(written),
                             QStringLiteral("Write Fingerprints"), MsgButtons::OK,
                             MsgIcon::Information);
        else
            dialogs_.message(QStringLiteral("No fingerprints were written: ") + error,
                             QStringLiteral("Write Fingerprints"), MsgButtons::OK,
                             MsgIcon::Exclamation);
        // Runs after success and failure alike; once the folder lists an .ffp the button goes off,
        // although the selection has not changed.
        UpdateButtons();
    });
}

void frmVerifyResults::cmdExport_Click() {
    Guarded(dialogs_, kModule, "cmdExport_Click", [&] {
        FileDialogRequest request;
        request.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        request.title = QStringLiteral("Export results to file");
        // The same starting folder is offered each time; a different choice by the user is not
        // remembered.
        request.folder = exportFolder_;
        request.defaultExt = QStringLiteral("txt");
        request.fileName = QStringLiteral("Checksums.txt");
        const QString path = dialogs_.saveFile(request);
        // Without a path the export ends quietly.
        if (path.isEmpty())
            return;
        QString error;
        // The report is made from the full results, so neither the sorting nor the selected row
        // affects it. Only a failure brings up a message.
        if (!WriteTextFile(path, VerifyReportText(results_), &error))
            dialogs_.message(QStringLiteral("The results could not be written to ") +
                                 QDir::toNativeSeparators(path) + QStringLiteral(": ") + error,
                             QStringLiteral("Export"), MsgButtons::OK, MsgIcon::Critical);
    });
}
