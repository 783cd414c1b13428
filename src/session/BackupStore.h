#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

class Dialogs;

// The copies of a catalog's earlier versions that Save keeps, in the folder "Backups" of the
// program folder: one subfolder per catalog, named after the catalog and told apart by its
// full path (two Shows.xml in different folders never share backups). A backup is named
// "<catalog name> <YYYY-MM-DD HH.MM.SS>.xml", with " (2)", " (3)" ... added when that name
// is taken: a backup is never overwritten.
class BackupStore {
  public:
    struct Backup {
        QString path;
        QDateTime taken;
        qint64 size = 0;
        // The number of listings in it; -1 when it could not be read as a catalog.
        int listings = -1;
    };

    explicit BackupStore(const QString& programFolder);

    QString rootFolder() const { return root_; }
    // The catalog's own subfolder (not created here).
    QString folderFor(const QString& catalogPath) const;

    // Keeps the file at `catalogPath` as a backup taken at `now`: a hard link to it, or a
    // copy where a link cannot be made. Nothing to do (true, empty `backupPath`) when the
    // file does not exist. False with `error` when no backup could be made.
    bool backUp(const QString& catalogPath, const QDateTime& now, QString* backupPath = nullptr,
                QString* error = nullptr) const;
    // The catalog's backups, newest first; `withListings` reads each to count its listings.
    QVector<Backup> list(const QString& catalogPath, bool withListings = false) const;
    // Removes all but the newest `keep` backups of the catalog (at least one is kept). With
    // `setAside`, they only leave the list, renamed, and their new paths are added there for
    // the caller to remove (with those a program that ended meanwhile had left).
    void prune(const QString& catalogPath, int keep, QStringList* setAside = nullptr) const;

  private:
    QString root_;
};

// The number of listings in a catalog file, or -1 when it is not one.
int CountListings(const QString& path);

// What Save does before it replaces the catalog file: keeps the old file as a backup and
// leaves the newest `keep` (the others set aside into `setAside`, when given, as by prune).
// When no backup can be made the user is told why and asked whether to save anyway; the
// answer is returned (true also when the backup was made).
bool BackUpBeforeSave(const BackupStore& store, const QString& catalogPath, int keep,
                      const QDateTime& now, Dialogs& dialogs, QStringList* setAside = nullptr);

// The settings key (in section "Settings") of how many backups are kept of each catalog.
inline const QString kBackupsKeptKey = QStringLiteral("BackupsKept");
constexpr int kDefaultBackupsKept = 10;
