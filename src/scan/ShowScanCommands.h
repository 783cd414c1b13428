#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CatalogDocument;
class CatalogHistory;
class Clock;
class FormatRegistry;
class QWidget;
class WindowDialogs;

// What the scan and verification commands need of the main window.
struct ScanCommandsContext {
    QWidget* owner = nullptr;
    WindowDialogs* dialogs = nullptr;
    std::function<CatalogDocument&()> document;
    FormatRegistry* formats = nullptr;
    const Clock* clock = nullptr;
    // The catalog's history, or null while there is none: the changes are then made
    // without a step to undo them.
    std::function<CatalogHistory*()> history;
    // Listings were added (their IDs): the window shows them and marks the catalog changed.
    std::function<void(const QStringList& ids)> added;
    // Values of listings changed (their `Stored` or `Verified`): the window shows them and
    // marks the catalog changed.
    std::function<void(const QStringList& ids)> changed;
    // Where the export of the results is offered first.
    QString programFolder;
};

// The window's commands over shows on disk: adding listings from a folder tree, and
// verifying the checksums of listings' folders. The long work runs off the window's thread
// behind a progress window that can cancel it.
class ShowScanCommands {
  public:
    explicit ShowScanCommands(ScanCommandsContext context);

    // File > Add Shows From Folder...: asks for a root folder, scans it, shows the preview
    // and adds the ticked shows as one step.
    void AddShowsFromFolder();
    // Verifies the folders of the listings `ids` (every listing when empty); `askDeep` first
    // asks whether FLAC files are to be decoded in full. Listings that pass get `Verified`,
    // as one step; the results are shown.
    void VerifyChecksums(const QStringList& ids, bool askDeep);

  private:
    ScanCommandsContext context_;
    QString lastRoot_;
};
