#include <QApplication>

#include "app/frmMain.h"
#include "export/modConvertTo12.h"
#include "support/WindowDialogs.h"

namespace {
void SetBusyPointer(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
}  // namespace

bool frmMain::ConvertFileTo12(const QString& catalogPath, const QString& userPath) {
    return ::ConvertFileTo12(catalogPath, userPath, services_.dialogs, services_.programFolder,
                             SetBusyPointer);
}

void frmMain::mnuViewAsWebPage_Click() {}
