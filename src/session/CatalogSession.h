#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "export/modConvertTo12.h"

class CatalogDocument;
class clsINI;
class Dialogs;

// The catalog being worked on: the document, the file it came from, whether it has changes
// not yet saved, and the recent files. Opening (with the conversion of a catalog of the
// earlier two-file layout), saving and the save question live here, so that the main window
// and the command-line tool open and save the same way. Every question goes through the
// dialog service.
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
    // as it was; a file that failed leaves the recent files.
    OpenResult open(const QString& path);
    // Forgets the catalog: an empty document and no path.
    void close();
    // Writes a new empty catalog to `path`; the catalog that is open stays open. False (the
    // user told) when the file could not be written.
    bool createCatalog(const QString& path);
    // Cleans the document and writes it back to path(). False, with the user told, when no
    // catalog is open or the file could not be written (the file on disk is then unchanged).
    bool save();

    bool isModified() const { return modified_; }
    void setModified(bool modified);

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
    // Every catalog file the session writes is written here.
    bool writeCatalog(CatalogDocument& document, const QString& path, QString* error);
    void writeRecentFiles();

    Dialogs& dialogs_;
    QString programFolder_;
    BusyPointer busy_;
    clsINI* settings_ = nullptr;
    std::unique_ptr<CatalogDocument> document_;
    QString path_;
    bool modified_ = false;
    QStringList recent_;
};
