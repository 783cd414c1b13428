#include "app/frmMain.h"

#include "support/WindowDialogs.h"

bool frmMain::ConvertFileTo12(const QString& catalogPath, const QString& userPath) {
    // Catalogs of the earlier two-file layout are not read as they are: the user file
    // holds half of the collection.
    services_.dialogs.message(
        QStringLiteral("The catalog ") + catalogPath +
            QStringLiteral(" has a user file of the earlier two-file layout beside it (") +
            userPath +
            QStringLiteral(").  This version cannot convert it yet, so it was not opened and "
                           "nothing was changed."),
        QStringLiteral("Earlier catalog layout"), MsgButtons::OK, MsgIcon::Information);
    return false;
}

void frmMain::mnuViewAsWebPage_Click() {}
