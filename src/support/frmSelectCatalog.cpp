/*
 * Lists the XML files of one folder and keeps the full path of the one the user picks. The folder
 * is read once, in the constructor, so files added later do not appear. The path is set only by
 * confirming, with the button or a double click.
 */
#include "support/frmSelectCatalog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/DialogSize.h"
#include "support/modGlobal.h"

frmSelectCatalog::frmSelectCatalog(QString programFolder, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmSelectCatalog"));
    setWindowTitle(QStringLiteral("Select Catalog"));
    lst = new QListWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lst);
    layout->addLayout(buttons);
    resize(320, 240);
    FitToContentAndTitle(this);

    // Qt matches the pattern without regard to case, so "Jazz.XML" is listed too.
    const QStringList names =
        QDir(programFolder_).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    lst->addItems(names);
    // With the first row selected, Enter alone is enough to pick it.
    if (lst->count() > 0)
        lst->setCurrentRow(0);

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectCatalog::cmdOK_Click);
    connect(lst, &QListWidget::itemDoubleClicked, this, &frmSelectCatalog::lst_DblClick);
}

void frmSelectCatalog::cmdOK_Click() {
    // With an empty list the box is still accepted but fileName_ stays empty, so callers must test
    // FileName() and not just the dialog's result.
    if (QListWidgetItem* item = lst->currentItem())
        fileName_ = InFolder(programFolder_, item->text());
    accept();
}

void frmSelectCatalog::lst_DblClick() {
    if (lst->currentItem() && !lst->currentItem()->text().isEmpty())
        cmdOK_Click();
}
