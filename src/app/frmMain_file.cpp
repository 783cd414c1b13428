#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include "app/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "support/ErrorReport.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"
#include "support/modGlobal.h"

namespace {
const char* const kModule = "frm";
const QString kCatalogFilter = QStringLiteral("XML Files (*.xml)|*.xml|All files (*.*)|*.*");
const QString kCrLf = QStringLiteral("\r\n");

// The hourglass over the window while it lives.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void frmMain::mnuFileNewCatalog_Click() {
    Guarded(services_.dialogs, kModule, "mnuFileNewCatalog_Click", [&] {
        if (HasUnsavedChanges() && AskToSave() == SaveAnswer::Cancel)
            return;
        FileDialogRequest request;
        request.title = QStringLiteral("New Catalog");
        request.filter = kCatalogFilter;
        request.defaultExt = QStringLiteral("xml");
        request.folder = services_.programFolder;
        const QString path = services_.dialogs.saveFile(request);
        if (path.isEmpty())
            return;
        // The new file is written from a document of its own: should writing fail, the
        // catalog that is open stays open, and Save still writes it to its own file.
        CatalogDocument empty;
        empty.createEmptyCatalog();
        QString error;
        if (!empty.save(path, &error)) {
            services_.dialogs.message(QStringLiteral("The new catalog could not be written to ") +
                                          QDir::toNativeSeparators(path) + kCrLf + kCrLf + error,
                                      QStringLiteral("New Catalog"), MsgButtons::OK,
                                      MsgIcon::Critical);
            return;
        }
        OpenCatalog(path);
        if (CurrentCatalogPath != path)
            return;
        UpdateCaption();
        AddToMRU(path);
    });
}

void frmMain::mnuFileOpenCatalog_Click() {
    Guarded(services_.dialogs, kModule, "mnuFileOpenCatalog_Click", [&] {
        if (HasUnsavedChanges() && AskToSave() == SaveAnswer::Cancel)
            return;
        FileDialogRequest request;
        request.title = QStringLiteral("Open Catalog");
        request.filter = kCatalogFilter;
        request.folder = services_.programFolder;
        request.fileName = CurrentCatalogPath;
        const QString path = services_.dialogs.openFile(request);
        if (!path.isEmpty())
            OpenCatalog(path);
    });
}

void frmMain::mnuFileMRU_Click(int index) {
    if (index < 0 || index >= mnuFileMRU.size())
        return;
    const QString path = mnuFileMRU[index]->data().toString();
    if (HasUnsavedChanges() && AskToSave() == SaveAnswer::Cancel)
        return;
    mnuFileSave->setEnabled(false);
    OpenCatalog(path);
}

bool frmMain::mnuFileSave_Click() {
    return Guarded(services_.dialogs, kModule, "mnuFileSave_Click", false, [&] {
        // Only a document read from CurrentCatalogPath may go back there: after a declined
        // conversion or a failed open the document is empty, and writing it would wipe
        // the file.
        if (CurrentCatalogPath.isEmpty() || !HasDocument() || !Document().catalog()) {
            services_.dialogs.message(QStringLiteral("No catalog is open, so nothing was saved."),
                                      QStringLiteral("Save"), MsgButtons::OK, MsgIcon::Information);
            mnuFileSave->setEnabled(false);
            return false;
        }
        const BusyCursor busy;
        // The cleaning may remove the panel's empty texts.
        CurrentSetList = CurrentNotes = CurrentComment = {};
        QString error;
        const bool saved = CleanXMLAndSave(Document(), CurrentCatalogPath, &error);
        // Fill the panel again either way, so that it has its texts back.
        trv_NodeClick(trv->currentNode());
        if (!saved) {
            services_.dialogs.message(QStringLiteral("The catalog could not be saved to ") +
                                          QDir::toNativeSeparators(CurrentCatalogPath) + kCrLf +
                                          kCrLf + error + kCrLf + kCrLf +
                                          QStringLiteral("The file on disk has not been changed."),
                                      QStringLiteral("Save"), MsgButtons::OK, MsgIcon::Critical);
            MarkChanged();
            return false;
        }
        mnuFileSave->setEnabled(false);
        return true;
    });
}

void frmMain::mnuFileMakeCatalogShortcut_Click() {
    Guarded(services_.dialogs, kModule, "mnuFileMakeCatalogShortcut_Click", [&] {
        const QString title = QStringLiteral("Shortcut Name");
        const std::optional<QString> name = services_.dialogs.prompt(
            QStringLiteral("This will create a shortcut to this catalog on your desktop.") + kCrLf +
                kCrLf + QStringLiteral("Please enter a name for the shortcut."),
            title, CurrentCatalogName() + QLatin1Char(' ') + kProgramTitle);
        if (!name || name->isEmpty())
            return;
        // The program looks a bare file name up in its own folder; a catalog kept anywhere
        // else is named by its full path.
        const QFileInfo catalog(CurrentCatalogPath);
        const bool inProgramFolder = QDir(catalog.absolutePath()) ==
                                     QDir(QFileInfo(services_.programFolder).absoluteFilePath());
        const QString argument = inProgramFolder
                                     ? catalog.fileName()
                                     : QDir::toNativeSeparators(catalog.absoluteFilePath());
        const QString target = services_.exePath.isEmpty()
                                   ? InFolder(services_.programFolder, services_.exeName)
                                   : services_.exePath;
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

void frmMain::mnuFileExit_Click() {
    close();
}

void frmMain::mnuEditRefresh_Click() {
    Guarded(services_.dialogs, kModule, "mnuEditRefresh_Click", [&] { LoadShows(); });
}
