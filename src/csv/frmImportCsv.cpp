/*
 * Lets the user settle how CSV bytes become columns before the rows are imported. The constructor
 * builds the controls and calls ShowColumns(), which matches the field boxes to the columns of
 * file_ and ends in ShowPreview(). Another delimiter reads bytes_ again into a new file_ and runs
 * the same path; toggling the header row runs it on the rows already there. options() then reads
 * the choices straight from the controls, while the rows themselves come from file_.
 */
#include "csv/frmImportCsv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "support/DialogSize.h"

namespace {

// The preview shows the first rows only: enough to see what each column holds.
constexpr int kPreviewRows = 20;

struct Delimiter {
    const char* caption;
    char character;
};
// The order matters: the entries go into cboDelimiter as they stand here, and cboDelimiter_Click()
// finds the character by the box's current index.
const Delimiter kDelimiters[] = {{"Comma", ','}, {"Semicolon", ';'}, {"Tab", '\t'}};

}  // namespace

frmImportCsv::frmImportCsv(const QString& fileName, QByteArray bytes, CsvFile file, QWidget* parent)
    : QDialog(parent), bytes_(std::move(bytes)), file_(std::move(file)) {
    setObjectName(QStringLiteral("frmImportCsv"));
    setWindowTitle(QStringLiteral("Import CSV"));
    if (parent)
        setWindowIcon(parent->windowIcon());

    lblFile = new QLabel(fileName, this);
    lblFile->setObjectName(QStringLiteral("lblFile"));

    // The first item added becomes current by itself, so a file_ whose delimiter is not in
    // kDelimiters starts with Comma shown.
    cboDelimiter = new QComboBox(this);
    cboDelimiter->setObjectName(QStringLiteral("cboDelimiter"));
    for (const Delimiter& delimiter : kDelimiters) {
        cboDelimiter->addItem(QString::fromLatin1(delimiter.caption));
        if (delimiter.character == file_.delimiter)
            cboDelimiter->setCurrentIndex(cboDelimiter->count() - 1);
    }
    auto* delimiterLabel = new QLabel(QStringLiteral("&Delimiter:"), this);
    delimiterLabel->setBuddy(cboDelimiter);

    chkHeaderRow = new QCheckBox(QStringLiteral("&First row names the columns"), this);
    chkHeaderRow->setObjectName(QStringLiteral("chkHeaderRow"));
    chkHeaderRow->setChecked(true);

    auto* dates = new QGroupBox(QStringLiteral("Dates such as 05/08/77"), this);
    dates->setObjectName(QStringLiteral("fraDates"));
    optMonthFirst = new QRadioButton(QStringLiteral("&Month first (May 8)"), dates);
    optMonthFirst->setObjectName(QStringLiteral("optMonthFirst"));
    optMonthFirst->setChecked(true);
    optDayFirst = new QRadioButton(QStringLiteral("Da&y first (5 August)"), dates);
    optDayFirst->setObjectName(QStringLiteral("optDayFirst"));
    auto* dateLayout = new QHBoxLayout(dates);
    dateLayout->addWidget(optMonthFirst);
    dateLayout->addWidget(optDayFirst);

    auto* settings = new QHBoxLayout;
    settings->addWidget(delimiterLabel);
    settings->addWidget(cboDelimiter);
    settings->addSpacing(12);
    settings->addWidget(chkHeaderRow);
    settings->addStretch();

    // Made without a parent because the scroll area below takes ownership in setWidget(). Its
    // layout has to exist before ShowColumns() adds the field boxes to it.
    fraColumns = new QWidget;
    fraColumns->setObjectName(QStringLiteral("fraColumns"));
    new QHBoxLayout(fraColumns);
    auto* columnsArea = new QScrollArea(this);
    columnsArea->setWidgetResizable(true);
    columnsArea->setWidget(fraColumns);
    columnsArea->setFrameShape(QFrame::NoFrame);
    columnsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    preview_ = new QStandardItemModel(this);
    tblPreview = new QTableView(this);
    tblPreview->setObjectName(QStringLiteral("tblPreview"));
    tblPreview->setModel(preview_);
    tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreview->setSelectionMode(QAbstractItemView::NoSelection);
    tblPreview->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(this);
    cmdImport = buttons->addButton(QStringLiteral("&Import"), QDialogButtonBox::AcceptRole);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addLayout(settings);
    layout->addWidget(dates);
    layout->addWidget(new QLabel(QStringLiteral("Each column goes to:"), this));
    layout->addWidget(columnsArea);
    layout->addWidget(tblPreview, 1);
    layout->addWidget(buttons);

    // Connected after the controls got their first values, so that setChecked(true) above does not
    // run ShowColumns() before preview_ and fraColumns exist. `activated` comes from the user's
    // choice alone, but also when the same entry is picked again, which cboDelimiter_Click() sorts
    // out.
    connect(cboDelimiter, qOverload<int>(&QComboBox::activated), this,
            [this] { cboDelimiter_Click(); });
    connect(chkHeaderRow, &QCheckBox::toggled, this, [this] { chkHeaderRow_Click(); });

    ShowColumns();
    FitToContentAndTitle(this, 640);
}

// The list has one entry per column, in column order, so an ignored column must still add an empty
// string to keep the later ones in place. Index 0 is "(ignore)"; -1, no choice at all, counts the
// same.
CsvImportOptions frmImportCsv::options() const {
    CsvImportOptions options;
    options.headerRow = chkHeaderRow->isChecked();
    options.dateOrder = optDayFirst->isChecked() ? DateOrder::DayFirst : DateOrder::MonthFirst;
    for (const QComboBox* box : cboField)
        options.columns << (box->currentIndex() <= 0 ? QString() : box->currentText());
    return options;
}

void frmImportCsv::cboDelimiter_Click() {
    const char delimiter = kDelimiters[std::max(0, cboDelimiter->currentIndex())].character;
    // Picking the delimiter already in use must not go on to ShowColumns(), which would overwrite
    // the fields the user has chosen for the columns.
    if (delimiter == file_.delimiter)
        return;
    // The bytes were read once as CSV; with another delimiter they still are.
    std::optional<CsvFile> file = ReadCsvBytes(bytes_, delimiter);
    if (!file)
        return;
    file_ = std::move(*file);
    ShowColumns();
}

void frmImportCsv::chkHeaderRow_Click() {
    ShowColumns();
}

// Boxes left from the last call are reused: surplus ones are deleted from the end, which takes
// them out of the layout too, and lacking ones are added. All of them then get their choice anew,
// so choices made by hand are lost here.
void frmImportCsv::ShowColumns() {
    const int columns = file_.table.columnCount();
    const QStringList named =
        chkHeaderRow->isChecked() ? MapCsvColumns(file_.table.row(0)) : QStringList();
    while (cboField.size() > columns)
        delete cboField.takeLast();
    while (cboField.size() < columns) {
        auto* box = new QComboBox(fraColumns);
        box->setObjectName(QStringLiteral("cboField%1").arg(cboField.size()));
        box->addItem(IgnoreText());
        box->addItems(CsvImportFields());
        fraColumns->layout()->addWidget(box);
        cboField << box;
    }
    // value(c) gives an empty string past the end of `named`, as when there is no header row.
    // That, and a name the box does not offer (findText() returns -1), both fall back to index 0,
    // "(ignore)".
    for (int c = 0; c < columns; ++c) {
        const int index = cboField[c]->findText(named.value(c));
        cboField[c]->setCurrentIndex(named.value(c).isEmpty() || index < 0 ? 0 : index);
    }
    ShowPreview();
}

// With a header row, the data begins at table row 1: a table of 25 rows gives min(20, 24) = 20
// preview rows, labelled 2 to 21 as counted in the file. An empty table would give -1 rows, hence
// the max with 0.
void frmImportCsv::ShowPreview() {
    const CsvTable& table = file_.table;
    const bool header = chkHeaderRow->isChecked();
    const int first = header ? 1 : 0;
    const int rows = std::min(kPreviewRows, std::max(0, table.rowCount() - first));
    preview_->clear();
    preview_->setColumnCount(table.columnCount());
    preview_->setRowCount(rows);
    for (int c = 0; c < table.columnCount(); ++c) {
        const QString title = header ? table.cell(0, c) : QStringLiteral("Column %1").arg(c + 1);
        preview_->setHorizontalHeaderItem(c, new QStandardItem(title));
    }
    for (int r = 0; r < rows; ++r) {
        preview_->setVerticalHeaderItem(r, new QStandardItem(QString::number(first + r + 1)));
        // Rows may differ in length, so the row's own cell count is the limit; the cells a short
        // row lacks get no item and stay blank.
        for (int c = 0; c < table.cellCount(first + r); ++c) {
            QString text = table.cell(first + r, c);
            // CR LF goes first: replacing LF alone would leave the CR standing before the slash.
            // "a\r\nb" becomes "a / b".
            text.replace(QLatin1String("\r\n"), QStringLiteral(" / "));
            text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
            preview_->setItem(r, c, new QStandardItem(text));
        }
    }
    tblPreview->resizeColumnsToContents();
    // A long text shows its start; the column can be widened.
    for (int c = 0; c < table.columnCount(); ++c)
        tblPreview->setColumnWidth(c, std::min(tblPreview->columnWidth(c), 240));
}
