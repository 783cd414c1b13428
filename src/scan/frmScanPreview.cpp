/*
 * Shows the candidates of a folder scan in a table with a tick per row and hands them back with
 * the user's ticks. FillTable picks the rows to show and records in shown_ which candidate each
 * row stands for; candidates() later follows the same mapping back. The tick cells hold the user's
 * choice, while candidates_ keeps the ticks it came with. Changes to a tick reach UpdateAddButton
 * through the table's itemChanged signal.
 */
#include "scan/frmScanPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QString ScanMatchText(const ScanCandidate& candidate) {
    switch (candidate.match) {
        case ScanMatch::New:
            return QString();
        case ScanMatch::AlreadyCatalogued:
            return QStringLiteral("catalogued");
        // The wording follows the tick the candidate arrives with. FillTable asks for the text
        // once, so ticking or clearing the row later does not change it.
        case ScanMatch::Moved:
            return candidate.ticked
                       ? QStringLiteral("moved from %1: tick to update the stored path")
                             .arg(candidate.storedBefore)
                       : QStringLiteral("also stored in %1: tick to store it here instead")
                             .arg(candidate.storedBefore);
        case ScanMatch::SameRecording:
            return QStringLiteral("may be listing %1 (same date and venue): tick to add anyway")
                .arg(candidate.listingId);
    }
    // Reached only by a value that has no case above.
    return QString();
}

frmScanPreview::frmScanPreview(const QString& root, QVector<ScanCandidate> candidates,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      candidates_(std::move(candidates)) {
    setObjectName(QStringLiteral("frmScanPreview"));
    setWindowTitle(QStringLiteral("Add Shows From Folder: ") + QDir::toNativeSeparators(root));
    setSizeGripEnabled(true);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    grdShows = new QTableWidget(this);
    grdShows->setObjectName(QStringLiteral("grdShows"));
    cmdTickAll = new QPushButton(QStringLiteral("Tick &All"), this);
    cmdTickAll->setObjectName(QStringLiteral("cmdTickAll"));
    cmdTickNone = new QPushButton(QStringLiteral("Tick &None"), this);
    cmdTickNone->setObjectName(QStringLiteral("cmdTickNone"));
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdTickAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(cmdTickNone, &QPushButton::clicked, this, [this] { TickAll(false); });
    // Neither button stores anything: after either one the ticks are still in the table, where
    // candidates() reads them.
    connect(cmdAdd, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTickAll);
    buttons->addWidget(cmdTickNone);
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(grdShows);
    layout->addLayout(buttons);

    // Comes after all the widgets are made, since it sets the summary text and the state of the
    // Add button as well as the table.
    FillTable();
    resize(900, 480);
}

void frmScanPreview::FillTable() {
    grdShows->setColumnCount(ColumnCount);
    grdShows->setHorizontalHeaderLabels({QString(), QStringLiteral("Date"), QStringLiteral("Venue"),
                                         QStringLiteral("Source"), QStringLiteral("Seeder"),
                                         QStringLiteral("Format"), QStringLiteral("Length"),
                                         QStringLiteral("Tracks"), QStringLiteral("Folder"),
                                         QStringLiteral("Not read"), QStringLiteral("In catalog")});
    // This keeps the texts from being edited; the ticks can still be changed, as a check box needs
    // no editor.
    grdShows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdShows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdShows->verticalHeader()->hide();
    int catalogued = 0;
    // Catalogued shows are counted but get no row, so row numbers and candidate indexes differ.
    // With a catalogued show first and two new ones after it, shown_ is [1, 2] and row 0 stands
    // for candidate 1.
    for (int i = 0; i < candidates_.size(); ++i) {
        if (candidates_[i].match == ScanMatch::AlreadyCatalogued)
            ++catalogued;
        else
            shown_.append(i);
    }
    grdShows->setRowCount(shown_.size());
    for (int row = 0; row < shown_.size(); ++row) {
        const ScanCandidate& candidate = candidates_[shown_[row]];
        const ScannedShow& show = candidate.show;
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(candidate.ticked ? Qt::Checked : Qt::Unchecked);
        grdShows->setItem(row, colTick, tick);
        const QStringList texts = {show.date.toString(),
                                   show.venue,
                                   show.source,
                                   show.seeder,
                                   show.format,
                                   show.length,
                                   QString::number(show.trackCount),
                                   QDir::toNativeSeparators(show.folder),
                                   show.unread.join(QStringLiteral(", ")),
                                   ScanMatchText(candidate)};
        // The texts stand in the order of the Column values from colDate on: text 0 goes to column
        // 1 (Date) and text 9 to column 10 (In catalog). A new column needs its place in the enum,
        // the header labels and this list alike.
        for (int c = 0; c < texts.size(); ++c)
            grdShows->setItem(row, colDate + c, new QTableWidgetItem(texts[c]));
    }
    grdShows->resizeColumnsToContents();
    grdShows->horizontalHeader()->setStretchLastSection(true);
    // Connected only now because setItem emits itemChanged too, and UpdateAddButton would then
    // read tick cells of rows that have none yet.
    connect(grdShows, &QTableWidget::itemChanged, this, &frmScanPreview::UpdateAddButton);

    // The last two numbers add up to the first: 12 candidates with 3 catalogued read as 12 found,
    // 9 to add or update, 3 already there.
    lblSummary->setText(QStringLiteral("%1 shows found: %2 to add or update, %3 already in the "
                                       "catalog.")
                            .arg(candidates_.size())
                            .arg(shown_.size())
                            .arg(catalogued));
    // Sets the starting state, as no signal was connected while the rows were filled.
    UpdateAddButton();
}

void frmScanPreview::TickAll(bool ticked) {
    // Each tick that really changes emits itemChanged, so the Add button follows without a call
    // here.
    for (int row = 0; row < grdShows->rowCount(); ++row)
        grdShows->item(row, colTick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Add is enabled while at least one row is ticked; the loop stops at the first one found. An empty
// table leaves it disabled.
void frmScanPreview::UpdateAddButton() {
    bool any = false;
    for (int row = 0; row < grdShows->rowCount() && !any; ++row)
        any = grdShows->item(row, colTick)->checkState() == Qt::Checked;
    cmdAdd->setEnabled(any);
}

// Works on a copy in the original order, so candidates without a row keep the tick they came with.
// Rows must stay in the order of shown_: sorting the table would put ticks on the wrong shows.
QVector<ScanCandidate> frmScanPreview::candidates() const {
    QVector<ScanCandidate> chosen = candidates_;
    for (int row = 0; row < shown_.size(); ++row)
        chosen[shown_[row]].ticked = grdShows->item(row, colTick)->checkState() == Qt::Checked;
    return chosen;
}
