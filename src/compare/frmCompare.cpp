#include "compare/frmCompare.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "compare/OtherCollection.h"
#include "csv/CsvExport.h"
#include "export/WebPage.h"
#include "formats/FormatRegistry.h"
#include "lists/ListCategory.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/FileReplace.h"
#include "support/modGlobal.h"

namespace {

const char* const kModule = "frmCompare";
// Where each row keeps the index of its listing in its side's list.
constexpr int kIndexRole = Qt::UserRole + 1;

enum Column { Date, Venue, Type, Format, OtherFormat, Source, Grade, NeedLossless };

// Sorts the date column by the listing's date, not by its text.
class ListingRow : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == Date)
            return data(Date, Qt::UserRole).toString() < other.data(Date, Qt::UserRole).toString();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

QString SortableDate(pugi::xml_node item) {
    auto part = [&](const char* name) {
        return QStringLiteral("%1").arg(ListingDatePart(AttributeText(item, name)), 4, 10,
                                        QLatin1Char('0'));
    };
    return part("Year") + part("Month") + part("Day");
}

}  // namespace

frmCompare::frmCompare(Dialogs& dialogs, QString programFolder, CompareSides sides, QWidget* parent)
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
    lists_[OnlyMine] = makeList(QStringLiteral("lstOnlyMine"), false);
    lists_[OnlyOther] = makeList(QStringLiteral("lstOnlyOther"), false);
    lists_[Both] = makeList(QStringLiteral("lstBoth"), true);
    for (QTreeWidget* list : lists_)
        tabs_->addTab(list, QString());

    auto* buttons = new QHBoxLayout;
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

    connect(tabs_, &QTabWidget::currentChanged, this, &frmCompare::updateButtons);
    connect(lists_[OnlyOther], &QTreeWidget::itemSelectionChanged, this,
            &frmCompare::updateButtons);
    resize(820, 480);
    fill();
}

frmCompare::~frmCompare() = default;

QTreeWidget* frmCompare::makeList(const QString& name, bool both) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    QStringList headers{QStringLiteral("Date"), QStringLiteral("Venue"), QStringLiteral("Type"),
                        QStringLiteral("Format")};
    if (both)
        headers << QStringLiteral("Other Format");
    headers << QStringLiteral("Source") << QStringLiteral("Grade");
    if (both)
        headers << QStringLiteral("Need Lossless");
    list->setHeaderLabels(headers);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->setColumnWidth(Date, 90);
    list->setColumnWidth(Venue, 260);
    return list;
}

void frmCompare::fill() {
    Guarded(dialogs_, kModule, "fill", [&] {
        const QVector<pugi::xml_node>& others = sides_.other->listings();
        result_ = sides_.other->compareWith(sides_.mine);
        for (int i : result_.onlyMine)
            addRow(lists_[OnlyMine], i, sides_.mine[i], {});
        for (int j : result_.onlyOther)
            addRow(lists_[OnlyOther], j, others[j], {});
        for (const auto& pair : result_.both)
            addRow(lists_[Both], pair.first, sides_.mine[pair.first], others[pair.second]);
        for (QTreeWidget* list : lists_)
            list->sortByColumn(Date, Qt::AscendingOrder);
        tabs_->setTabText(
            OnlyMine,
            QStringLiteral("Only in %1 (%2)").arg(sides_.mineName).arg(result_.onlyMine.size()));
        tabs_->setTabText(
            OnlyOther,
            QStringLiteral("Only in %1 (%2)").arg(sides_.otherName).arg(result_.onlyOther.size()));
        tabs_->setTabText(Both, QStringLiteral("In both (%1)").arg(result_.both.size()));
        const int skipped = sides_.other->tradeList().skipped;
        lblSkipped_->setText(
            skipped ? QStringLiteral("%1 lines without a date were skipped.").arg(skipped)
                    : QString());
        lblSkipped_->setVisible(skipped > 0);
        updateButtons();
    });
}

void frmCompare::addRow(QTreeWidget* list, int index, pugi::xml_node item, pugi::xml_node other) {
    auto* row = new ListingRow;
    const bool both = list == lists_[Both];
    const QString format = AttributeText(item, "Format");
    QStringList texts{DateText(item), AttributeText(item, "Venue"), ListingType(item), format};
    if (both)
        texts << AttributeText(other, "Format");
    texts << AttributeText(item, "Source") << AttributeText(item, "Grade");
    if (both) {
        // The other side holds it lossless where this catalog does not.
        const bool need =
            sides_.losslessFlag(AttributeText(other, "Format")) == LosslessFlag::Lossless &&
            sides_.losslessFlag(format) != LosslessFlag::Lossless;
        texts << (need ? QStringLiteral("Yes") : QString());
    }
    for (int column = 0; column < texts.size(); ++column)
        row->setText(column, texts[column]);
    row->setData(Date, Qt::UserRole, SortableDate(item));
    row->setData(Date, kIndexRole, index);
    row->setToolTip(Venue, DisplayName(item));
    list->addTopLevelItem(row);
}

QVector<pugi::xml_node> frmCompare::currentListings() const {
    const int tab = tabs_->currentIndex();
    const QVector<pugi::xml_node>& side = tab == OnlyOther ? sides_.other->listings() : sides_.mine;
    QVector<pugi::xml_node> listings;
    QTreeWidget* list = lists_[tab];
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        listings << side[list->topLevelItem(row)->data(Date, kIndexRole).toInt()];
    return listings;
}

void frmCompare::updateButtons() {
    cmdAdd_->setEnabled(tabs_->currentIndex() == OnlyOther && sides_.addToCatalog &&
                        !lists_[OnlyOther]->selectedItems().isEmpty());
}

QString frmCompare::askExportPath(const QString& filter, const QString& extension) {
    FileDialogRequest request;
    request.filter = filter + QStringLiteral("|All files (*.*)|*.*");
    request.title = QStringLiteral("Export list to file");
    request.folder = programFolder_;
    request.defaultExt = extension;
    request.fileName = WithoutAccessKeys(tabs_->tabText(tabs_->currentIndex()))
                           .section(QStringLiteral(" ("), 0, 0) +
                       QLatin1Char('.') + extension;
    return dialogs_.saveFile(request);
}

void frmCompare::reportFailedExport(const QString& path, const QString& error) {
    dialogs_.message(
        FailedWriteMessage(QStringLiteral("The list could not be exported."), path, error),
        QStringLiteral("Export list to file"), MsgButtons::OK, MsgIcon::Critical);
}

void frmCompare::cmdExportText_Click() {
    Guarded(dialogs_, kModule, "cmdExportText_Click", [&] {
        const QString path =
            askExportPath(QStringLiteral("Text files (*.txt)|*.txt"), QStringLiteral("txt"));
        if (path.isEmpty())
            return;
        QStringList lines;
        for (pugi::xml_node item : currentListings())
            lines << DisplayName(item);
        SortListEntries(lines);
        QString error;
        if (!WriteTextFile(path, JoinCrLf(lines), &error))
            reportFailedExport(path, error);
    });
}

void frmCompare::cmdExportCsv_Click() {
    Guarded(dialogs_, kModule, "cmdExportCsv_Click", [&] {
        const QString path =
            askExportPath(QStringLiteral("CSV files (*.csv)|*.csv"), QStringLiteral("csv"));
        if (path.isEmpty())
            return;
        QString error;
        if (!ExportCsv(path, currentListings(), &error))
            reportFailedExport(path, error);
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
            listings.push_back({item, format, sides_.losslessFlag(format) == LosslessFlag::Lossy});
        }
        const QString name =
            tabs_->currentIndex() == OnlyOther ? sides_.otherName : sides_.mineName;
        QString error;
        if (!SaveWebPage(path, WebPageTitle(name), listings, WebPageOptions(), &error))
            reportFailedExport(path, error);
    });
}

void frmCompare::cmdAdd_Click() {
    Guarded(dialogs_, kModule, "cmdAdd_Click", [&] {
        QVector<pugi::xml_node> chosen;
        QList<QTreeWidgetItem*> rows = lists_[OnlyOther]->selectedItems();
        std::sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return a->data(Date, kIndexRole).toInt() < b->data(Date, kIndexRole).toInt();
        });
        for (QTreeWidgetItem* row : rows)
            chosen << sides_.other->listings()[row->data(Date, kIndexRole).toInt()];
        const int added = sides_.addToCatalog(chosen);
        for (QTreeWidgetItem* row : rows)
            row->setDisabled(true);
        lists_[OnlyOther]->clearSelection();
        dialogs_.message(
            QStringLiteral("%1 listings were added to %2.").arg(added).arg(sides_.mineName),
            QString(), MsgButtons::OK, MsgIcon::Information);
    });
}
