/*
 * Carries out the File menu's catalog commands and the tree refresh. The commands that switch
 * catalogs share one path: the session is asked whether the current catalog may be left, a file
 * path is obtained, and OpenCatalog takes it from there. A refusal or a cancelled dialog ends the
 * command with the current catalog still open. The shortcut command changes no catalog; it only
 * turns the current path into an argument for the program.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include "tree/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "support/ErrorReport.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"
#include "support/modGlobal.h"

namespace {
const QString kCatalogFilter = QStringLiteral("XML Files (*.xml)|*.xml|All files (*.*)|*.*");
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

void frmMain::mnuFileNewCatalog_Click() {
    guarded("mnuFileNewCatalog_Click", [&] {
        // Asked before the file dialog opens, so nobody picks a file for a switch that is then
        // refused.
        if (!session_->mayLeaveCatalog())
            return;
        FileDialogRequest request;
        request.title = QStringLiteral("New Catalog");
        request.filter = kCatalogFilter;
        request.defaultExt = QStringLiteral("xml");
        request.folder = services_.programFolder;
        const QString path = services_.dialogs.saveFile(request);
        // The new file has to be created before it can be opened; if that fails, the current
        // catalog stays.
        if (!path.isEmpty() && session_->createCatalog(path))
            OpenCatalog(path);
    });
}

void frmMain::mnuFileOpenCatalog_Click() {
    guarded("mnuFileOpenCatalog_Click", [&] {
        if (!session_->mayLeaveCatalog())
            return;
        FileDialogRequest request;
        request.title = QStringLiteral("Open Catalog");
        request.filter = kCatalogFilter;
        request.folder = services_.programFolder;
        request.fileName = session_->path();
        const QString path = services_.dialogs.openFile(request);
        if (!path.isEmpty())
            OpenCatalog(path);
    });
}

void frmMain::mnuFileMRU_Click(int index) {
    if (index < 0 || index >= mnuFileMRU.size())
        return;
    // The path is read from the entry's data, so its caption can change without affecting what is
    // opened.
    const QString path = mnuFileMRU[index]->data().toString();
    if (session_->mayLeaveCatalog())
        OpenCatalog(path);
}

void frmMain::mnuFileSave_Click() {
    session_->save();
}

void frmMain::mnuFileMakeCatalogShortcut_Click() {
    guarded("mnuFileMakeCatalogShortcut_Click", [&] {
        const QString title = QStringLiteral("Shortcut Name");
        const std::optional<QString> name = services_.dialogs.prompt(
            QStringLiteral("This will create a shortcut to this catalog on your desktop.") + kCrLf +
                kCrLf + QStringLiteral("Please enter a name for the shortcut."),
            title, CurrentCatalogName() + QLatin1Char(' ') + kProgramTitle);
        // No value means the prompt was cancelled; an empty name is treated the same way.
        if (!name || name->isEmpty())
            return;
        // The program looks a bare file name up in its own folder; a catalog kept anywhere
        // else is named by its full path.
        const QFileInfo catalog(session_->path());
        // Both folders are made absolute first, so a relative program folder still compares
        // correctly. With the program in C:/Apps, C:/Apps/shows.xml is passed as shows.xml, while
        // D:/Music/shows.xml keeps its full path.
        const bool inProgramFolder = QDir(catalog.absolutePath()) ==
                                     QDir(QFileInfo(services_.programFolder).absoluteFilePath());
        const QString argument = inProgramFolder
                                     ? catalog.fileName()
                                     : QDir::toNativeSeparators(catalog.absoluteFilePath());
        const QString target = services_.exePath.isEmpty()
                                   ? InFolder(services_.programFolder, services_.exeName)
                                   : services_.exePath;
        // The first attempt passes false so that an existing shortcut is reported as Exists; true
        // is passed only after the user agrees to replace it.
        ShortcutResult result = services_.shell.createShortcut(*name, target, {argument}, false);
        if (result == ShortcutResult::Exists) {
            if (services_.dialogs.message(QStringLiteral("There is a shortcut named \"") + *name +
                                              QStringLiteral("\" on your desktop already.  "
                                                             "Do you want to replace it?"),
                                          title, MsgButtons::YesNo,
                                          MsgIcon::Question) != MsgAnswer::Yes)
                return;
            result = services_.shell.createShortcut(*name, target, {argument}, true);
        }
        // Judges the result of whichever attempt came last. A bad name has its own message because
        // another name can cure it, and success is silent.
        if (result == ShortcutResult::InvalidName)
            services_.dialogs.message(QStringLiteral("\"") + *name +
                                          QStringLiteral("\" cannot be used as the name of a "
                                                         "shortcut.  Please try another name."),
                                      title, MsgButtons::OK, MsgIcon::Information);
        else if (result != ShortcutResult::Created)
            services_.dialogs.message(QStringLiteral("Error creating shortcut."), title,
                                      MsgButtons::OK, MsgIcon::None);
    });
}

// Closing sends the window a close event, which can still be refused, unlike quitting the
// application outright.
void frmMain::mnuFileExit_Click() {
    close();
}

void frmMain::mnuEditRefresh_Click() {
    guarded("mnuEditRefresh_Click", [&] { LoadShows(); });
}
