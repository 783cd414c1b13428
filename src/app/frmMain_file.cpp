#include "app/frmMain.h"

#include <QAction>

#include "catalog/CatalogDocument.h"
#include "support/WindowDialogs.h"

void frmMain::mnuFileNewCatalog_Click() {}
void frmMain::mnuFileOpenCatalog_Click() {}

void frmMain::mnuFileMRU_Click(int index) {
    if (index < 0 || index >= mnuFileMRU.size())
        return;
    const QString path = mnuFileMRU[index]->data().toString();
    if (HasUnsavedChanges() && AskToSave() == SaveAnswer::Cancel)
        return;
    mnuFileSave->setEnabled(false);
    OpenCatalog(path);
}

bool frmMain::mnuFileSave_Click() { return false; }
void frmMain::mnuFileMakeCatalogShortcut_Click() {}
void frmMain::mnuFileExit_Click() { close(); }
void frmMain::mnuEditRefresh_Click() {}
