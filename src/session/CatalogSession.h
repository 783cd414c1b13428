#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "catalog/CatalogContents.h"
#include "session/BackupStore.h"
#include "session/CatalogHistory.h"
#include "session/RecoveryFile.h"
#include "support/BusyPointer.h"
#include "support/FileRemover.h"

class CatalogDocument;
class CatalogPreload;
class ListingSummaries;
class clsINI;
class Dialogs;
class QUndoCommand;
struct WriteFailure;

// The catalog being worked on: the document, the file it came from, whether it has changes
// not yet saved, and the recent files. Opening (with the conversion of a catalog of the
// earlier two-file layout), saving and the save question live here, so that the main window
// and the command-line tool open and save the same way. Every question goes through the
// dialog service.
//
// Every change is a step of the session's history (undo and redo); the changes not saved
// are kept in a recovery file a few seconds after they were made, and each save first keeps
// the file it replaces as a backup.
class CatalogSession : public QObject {
    Q_OBJECT
  public:
    CatalogSession(Dialogs& dialogs, QString programFolder, QObject* parent = nullptr);
    ~CatalogSession() override;

    // Switched on while a conversion or a save runs.
    void setBusyPointer(BusyPointer busy) { busy_ = std::move(busy); }
    // The settings file that keeps the recent files (section "MRU"); their list is read from
    // it now. Null lets go of it (the list stays): the list then lives only in the session.
    void setSettings(clsINI* settings);

    CatalogDocument& document() { return *document_; }
    const CatalogDocument& document() const { return *document_; }
    // The file of the catalog last opened; empty before the first.
    const QString& path() const { return path_; }
    // The catalog's file name without folder and extension.
    QString catalogName() const;
    // True while the document holds the catalog read from path(): only then may it be saved.
    bool isOpen() const;

    enum class OpenResult {
        Opened,    // the document holds the catalog, path() is its file
        Declined,  // the conversion was declined or failed and has told the user why
        Failed,    // the file could not be read or is no catalog; the user has been told
    };
    // Reads the catalog at `path`. Anything but Opened leaves the document empty and path()
    // as it was; a file that failed leaves the recent files. When Tapeshelf was not closed
    // properly while the catalog had unsaved changes, their recovery is offered.
    OpenResult open(const QString& path);
    // Off for the command line, which works without a person: a recovery file is then
    // neither offered (nor so put aside) nor written; it waits for the window.
    void setRecoveryOffered(bool offered) { recoveryOffered_ = offered; }
    // Off for the command line, which builds no tree: an open then reads only the document,
    // without the contents and summaries below.
    void setContentsWanted(bool wanted) { contentsWanted_ = wanted; }
    // The catalog read ahead while the program started (kept by the caller): the open of
    // that file takes what it read, once, when the file has not changed since.
    void setPreload(CatalogPreload* preload) { preload_ = preload; }

    // What the last open read of the catalog's children, for the window's build right after
    // it: the listings, types and web sources in one walk, and the listings' summaries when
    // the catalog was read ahead. Taken once: the document's edits make them stale.
    struct OpenedContents {
        CatalogContents contents;
        std::shared_ptr<const ListingSummaries> summaries;  // of contents.listings, or null
        bool valid = false;  // false: nothing was read since (or it was taken)
    };
    OpenedContents takeOpenedContents();
    // Takes the content of the backup at `backupPath` as the open catalog's, with unsaved
    // changes (the catalog file is untouched until Save). False, the user told, when it
    // cannot be read as a catalog.
    bool restoreBackup(const QString& backupPath);
    // Forgets the catalog: an empty document and no path.
    void close();
    // Writes a new empty catalog to `path`; the catalog that is open stays open. False (the
    // user told) when the file could not be written.
    bool createCatalog(const QString& path);
    // Cleans the document and writes it back to path(), keeping the file it replaces as a
    // backup. False, with the user told, when no catalog is open, when no backup could be made
    // and the user would not save without one, or when the file could not be written (the
    // file on disk is then unchanged).
    bool save();

    // True while the document has changes that are not in its file: the history is not at
    // the step of the last save, or a change was made outside the history.
    bool isModified() const { return modified_; }
    // True: a change was made that is no step of the history (it stays until Save). False:
    // the document is as its file (the history's present step becomes the saved one).
    void setModified(bool modified);

    // The history of changes. A step pushed here runs its redo() at once (see CatalogStep);
    // the modified state follows the history.
    CatalogHistory& history() { return history_; }
    void pushUndoStep(QUndoCommand* step) { history_.push(step); }

    const BackupStore& backups() const { return backups_; }
    RecoveryWriter& recovery() { return recovery_; }
    // How many backups are kept of each catalog ("BackupsKept" in section "Settings").
    int backupsKept() const;

    enum class SaveAnswer { Yes, No, Cancel };
    // "Save your changes?": Yes saves (a failed save answers Cancel, so nothing is lost).
    SaveAnswer askToSave();
    // True when the catalog may be left: nothing unsaved, or saved or discarded on request.
    bool mayLeaveCatalog();

    // The recent files, most recent first.
    const QStringList& recentFiles() const { return recent_; }
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

  signals:
    void modifiedChanged(bool modified);
    void recentFilesChanged(const QStringList& paths);
    // The document was loaded, emptied or replaced: nodes held into it are gone.
    void documentReplaced();
    // Around the cleaning and writing of a save: the cleaning may remove empty elements.
    void aboutToSave();
    void saveFinished(bool saved);

  private:
    void replaceDocument();
    void updateModified();
    // Tells the recovery file what the step that moved the history to `index` changed.
    void tellRecovery(int index);
    // The recovery file follows the document now in place (or none without a catalog).
    void watchForRecovery();
    // Offers the recovery of the catalog just opened; true when its content was taken.
    bool offerRecovery();
    // Takes the content of the catalog file at `path` as the document's, with unsaved
    // changes; false (nothing changed) when it is no catalog.
    bool takeContent(const QString& path);
    // Every catalog file the session writes is written here.
    bool writeCatalog(CatalogDocument& document, const QString& path, WriteFailure* failure);
    void writeRecentFiles();

    Dialogs& dialogs_;
    QString programFolder_;
    BusyPointer busy_;
    clsINI* settings_ = nullptr;
    // True when the document was read from `path` (ahead or now), as CatalogDocument::load.
    bool load(const QString& path);

    std::unique_ptr<CatalogDocument> document_;
    CatalogPreload* preload_ = nullptr;
    OpenedContents opened_;
    QString path_;
    bool modified_ = false;
    QStringList recent_;
    bool unrecorded_ = false;  // a change made outside the history
    BackupStore backups_;
    FileRemover oldBackups_;  // those beyond the number kept, on their way off the disk
    CatalogHistory history_;
    RecoveryWriter recovery_;
    int historyIndex_ = 0;  // the history's index when last told
    bool recoveryOffered_ = true;
    bool contentsWanted_ = true;
};
