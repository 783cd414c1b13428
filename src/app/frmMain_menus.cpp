/*
 * Creates the menu bar, the submenus and the listing popup, then ties the entries to the window's
 * handlers. BuildMenus stores each menu and most entries in members, which ConnectMenus, the key
 * filter and the handlers read later, so it has to run before them. Entries that form a family are
 * kept in lists, and an entry's place in its list is the index its handler receives. Several
 * entries start disabled or hidden.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The menu owns the action it creates, so callers keep a plain pointer and never delete it. The
// object name repeats the member's name, with the index added for a list entry, so that findChild
// can find it. An empty shortcut leaves the action without one.
QAction* AddEntry(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// Returns the separator so that a caller can hide it along with the entries it sets apart. A
// separator that is never touched again needs no name.
QAction* AddSeparator(QMenu* menu, const QString& name = {}) {
    QAction* separator = menu->addSeparator();
    if (!name.isEmpty())
        separator->setObjectName(name);
    return separator;
}

}  // namespace

// Entries appear in the order they are added here, so moving a statement moves the entry on
// screen. Run it once only: the list members are appended to, and a second run would double them
// and shift the meaning of later indexes.
void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // A shortcut given here is only half of the work. eventFilter holds its own list of the
    // entries whose keys win over the focused control, and this entry is in it; a new shortcut
    // that must work while a text box has the focus belongs there too.
    mnuFileNewSource = AddEntry(mnuFile, QStringLiteral("mnuFileNewSource"),
                                QStringLiteral("&New Source"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddSeparator(mnuFile, QStringLiteral("mnuFileDash1"));
    mnuFileNewCatalog =
        AddEntry(mnuFile, QStringLiteral("mnuFileNewCatalog"), QStringLiteral("New Catalog"));
    mnuFileOpenCatalog =
        AddEntry(mnuFile, QStringLiteral("mnuFileOpenCatalog"), QStringLiteral("&Open Catalog"),
                 QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileMakeCatalogShortcut = AddEntry(mnuFile, QStringLiteral("mnuFileMakeCatalogShortcut"),
                                          QStringLiteral("&Make Catalog Shortcut"));
    mnuFileExport = mnuFile->addMenu(QStringLiteral("&Export As..."));
    mnuFileExport->setObjectName(QStringLiteral("mnuFileExport"));
    // The order fixes the index passed to mnuFileExportType_Click: 0 is the plain CSV entry, 1 the
    // one for shown listings. The trade list entry has a member and a handler of its own and takes
    // no index.
    mnuFileExportType << AddEntry(mnuFileExport, QStringLiteral("mnuFileExportType0"),
                                  QStringLiteral("CSV"));
    mnuFileExportType << AddEntry(mnuFileExport, QStringLiteral("mnuFileExportType1"),
                                  QStringLiteral("CSV (Shown Listings)..."));
    mnuFileExportTradeList = AddEntry(mnuFileExport, QStringLiteral("mnuFileExportTradeList"),
                                      QStringLiteral("Trade List..."));
    mnuFileImport = mnuFile->addMenu(QStringLiteral("&Import"));
    mnuFileImport->setObjectName(QStringLiteral("mnuFileImport"));
    mnuFileImportType << AddEntry(mnuFileImport, QStringLiteral("mnuFileImportType0"),
                                  QStringLiteral("CSV..."));
    mnuFileAddShowsFromFolder = AddEntry(mnuFile, QStringLiteral("mnuFileAddShowsFromFolder"),
                                         QStringLiteral("Add Shows From &Folder..."));
    mnuFileCompare =
        AddEntry(mnuFile, QStringLiteral("mnuFileCompare"), QStringLiteral("&Compare..."));
    AddSeparator(mnuFile, QStringLiteral("mnuFileDash2"));
    mnuFileSave = AddEntry(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"),
                           QKeySequence(Qt::CTRL | Qt::Key_S));
    AddSeparator(mnuFile, QStringLiteral("mnuFileDash3"));
    // Entry 0 is a blank slot for a recent file. It and the separator after it are hidden at the
    // end of this method, since an empty caption would show as a blank row.
    mnuFileMRU << AddEntry(mnuFile, QStringLiteral("mnuFileMRU0"), QString());
    mnuFileDashMRU = AddSeparator(mnuFile, QStringLiteral("mnuFileDashMRU"));
    mnuFileExit = AddEntry(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"),
                           QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditRefresh = AddEntry(mnuEdit, QStringLiteral("mnuEditRefresh"), QStringLiteral("&Refresh"),
                              QKeySequence(Qt::Key_F5));
    AddSeparator(mnuEdit);
    mnuEditSearch = AddEntry(mnuEdit, QStringLiteral("mnuEditSearch"), QStringLiteral("Search"),
                             QKeySequence(Qt::CTRL | Qt::Key_F));
    AddSeparator(mnuEdit);
    mnuEditSelectAll = AddEntry(mnuEdit, QStringLiteral("mnuEditSelectAll"),
                                QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    AddSeparator(mnuEdit);
    // Copy and Delete carry no shortcut here. Form_KeyDown handles Ctrl+Shift+Insert and
    // Ctrl+Shift+Delete and asks these two actions whether they are enabled, so disabling them
    // also turns off the keys.
    mnuEditCopyListing = AddEntry(mnuEdit, QStringLiteral("mnuEditCopyListing"),
                                  QStringLiteral("&Copy Current Listing to New"));
    mnuEditDeleteListing = AddEntry(mnuEdit, QStringLiteral("mnuEditDeleteListing"),
                                    QStringLiteral("&Delete Current Listing"));
    AddSeparator(mnuEdit);
    // With no shortcut to reach it while the menu is closed, its enabled state is worked out just
    // before the Edit menu opens, in ConnectMenus.
    mnuEditVerifyChecksums = AddEntry(mnuEdit, QStringLiteral("mnuEditVerifyChecksums"),
                                      QStringLiteral("&Verify Checksums"));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuFilter = mnuOptions->addMenu(QStringLiteral("&Filter"));
    mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
    // The position is the filter index: 0 for All up to 4 for Do Not Have. The ampersand marks the
    // access key, which has to differ within a menu; Lossless takes L, so Lossy uses its second
    // letter.
    const QStringList filters{QStringLiteral("&All"), QStringLiteral("&Lossless Only"),
                              QStringLiteral("L&ossy Only"), QStringLiteral("&Need Lossless"),
                              QStringLiteral("&Do Not Have")};
    for (int i = 0; i < filters.size(); ++i) {
        QAction* entry = AddEntry(mnuFilter, QStringLiteral("mnuViewFilter%1").arg(i), filters[i]);
        entry->setCheckable(true);
        // Only index 0, All, starts ticked. No QActionGroup joins the entries here, so Qt does not
        // clear the old tick when another entry is chosen.
        entry->setChecked(i == 0);
        mnuViewFilter << entry;
    }
    mnuEditGroups = mnuOptions->addMenu(QStringLiteral("&Types to Show"));
    mnuEditGroups->setObjectName(QStringLiteral("mnuEditGroups"));
    // These six must be the first types added: ReservedTypeWords takes the first six type entries
    // as the built-in ones. Adding a seventh here, or putting another type ahead of them, means
    // changing the count there as well.
    for (const char* type : {"Album", "Concert", "Bootleg", "Interview", "Outtakes", "Video"})
        AddTypeMenuItem(QString::fromLatin1(type));
    AddSeparator(mnuOptions);
    mnuOptionsSetupTypes = AddEntry(mnuOptions, QStringLiteral("mnuOptionsSetupTypes"),
                                    QStringLiteral("&Setup Types"));
    AddSeparator(mnuOptions);
    mnuEditShowWrongDate = AddEntry(mnuOptions, QStringLiteral("mnuEditShowWrongDate"),
                                    QStringLiteral("Show \"&Wrong Date\" Items"));
    // The tick itself holds the setting: mnuFileNewItem_Click reads it to tell whether a new
    // listing would pass the filter.
    mnuEditShowWrongDate->setCheckable(true);
    mnuEditShowYearTotals = AddEntry(mnuOptions, QStringLiteral("mnuEditShowYearTotals"),
                                     QStringLiteral("Show &Year Totals"));
    mnuEditShowYearTotals->setCheckable(true);
    AddSeparator(mnuOptions);
    mnuOptionsOpenMRUOnStartup = AddEntry(mnuOptions, QStringLiteral("mnuOptionsOpenMRUOnStartup"),
                                          QStringLiteral("Open most recent catalog at startup"));
    mnuOptionsOpenMRUOnStartup->setCheckable(true);

    mnuView = bar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // These indexes go through mnuListType_Click to LoadList and are not the filter indexes. There
    // is no All here, so Lossless is 0 in this menu but 1 among the filters.
    const QStringList lists{QStringLiteral("&Lossless"), QStringLiteral("L&ossy"),
                            QStringLiteral("&Need Lossless"), QStringLiteral("&Do Not Have")};
    for (int i = 0; i < lists.size(); ++i)
        mnuListType << AddEntry(mnuView, QStringLiteral("mnuListType%1").arg(i), lists[i]);
    AddSeparator(mnuView, QStringLiteral("mnuViewDash1"));
    mnuViewAsWebPage =
        AddEntry(mnuView, QStringLiteral("mnuViewAsWebPage"), QStringLiteral("As &Webpage"));
    mnuViewStatistics =
        AddEntry(mnuView, QStringLiteral("mnuViewStatistics"), QStringLiteral("&Statistics..."));
    AddSeparator(mnuView, QStringLiteral("mnuViewDash2"));
    mnuViewVerifyAllChecksums = AddEntry(mnuView, QStringLiteral("mnuViewVerifyAllChecksums"),
                                         QStringLiteral("Verify &All Checksums..."));

    mnuWebSources = bar->addMenu(QStringLiteral("&Web sources"));
    mnuWebSources->setObjectName(QStringLiteral("mnuWebSources"));
    // Slot 0 for a web source, blank and hidden at first like the one for recent files, together
    // with its separator.
    mnuWebSourcesOpen << AddEntry(mnuWebSources, QStringLiteral("mnuWebSourcesOpen0"), QString());
    mnuWebSourcesDash = AddSeparator(mnuWebSources, QStringLiteral("mnuWebSourcesDash"));
    mnuWebSourcesSetup =
        AddEntry(mnuWebSources, QStringLiteral("mnuWebSourcesSetup"), QStringLiteral("&Setup"));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = AddEntry(mnuHelp, QStringLiteral("mnuHelpContents"),
                               QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    mnuHelpAbout = AddEntry(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About"));

    BuildHistoryEntries();

    // The popup menu is never shown in the bar.
    mnuPopup = new QMenu(QStringLiteral("Popup"), this);
    // The window is the popup's parent and so frees it. InstallKeyPreview connects to this menu
    // and must therefore run after this method.
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));

    // Design states.
    for (QAction* entry : {mnuFileNewSource, mnuFileMakeCatalogShortcut, mnuFileSave,
                           mnuEditCopyListing, mnuEditDeleteListing, mnuFileAddShowsFromFolder})
        entry->setEnabled(false);
    // A submenu is greyed through its menuAction, the entry that stands for it in the File menu.
    mnuFileExport->menuAction()->setEnabled(false);
    mnuFileImport->menuAction()->setEnabled(false);
    mnuFileCompare->setEnabled(false);
    mnuFileMRU[0]->setVisible(false);
    mnuFileDashMRU->setVisible(false);
    mnuWebSourcesOpen[0]->setVisible(false);
    mnuWebSourcesDash->setVisible(false);
}

// Each entry calls its handler; the entries made later (recent files, web sources, types)
// are connected where they are made.
void frmMain::ConnectMenus() {
    // The window is the receiver in each connection, so Qt drops the connections when it is
    // destroyed, and no lambda runs on a dead window.
    connect(mnuFileNewSource, &QAction::triggered, this, &frmMain::mnuFileNewItem_Click);
    connect(mnuFileNewCatalog, &QAction::triggered, this, &frmMain::mnuFileNewCatalog_Click);
    connect(mnuFileOpenCatalog, &QAction::triggered, this, &frmMain::mnuFileOpenCatalog_Click);
    connect(mnuFileMakeCatalogShortcut, &QAction::triggered, this,
            &frmMain::mnuFileMakeCatalogShortcut_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(mnuFileCompare, &QAction::triggered, this, &frmMain::mnuFileCompare_Click);
    connect(mnuFileExportTradeList, &QAction::triggered, this,
            &frmMain::mnuFileExportTradeList_Click);
    connect(mnuFileMRU[0], &QAction::triggered, this, [this] { mnuFileMRU_Click(0); });
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    // The index is captured by value, so that each entry keeps its own number after the loop has
    // ended; a reference to the loop variable would dangle.
    for (int i = 0; i < mnuFileExportType.size(); ++i)
        connect(mnuFileExportType[i], &QAction::triggered, this,
                [this, i] { mnuFileExportType_Click(i); });
    for (int i = 0; i < mnuFileImportType.size(); ++i)
        connect(mnuFileImportType[i], &QAction::triggered, this,
                [this, i] { mnuFileImportType_Click(i); });
    connect(mnuEditRefresh, &QAction::triggered, this, &frmMain::mnuEditRefresh_Click);
    connect(mnuEditSearch, &QAction::triggered, this, &frmMain::mnuEditSearch_Click);
    connect(mnuEditSelectAll, &QAction::triggered, this, &frmMain::mnuEditSelectAll_Click);
    connect(mnuEditCopyListing, &QAction::triggered, this, &frmMain::mnuEditCopyListing_Click);
    connect(mnuEditDeleteListing, &QAction::triggered, this, &frmMain::mnuEditDeleteListing_Click);
    for (int i = 0; i < mnuViewFilter.size(); ++i)
        connect(mnuViewFilter[i], &QAction::triggered, this, [this, i] { mnuViewFilter_Click(i); });
    connect(mnuOptionsSetupTypes, &QAction::triggered, this, &frmMain::mnuOptionsSetupTypes_Click);
    // Qt flips the tick of a checkable entry before it emits triggered, so the handler already
    // sees the new state. Calling setChecked from code does not emit triggered, so restoring a
    // tick does not run the handler.
    connect(mnuEditShowWrongDate, &QAction::triggered, this, &frmMain::mnuEditShowWrongDate_Click);
    connect(mnuEditShowYearTotals, &QAction::triggered, this,
            &frmMain::mnuEditShowYearTotals_Click);
    connect(mnuOptionsOpenMRUOnStartup, &QAction::triggered, this,
            &frmMain::mnuOptionsOpenMRUOnStartup_Click);
    for (int i = 0; i < mnuListType.size(); ++i)
        connect(mnuListType[i], &QAction::triggered, this, [this, i] { mnuListType_Click(i); });
    connect(mnuViewAsWebPage, &QAction::triggered, this, &frmMain::mnuViewAsWebPage_Click);
    connect(mnuViewStatistics, &QAction::triggered, this, &frmMain::mnuViewStatistics_Click);
    connect(mnuFileAddShowsFromFolder, &QAction::triggered, this,
            &frmMain::mnuFileAddShowsFromFolder_Click);
    connect(mnuEditVerifyChecksums, &QAction::triggered, this,
            &frmMain::mnuEditVerifyChecksums_Click);
    connect(mnuViewVerifyAllChecksums, &QAction::triggered, this,
            &frmMain::mnuViewVerifyAllChecksums_Click);
    // Verify Checksums works on the selected listing.
    connect(mnuEdit, &QMenu::aboutToShow, this,
            [this] { mnuEditVerifyChecksums->setEnabled(IsListingSelected()); });
    // Only slot 0 exists at this point, so it alone is connected here, with its index fixed at 0.
    // BuildMenus must have filled the list already, as indexing an empty one is invalid.
    connect(mnuWebSourcesOpen[0], &QAction::triggered, this,
            [this] { mnuWebSourcesOpen_Click(0); });
    connect(mnuWebSourcesSetup, &QAction::triggered, this, &frmMain::mnuWebSourcesSetup_Click);
    connect(mnuHelpContents, &QAction::triggered, this, &frmMain::mnuHelpContents_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
}
