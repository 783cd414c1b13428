#pragma once

#include <QDialog>
#include <QVector>
#include <atomic>
#include <thread>
#include <vector>

#include "session/BackupStore.h"

class QPushButton;
class QTreeWidget;
class WindowDialogs;

// File > Restore Backup: the open catalog's backups, newest first, with the time each was
// taken, its size and how many listings it holds. The window shows at once; the listings are
// counted on workers meanwhile (a backup of a million listings takes a while to read), newest
// first, and each count is shown as it comes.
class frmRestoreBackup : public QDialog {
    Q_OBJECT
  public:
    frmRestoreBackup(const QVector<BackupStore::Backup>& backups, const QString& catalogName,
                     QWidget* parent = nullptr);
    ~frmRestoreBackup() override;

    // Every backup's listings have been counted.
    bool countsShown() const { return countsShown_ == backups_.size(); }
    // The chosen backup's path; empty when none was chosen.
    QString FileName() const { return fileName_; }

    QTreeWidget* lst = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void cmdOK_Click();
    void startCounting();
    void showCount(int row, int listings);

    QVector<BackupStore::Backup> backups_;
    QVector<bool> counted_;
    int countsShown_ = 0;
    QString fileName_;
    std::vector<std::thread> counters_;
    std::atomic_int nextToCount_{0};
    std::atomic_bool stopCounting_{false};
};

// Asks which backup of the catalog at `catalogPath` to restore; its path, or empty text (the
// user told when there is none to choose from).
QString ChooseBackup(WindowDialogs& dialogs, const BackupStore& store, const QString& catalogPath,
                     QWidget* parent);
