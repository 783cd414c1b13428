/*
 * Runs the menu commands that add shows from a folder and verify checksums, all through one
 * ShowScanCommands object that is made on first use and then kept. That object reaches the
 * window's document, history and panel through the callbacks given to it.
 */
#include "app/frmMain.h"

#include "catalog/CatalogDocument.h"
#include "editor/ListingEditor.h"
#include "scan/ShowScanCommands.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

// The scan and verification commands, made at their first use.
ShowScanCommands& frmMain::ScanCommands() {
    if (!scanCommands_) {
        ScanCommandsContext context;
        context.owner = this;
        context.dialogs = &services_.dialogs;
        // Looked up at each call, like the history below, so a document replaced later is still
        // found.
        context.document = [this]() -> CatalogDocument& { return Document(); };
        context.formats = Formats_.get();
        context.clock = &services_.clock;
        context.history = [this] { return &session_->history(); };
        context.added = [this](const QStringList&) { LoadShows(); };
        context.changed = [this](const QStringList& ids) {
            const pugi::xml_node shown = fra->listing();
            // Refreshes the panel only if the listing it shows was changed.
            if (shown && fra->isEnabled() && ids.contains(AttributeText(shown, "ID")))
                fra->showListing(shown);
        };
        context.programFolder = services_.programFolder;
        scanCommands_ = std::make_unique<ShowScanCommands>(std::move(context));
    }
    return *scanCommands_;
}

void frmMain::mnuFileAddShowsFromFolder_Click() {
    ScanCommands().AddShowsFromFolder();
}

void frmMain::mnuEditVerifyChecksums_Click() {
    // Dropping the key's first letter leaves the ID.
    if (IsListingSelected())
        ScanCommands().VerifyChecksums({trv->currentNode()->key().mid(1)}, false);
}

void frmMain::mnuViewVerifyAllChecksums_Click() {
    ScanCommands().VerifyChecksums({}, true);
}
