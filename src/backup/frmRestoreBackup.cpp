#include "backup/frmRestoreBackup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "support/DialogSize.h"
#include "support/WindowDialogs.h"
#include "support/modGlobal.h"

namespace {
const QString kTitle = QStringLiteral("Restore Backup");
}  // namespace

frmRestoreBackup::frmRestoreBackup(const QVector<BackupStore::Backup>& backups,
                                   const QString& catalogName, QWidget* parent)
    : QDialog(parent), backups_(backups) {
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(kTitle + QStringLiteral(" - ") + catalogName);
    lst = new QTreeWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    lst->setRootIsDecorated(false);
    lst->setHeaderLabels(
        {QStringLiteral("Taken"), QStringLiteral("Size"), QStringLiteral("Listings")});
    const QLocale locale;
    for (const BackupStore::Backup& backup : backups_) {
        auto* row = new QTreeWidgetItem(lst);
        row->setText(0, backup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row->setText(1, locale.formattedDataSize(backup.size));
        row->setText(2, backup.listings < 0 ? QStringLiteral("not a catalog")
                                            : locale.toString(backup.listings));
        row->setTextAlignment(1, Qt::AlignRight);
        row->setTextAlignment(2, Qt::AlignRight);
    }
    lst->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!backups_.isEmpty())
        lst->setCurrentItem(lst->topLevelItem(0));

    cmdOK = new QPushButton(QStringLiteral("&Restore"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lst);
    layout->addLayout(buttons);
    resize(420, 280);
    FitToContentAndTitle(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmRestoreBackup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lst, &QTreeWidget::itemDoubleClicked, this, &frmRestoreBackup::cmdOK_Click);
}

void frmRestoreBackup::cmdOK_Click() {
    const int row = lst->indexOfTopLevelItem(lst->currentItem());
    if (row < 0 || backups_[row].listings < 0)
        return;
    fileName_ = backups_[row].path;
    accept();
}

QString ChooseBackup(WindowDialogs& dialogs, const BackupStore& store, const QString& catalogPath,
                     QWidget* parent) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QVector<BackupStore::Backup> backups = store.list(catalogPath, true);
    QApplication::restoreOverrideCursor();
    const QString catalogName = FileTitle(catalogPath, false);
    if (backups.isEmpty()) {
        dialogs.message(QStringLiteral("There are no backups of %1 yet.  Each Save keeps the file "
                                       "it replaces as a backup.")
                            .arg(catalogName),
                        kTitle, MsgButtons::OK, MsgIcon::Information);
        return {};
    }
    frmRestoreBackup window(backups, catalogName, parent);
    if (dialogs.runModal(window) != QDialog::Accepted)
        return {};
    return window.FileName();
}
