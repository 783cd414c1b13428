#pragma once

#include <QDialog>
#include <QVector>

#include "session/BackupStore.h"

class QPushButton;
class QTreeWidget;
class WindowDialogs;

// File > Restore Backup: the open catalog's backups, newest first, with the time each was
// taken, its size and how many listings it holds.
class frmRestoreBackup : public QDialog {
    Q_OBJECT
  public:
    frmRestoreBackup(const QVector<BackupStore::Backup>& backups, const QString& catalogName,
                     QWidget* parent = nullptr);
    // The chosen backup's path; empty when none was chosen.
    QString FileName() const { return fileName_; }

    QTreeWidget* lst = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void cmdOK_Click();

    QVector<BackupStore::Backup> backups_;
    QString fileName_;
};

// Asks which backup of the catalog at `catalogPath` to restore; its path, or empty text (the
// user told when there is none to choose from).
QString ChooseBackup(WindowDialogs& dialogs, const BackupStore& store, const QString& catalogPath,
                     QWidget* parent);
