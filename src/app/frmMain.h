#pragma once

#include <QHash>
#include <QMainWindow>
#include <QVector>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "app/MainServices.h"
#include "support/ErrorReport.h"
#include "support/NameList.h"
#include "support/WindowDialogs.h"

class CatalogDocument;
class CatalogSession;
class CatalogTree;
class clsINI;
class clsStack;
class FormatRegistry;
class ImageList;
class ListingEditor;
class OtherCollection;
class QLineEdit;
class QTimer;
class TreeFilter;
class ListingSummaries;
class ShowScanCommands;
class TreeBuilder;
class TreeNode;
class QAction;
class QKeyEvent;
class QMenu;
class QSplitter;
enum class ViewFilter;

// The main window: the menus above, the catalog tree on the left and the editor panel on the
// right. It wires parts that each do one job:
//   CatalogSession  the open catalog, opening, saving, recent files, unsaved changes
//   CatalogTree     the tree's nodes and view; TreeBuilder fills it from the listings
//   ListingEditor   the editor panel `fra`
// Each menu handler is a private slot of the name the error reports show, a line or two that
// calls its part. Its files:
//   frmMain.cpp          start-up, opening catalogs, recent files, shutdown
//   frmMain_menus.cpp    the menus and their connections
//   frmMain_tree.cpp     building the tree, the caption, the tree's clicks
//   frmMain_formats.cpp  the format registry and the format lists
//   frmMain_types.cpp    recording types and "Types to Show"
//   frmMain_items.cpp    new, copied and deleted listings
//   frmMain_view.cpp     view options and filters
//   frmMain_keys.cpp     keyboard, popup menu and edit commands
//   frmMain_web.cpp      web sources and help
//   frmMain_file.cpp     the file commands
//   frmMain_windows.cpp  the other windows: search, lists, setup, webpage
//   frmMain_scan.cpp     shows on disk: adding them from folders, verifying their checksums
//   frmMain_layout.cpp   window position and the layout of tree and panel
//   frmMain_history.cpp  undo and redo, the backups and their options
class frmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit frmMain(MainServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: the settings, the formats and the catalog named by the command line (or
    // the most recent one, when the settings say so).
    void Form_Load(const QString& commandLine);
    // Opens the catalog; when it cannot be read, the catalog open before is read again.
    void OpenCatalog(const QString& path);
    // The catalog being worked on; exists from start-up on.
    CatalogSession& session() { return *session_; }
    // The listings the tree shows, as the caption counts them.
    int shownCount() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void Form_Activate();
    void Form_Resize();
    void mnuFileNewItem_Click();
    void mnuFileNewCatalog_Click();
    void mnuFileOpenCatalog_Click();
    void mnuFileMRU_Click(int index);
    void mnuFileSave_Click();
    void mnuFileMakeCatalogShortcut_Click();
    void mnuFileCompare_Click();
    void mnuFileExportTradeList_Click();
    void mnuFileExit_Click();
    void mnuEditRefresh_Click();
    void mnuEditSearch_Click();
    void mnuEditSelectAll_Click();
    void mnuEditCopyListing_Click();
    void mnuEditDeleteListing_Click();
    void mnuViewFilter_Click(int index);
    void mnuEditGroupsItem_Click(int index);
    void mnuOptionsSetupTypes_Click();
    void mnuEditShowWrongDate_Click();
    void mnuEditShowYearTotals_Click();
    void mnuOptionsOpenMRUOnStartup_Click();
    void mnuListType_Click(int index);
    void mnuViewAsWebPage_Click();
    void mnuFileExportType_Click(int index);
    void mnuFileImportType_Click(int index);
    void mnuViewStatistics_Click();
    void mnuFileAddShowsFromFolder_Click();
    void mnuEditVerifyChecksums_Click();
    void mnuViewVerifyAllChecksums_Click();
    void mnuWebSourcesOpen_Click(int index);
    void mnuWebSourcesSetup_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    void mnuPopupFormat_Click(int index);
    void trv_NodeClick(TreeNode* node);
    void trv_Expand(TreeNode* node);
    void trv_Collapse(TreeNode* node);
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuFileRestoreBackup_Click();
    void mnuOptionsBackupsKept_Click();
    void txtFilter_Change();

  private:
    // A recording procedure of this window (module "frm"): the body runs guarded, a failure
    // is reported and the procedure returns `fallback`.
    template <typename Body>
    void guarded(const char* procName, Body&& body) {
        Guarded(services_.dialogs, "frm", procName, std::forward<Body>(body));
    }
    template <typename Result, typename Body>
    Result guarded(const char* procName, Result fallback, Body&& body) {
        return Guarded(services_.dialogs, "frm", procName, fallback, std::forward<Body>(body));
    }

    // ---- Start-up, opening and shutdown ----
    void Form_Unload(bool& cancel);
    void ActivateSoon();
    void StartSession();
    QString CatalogPathFromCommandLine(const QString& commandLine) const;
    bool OpenCatalogOnce(const QString& path);
    void EnableCatalogCommands(bool enabled);
    void ShowRecentFiles(const QStringList& paths);
    CatalogDocument& Document();
    QString CurrentCatalogName() const;

    // ---- Menus ----
    void BuildMenus();
    void ConnectMenus();

    // ---- The tree ----
    void BuildParts();
    void LoadShows();
    // The same from the catalog's listings as the open found them (and their summaries when
    // the catalog was read ahead; may be null).
    void LoadShows(const QVector<pugi::xml_node>& items,
                   std::shared_ptr<const ListingSummaries> summaries);
    // Empties the tree, adds the listings and selects the first node.
    void ShowListings(const QVector<pugi::xml_node>& items,
                      std::shared_ptr<const ListingSummaries> summaries = nullptr);
    void UpdateListName();
    bool IsListingSelected() const;
    void UpdateCaption();
    // The filter box: its words narrow the tree as it stands (after each build too); empty,
    // the whole tree shows.
    void ApplyTreeFilter();
    void ClearFilterBox();
    bool FilterBoxKey(QObject* watched, const QKeyEvent& key);
    void UpdateSelectedImage(const QString& imageKey);
    void UpdateSelectedGroupTotals();
    void trv_MouseUp(Qt::MouseButton button, const QPoint& position);
    bool trv_ContextKey(const QKeyEvent& key);
    void ShowListingPopup(const QPoint& position);

    // ---- Formats ----
    void LoadFormats();
    void AddFormatToLists(int index, bool hasIcon);
    void AddPopupFormatEntry(const QString& caption);

    // ---- Recording types ----
    void LoadTypes();
    // The same from the catalog's `Type` elements, found by the walk at opening.
    void LoadTypes(const QVector<pugi::xml_node>& typeElements);
    // Appends an entry to Types to Show and returns its position.
    int AddTypeMenuItem(const QString& typeName);
    int AppendTypeEntry(const QString& typeName, bool shown);
    QAction* MakeTypeEntry(int position, QMenu* menu);
    void FillTypeSubmenu(int submenu);
    void NameLastTypeSubmenu();
    // The check mark of a type from the open catalog's section of the settings.
    bool ShownBySettings(const QString& typeName);
    void ReadTypeSettings();
    // The position of the first entry of that name; -1 for none.
    int FindTypeMenuItem(const QString& typeName) const;
    bool TypeShownAt(int position) const;
    bool IsTypeShown(const QString& typeName);
    // The captions of all the entries, those of submenus not shown yet too.
    QStringList TypeCaptions() const;

    // ---- Comparing ----
    int AddFromOtherCollection(const QVector<pugi::xml_node>& chosen);

    // ---- Listings ----
    void AddNewShowToList(pugi::xml_node item);
    void DeleteShow(const QString& key);
    // Shows a listing just added; `stepName` names its step in the history (none: the
    // history put it back).
    void ShowAddedListing(pugi::xml_node item, const QString& stepName);

    // ---- Keyboard ----
    void InstallKeyPreview();
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    TreeNode* PreviousNode(TreeNode* node) const;
    TreeNode* NextNode(TreeNode* node) const;
    TreeNode* NearestListingWithFormat(TreeNode* from, bool forward) const;

    // ---- View options ----
    // The "Filter" entry that is ticked.
    ViewFilter TickedFilter() const;

    // ---- Undo, redo and backups ----
    void BuildHistoryEntries();
    void ConnectHistory();
    // What an undo or redo changed, shown in the tree and the panel.
    void ShowChangedListing(const QString& id);
    void ShowAddedListingAgain(const QString& id);
    void ForgetListing(const QString& id);
    void RemoveListingNode(const QString& id);
    void ShowChangedLists(const QString& elementName);
    void ShowWholeCatalog();
    // The types menu and the tree built again from one walk of the catalog's children (each
    // on its own would walk all 100,000 of them).
    void ShowTypesAndListings();

    // ---- Other windows ----
    // Runs the list setup on one of the catalog's lists; true when the list changed.
    bool RunListSetup(int list, const QString& elementName, const QString& stepName);

    // ---- Web sources ----
    void LoadWebSources();
    void LoadWebSources(const QVector<pugi::xml_node>& sourceElements);

    // ---- Shows on disk ----
    ShowScanCommands& ScanCommands();

    // ---- Layout ----
    void BuildMainLayout();
    void LoadFormPosition();
    void SaveFormPosition();

    MainServices services_;
    std::unique_ptr<clsStack> ErrorStack_;
    std::unique_ptr<clsINI> SettingsFile_;
    std::unique_ptr<FormatRegistry> Formats_;
    std::unique_ptr<ImageList> iml_;
    std::unique_ptr<CatalogSession> session_;
    std::unique_ptr<TreeBuilder> builder_;
    std::unique_ptr<ShowScanCommands> scanCommands_;
    CatalogTree* trv = nullptr;
    QSplitter* splMain = nullptr;
    double treeShare_ = -1;  // the tree's share of the splitter; below 0 until first laid out
    QLineEdit* txtFilter = nullptr;
    QTimer* filterPause_ = nullptr;  // typing ahead of an update is taken in one update
    std::unique_ptr<TreeFilter> treeFilter_;
    ListingEditor* fra = nullptr;
    QString HelpFile;
    bool AskedForCatalog = false;
    bool unloaded_ = false;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileNewSource = nullptr;
    QAction* mnuFileNewCatalog = nullptr;
    QAction* mnuFileOpenCatalog = nullptr;
    QAction* mnuFileMakeCatalogShortcut = nullptr;
    QMenu* mnuFileExport = nullptr;
    QVector<QAction*> mnuFileExportType;
    QMenu* mnuFileImport = nullptr;
    QVector<QAction*> mnuFileImportType;
    QAction* mnuFileCompare = nullptr;
    QAction* mnuFileRestoreBackup = nullptr;
    QAction* mnuFileExportTradeList = nullptr;
    QAction* mnuFileAddShowsFromFolder = nullptr;
    QAction* mnuFileSave = nullptr;
    QVector<QAction*> mnuFileMRU;
    QAction* mnuFileDashMRU = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuEditRefresh = nullptr;
    QAction* mnuEditSearch = nullptr;
    QAction* mnuEditSelectAll = nullptr;
    QAction* mnuEditCopyListing = nullptr;
    QAction* mnuEditDeleteListing = nullptr;
    QAction* mnuEditVerifyChecksums = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuFilter = nullptr;
    QVector<QAction*> mnuViewFilter;
    QMenu* mnuEditGroups = nullptr;
    // The entries of Types to Show by position: the six built-in types, then the catalog's
    // own. Past the first ones these go into submenus, whose entries are made when the
    // submenu is shown (a catalog may define a million types): until then a position's
    // action is null, and typeNames_ and typeShown_ hold its name and check mark.
    NameList typeNames_;
    QVector<bool> typeShown_;
    QVector<QAction*> mnuEditGroupsItem;
    QVector<QMenu*> typeSubmenus_;
    // The "Show-" settings of the catalog section named, read once for all its types.
    std::optional<QString> typeSettingsSection_;
    QHash<QString, bool> typeSettings_;
    QAction* mnuOptionsSetupTypes = nullptr;
    QAction* mnuEditShowWrongDate = nullptr;
    QAction* mnuEditShowYearTotals = nullptr;
    QAction* mnuOptionsOpenMRUOnStartup = nullptr;
    QAction* mnuOptionsBackupsKept = nullptr;
    QMenu* mnuView = nullptr;
    QVector<QAction*> mnuListType;
    QAction* mnuViewAsWebPage = nullptr;
    QAction* mnuViewStatistics = nullptr;
    QAction* mnuViewVerifyAllChecksums = nullptr;
    QMenu* mnuWebSources = nullptr;
    QVector<QAction*> mnuWebSourcesOpen;
    QAction* mnuWebSourcesDash = nullptr;
    QAction* mnuWebSourcesSetup = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuPopup = nullptr;
    QVector<QAction*> mnuPopupFormat;
};
