/*
 * Lets the user choose one of a catalog's backups, while worker threads count the listings in
 * each. ChooseBackup fetches the backups, runs the dialog and returns the chosen path, or an empty
 * string when there are no backups or the user cancels. The workers share only a row counter and a
 * stop flag, and send each count to the window's thread, which alone changes the rows and their
 * records. Row n of the list stands for backup n throughout, so the list must not be sorted or
 * thinned out on its own.
 */
#include "backup/frmRestoreBackup.h"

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
// Backups read at once: each is held in memory whole while it is counted.
constexpr int kCountedAtOnce = 2;
}  // namespace

frmRestoreBackup::frmRestoreBackup(const QVector<BackupStore::Backup>& backups,
                                   const QString& catalogName, QWidget* parent)
    : QDialog(parent), backups_(backups), counted_(backups.size(), false) {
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
        row->setText(2, QStringLiteral("counting..."));
        row->setTextAlignment(1, Qt::AlignRight);
        row->setTextAlignment(2, Qt::AlignRight);
    }
    lst->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With the first row current and Restore as the default button, Enter alone chooses the first
    // backup.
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
    // The item and column of the double click are dropped; cmdOK_Click goes by the current row.
    connect(lst, &QTreeWidget::itemDoubleClicked, this, &frmRestoreBackup::cmdOK_Click);
    startCounting();
}

// Destroying a thread that was not joined would end the program. A worker sees the flag only
// between files, so closing can wait for the counts in progress. Counts still queued for the
// window are dropped by Qt with it.
frmRestoreBackup::~frmRestoreBackup() {
    stopCounting_ = true;
    for (std::thread& counter : counters_)
        counter.join();
}

void frmRestoreBackup::startCounting() {
    // The workers read their own list of paths: the window's list is the window's alone.
    QStringList paths;
    for (const BackupStore::Backup& backup : backups_)
        paths << backup.path;
    // One backup gets one worker, and an empty list gets none.
    const int workers = std::min(kCountedAtOnce, int(paths.size()));
    for (int i = 0; i < workers; ++i) {
        counters_.emplace_back([this, paths] {
            // Each worker takes the next free row: of five backups, the two begin with rows 0 and
            // 1, and the first to finish takes row 2.
            for (int row = nextToCount_++; row < paths.size() && !stopCounting_;
                 row = nextToCount_++) {
                const int listings = CountListings(paths[row]);
                // Widgets may be touched only on the window's thread, so the count is queued there
                // by value.
                QMetaObject::invokeMethod(
                    this, [this, row, listings] { showCount(row, listings); },
                    Qt::QueuedConnection);
            }
        });
    }
}

// A negative count marks a file that is no catalog; zero is a valid count and is shown as a
// number.
void frmRestoreBackup::showCount(int row, int listings) {
    backups_[row].listings = listings;
    counted_[row] = true;
    ++countsShown_;
    lst->topLevelItem(row)->setText(
        2, listings < 0 ? QStringLiteral("not a catalog") : QLocale().toString(listings));
}

// A backup still being counted may be chosen: the restore itself tells when it is no
// catalog.
void frmRestoreBackup::cmdOK_Click() {
    // This is -1 when no row is current. A row already found to be no catalog is refused as well,
    // and the dialog simply stays open.
    const int row = lst->indexOfTopLevelItem(lst->currentItem());
    if (row < 0 || (counted_[row] && backups_[row].listings < 0))
        return;
    fileName_ = backups_[row].path;
    accept();
}

QString ChooseBackup(WindowDialogs& dialogs, const BackupStore& store, const QString& catalogPath,
                     QWidget* parent) {
    const QVector<BackupStore::Backup> backups = store.list(catalogPath, false);
    const QString catalogName = FileTitle(catalogPath, false);
    if (backups.isEmpty()) {
        dialogs.message(QStringLiteral("There are no backups of %1 yet.  Each Save keeps the file "
                                       "it replaces as a backup.")
                            .arg(catalogName),
                        kTitle, MsgButtons::OK, MsgIcon::Information);
        return {};
    }
    // A local object, so the path can still be read after the dialog closes; leaving the function
    // then joins the workers, also after Cancel.
    frmRestoreBackup window(backups, catalogName, parent);
    if (dialogs.runModal(window) != QDialog::Accepted)
        return {};
    return window.FileName();
}
