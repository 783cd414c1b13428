/*
 * Asks for the filter, the types and the heading of a trade list and hands them back as
 * TradeListOptions. The constructor fills the widgets, taking the heading from the settings, and
 * options() reads them whenever it is called, so the dialog object must still exist then. Only OK
 * stores the heading; the filter and the ticks start afresh in each new dialog.
 */
#include "compare/frmTradeList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "lists/ListCategory.h"
#include "support/clsINI.h"

namespace {
const QString kSection = QStringLiteral("TradeList");
const QString kHeadingKey = QStringLiteral("Heading");
}  // namespace

frmTradeList::frmTradeList(clsINI& settings, const QStringList& filterCaptions,
                           const QStringList& types, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("frmTradeList"));
    setWindowTitle(QStringLiteral("Trade List"));
    if (parent)
        setWindowIcon(parent->windowIcon());

    cboFilter_ = new QComboBox(this);
    cboFilter_->setObjectName(QStringLiteral("cboFilter"));
    for (const QString& caption : filterCaptions)
        cboFilter_->addItem(WithoutAccessKeys(caption));
    // Positions in the box stand for ViewFilter values, here and in options(), so the captions
    // must come in the order of the enumerators.
    cboFilter_->setCurrentIndex(int(ViewFilter::LosslessOnly));

    lstTypes_ = new QListWidget(this);
    lstTypes_->setObjectName(QStringLiteral("lstTypes"));
    for (const QString& type : types) {
        auto* item = new QListWidgetItem(type, lstTypes_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    txtHeading_ = new QPlainTextEdit(this);
    txtHeading_->setObjectName(QStringLiteral("txtHeading"));
    txtHeading_->setPlaceholderText(
        QStringLiteral("Your name, how to reach you, your trading rules"));
    // With no stored heading the box stays empty and shows the placeholder, which is never part of
    // the text read back.
    txtHeading_->setPlainText(settings_.ReadString(kSection, kHeadingKey, QString()));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmTradeList::cmdOK_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("&Filter:"), cboFilter_);
    layout->addRow(QStringLiteral("&Types:"), lstTypes_);
    layout->addRow(QStringLiteral("&Heading:"), txtHeading_);
    layout->addRow(buttons);
    resize(440, 420);
}

frmTradeList::~frmTradeList() = default;

TradeListOptions frmTradeList::options() const {
    TradeListOptions options;
    // The ticked names alone decide, even when all are ticked. With nothing ticked, the list of
    // types is empty and does not mean every type.
    options.allTypes = false;
    options.filter = ViewFilter(cboFilter_->currentIndex());
    for (int row = 0; row < lstTypes_->count(); ++row) {
        // The item's text is passed on as the type's name, so it must be shown unaltered.
        if (lstTypes_->item(row)->checkState() == Qt::Checked)
            options.types << lstTypes_->item(row)->text();
    }
    options.heading = txtHeading_->toPlainText();
    return options;
}

void frmTradeList::cmdOK_Click() {
    // Stored before the dialog closes. Cancel goes straight to reject() and leaves the earlier
    // heading in the settings.
    settings_.WriteValue(kSection, kHeadingKey, txtHeading_->toPlainText());
    accept();
}
