/*
 * Opens the catalog's secondary windows, each on the stack and modal, so a handler resumes only
 * once its window has closed. The list window gets a ListSource of pointers and callbacks into the
 * main window, while the two setup windows work on the document itself. After setup, the menus or
 * tree that show the edited data are loaded again and the session is marked as modified.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QGuiApplication>

#include "session/CatalogSession.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "lists/ListCategory.h"
#include "lists/frmList.h"
#include "lists/frmSetup.h"
#include "support/WindowDialogs.h"

namespace {
// The built-in recording types, as the first six entries of Types to Show name them.
QStringList ReservedTypeWords(const QVector<QAction*>& typeEntries) {
    QStringList words;
    // BuildMenus adds the six built-in types first, so entries from the seventh on are left out.
    for (int i = 0; i < 6 && i < typeEntries.size(); ++i)
        words << WithoutAccessKeys(typeEntries[i]->text());
    return words;
}
}  // namespace

void frmMain::mnuListType_Click(int index) {
    QStringList captions;
    for (QAction* entry : mnuListType)
        captions << entry->text();
    ListSource source;
    source.tree = trv;
    source.nodeKey = &frmMain::NodeKey;
    source.nodeImage = &frmMain::NodeImage;
    source.losslessFlag = [this](const QString& format) {
        return Formats().GetLosslessFlag(format);
    };
    source.displayName = &DisplayName;
    source.document = &Document();

    // The wait cursor covers only the filling of the list and is taken off before the window
    // opens, or the user would work in it under a busy cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    frmList list(services().dialogs, SettingsFile(), services().programFolder, captions, this);
    list.LoadList(index, source);
    QGuiApplication::restoreOverrideCursor();
    services().dialogs.runModal(list);
    list.Form_Unload();
}

void frmMain::mnuOptionsSetupTypes_Click() {
    frmSetup setup(services().dialogs, Document(), ReservedTypeWords(mnuEditGroupsItem), this);
    setup.LoadScreen(frmSetup::RecordingTypes);
    services().dialogs.runModal(setup);
    // A removed or renamed type that listings still name comes back while the tree is built.
    LoadTypes();
    LoadShows();
    session_->setModified(true);
}

void frmMain::mnuWebSourcesSetup_Click() {
    frmSetup setup(services().dialogs, Document(), ReservedTypeWords(mnuEditGroupsItem), this);
    setup.LoadScreen(frmSetup::WebSources);
    services().dialogs.runModal(setup);
    LoadWebSources();
    session_->setModified(true);
}
