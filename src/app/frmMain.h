#pragma once

#include <QGroupBox>  // the editor frame `fra`, used by several parts
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "app/MainServices.h"

class CatalogDocument;
class CatalogSession;
class clsINI;
class clsStack;
class FormatRegistry;
class ImageList;
struct ListingSummary;
enum class ViewFilter;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class CatalogTree;
class TreeNode;
class QToolButton;

// The main window is the program: the catalog tree on the left, the editor panel on the
// right, the menus above. Its parts live in their own files:
//   frmMain.cpp          start-up, opening catalogs, recent files, shutdown
//   frmMain_tree.cpp     the catalog tree
//   frmMain_formats.cpp  the format registry, the image list, the format boxes
//   frmMain_types.cpp    recording types and "Types to Show"
//   frmMain_panel.cpp    the editor panel
//   frmMain_items.cpp    new, copied and deleted listings
//   frmMain_view.cpp     view options and filters
//   frmMain_keys.cpp     keyboard, popup menu and edit commands
//   frmMain_web.cpp      web sources and help
//   frmMain_file.cpp     the file commands
//   frmMain_layout.cpp   window position, size limits and the layout of tree and panel
class frmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit frmMain(MainServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Start-up, opening and shutdown ----
    void Form_Load(const QString& commandLine);
    void Form_Activate();
    void Form_Unload(bool& cancel);
    void OpenCatalog(const QString& path);
    QString CatalogPathFromCommandLine(const QString& commandLine) const;
    void EnableCatalogCommands(bool enabled);
    // The catalog being worked on; exists from start-up until the window is unloaded.
    CatalogSession& session() { return *session_; }

    // ---- The catalog tree ----
    void LoadShows();
    void LoadShowList(const QVector<pugi::xml_node>& items);
    TreeNode* AddShowToTree(pugi::xml_node item);
    QString VerifyParentNode(pugi::xml_node item);
    TreeNode* AddNode(const QString& key, const QString& text, const QString& image,
                      TreeNode* parent);
    void AddYearCount(TreeNode* group);
    void UpdateListName();
    bool IsListingSelected() const;
    void UpdateCaption();
    TreeNode* FindNode(const QString& key) const;
    static QString NodeKey(const TreeNode* node);
    static QString NodeImage(const TreeNode* node);
    void SetNodeImage(TreeNode* node, const QString& imageKey);
    void SetNodeText(TreeNode* node, const QString& text);
    void RemoveNode(TreeNode* node);
    int ShownCount = 0;

  private:
    void BeginTreeBatch();
    void EndTreeBatch();
    TreeNode* AddSummaryToTree(const ListingSummary& listing);
    void ReselectAfterMove(TreeNode* node, bool wasCurrent);
    QString VerifyParentNode(const ListingSummary& listing, TreeNode** groupNode);
    // The key and text of each year's group, made once.
    QHash<qint64, std::pair<QString, QString>> yearGroups_;
    // The format names met by the build, one text each, shared by their listings.
    QVector<QString> formatTexts_;

  public:
    // ---- Formats ----
    void LoadFormats();
    void FillFormatBoxes();
    FormatRegistry& Formats() { return *Formats_; }
    // The pictures of the tree and the format boxes.
    ImageList& iml() { return *iml_; }
    // The "Filter" entry that is ticked.
    ViewFilter TickedFilter() const;

  private:
    // A format joined the registry: its image, format box item and popup entry.
    void AddFormatToLists(int index, bool hasIcon);
    void AddPopupFormatEntry(const QString& caption);
    std::shared_ptr<ImageList> iml_;  // shared: frmMain.cpp need not see the type

  public:
    // ---- Recording types ----
    void LoadTypes();
    // The same from the catalog's `Type` elements, found by the walk at opening.
    void LoadTypes(const QVector<pugi::xml_node>& typeElements);
    QAction* AddTypeMenuItem(const QString& typeName);
    QAction* FindTypeMenuItem(const QString& typeName) const;
    void mnuEditGroupsItem_Click(int index);

    // ---- The editor panel ----
    void ShowHideInfoFrame(bool show);
    void trv_NodeClick(TreeNode* node);
    void RefreshListingImage();
    void cmdClearDate_Click();
    void SetItemAttribute(const char* name, const QString& value);
    // The format choice, also reached from the tree's icon click and popup.
    void icbFormat_Click();
    void chkWrongDate_Click();
    void trv_Expand(TreeNode* node);
    void trv_Collapse(TreeNode* node);
    // True while a listing is shown and not being filled: a box's change is the user's.
    // (The fill runs with PanelFilling raised; the boxes report the user's changes through
    // their own signals, so no one-shot mark for the format box is needed.)
    bool PanelTakesEdits() const;
    // Every control of the panel, hidden while no listing is shown.
    QList<QWidget*> PanelControls() const;
    void FillPanel(const QString& id);
    pugi::xml_node CurrentItem;
    pugi::xml_node CurrentSetList;
    pugi::xml_node CurrentNotes;
    pugi::xml_node CurrentComment;
    bool PanelFilling = false;

    // ---- Item operations ----
    void mnuFileNewItem_Click();
    void mnuEditCopyListing_Click();
    void mnuEditDeleteListing_Click();
    void AddNewShowToList(pugi::xml_node item);
    void DeleteShow(const QString& key);
    // Selects and shows a listing that has just been added.
    void ShowAddedListing(pugi::xml_node item);

    // ---- View options ----
    bool PassesFilter(const QString& format, const QString& wrongDate);
    void mnuViewFilter_Click(int index);
    void mnuEditShowWrongDate_Click();
    void mnuEditShowYearTotals_Click();
    void mnuOptionsOpenMRUOnStartup_Click();
    int FilterIndex() const;

    // ---- Keyboard, popup and edit commands ----
    // Sees every key press of the window before the focused control does, and the tree's
    // mouse clicks; refuses in-place editing of node labels.
    void InstallKeyPreview();
    // True when the key was used (the control does not get it).
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    TreeNode* PreviousNode(TreeNode* node) const;
    TreeNode* NextNode(TreeNode* node) const;
    // The Ctrl+Shift walk: the nearest listing before or after `from` that shows a format.
    TreeNode* NearestListingWithFormat(TreeNode* from, bool forward) const;
    void trv_MouseUp(Qt::MouseButton button, const QPoint& position);
    // Where the selected listing's icon is drawn, in the tree's viewport; empty when no
    // listing is selected.
    QRect SelectedListingIconRect() const;
    void mnuPopupFormat_Click(int index);
    void mnuEditSelectAll_Click();

    // ---- Web sources and help ----
    void LoadWebSources();
    void LoadWebSources(const QVector<pugi::xml_node>& sourceElements);
    void mnuWebSourcesOpen_Click(int index);
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();

    // ---- File commands ----
    void mnuFileNewCatalog_Click();
    void mnuFileOpenCatalog_Click();
    void mnuFileMRU_Click(int index);
    bool mnuFileSave_Click();
    void mnuFileMakeCatalogShortcut_Click();
    void mnuFileExit_Click();
    void mnuEditRefresh_Click();

    // ---- Other windows ----
    void mnuEditSearch_Click();
    void mnuListType_Click(int index);
    void mnuOptionsSetupTypes_Click();
    void mnuWebSourcesSetup_Click();
    void mnuViewAsWebPage_Click();
    void mnuFileExportType_Click(int index);
    void mnuFileImportType_Click(int index);
    // The listings of the tree's listing nodes, in tree order.
    QVector<pugi::xml_node> ShownListings() const;

    // ---- Layout ----
    // Puts the tree and the editor frame on the client area, where Form_Resize places them.
    void BuildMainLayout();
    void Form_Resize();
    void LoadFormPosition();
    void SaveFormPosition();

    // ---- State shared by the parts ----
    MainServices& services() { return services_; }
    CatalogDocument& Document();
    clsINI& SettingsFile() { return *SettingsFile_; }
    QString HelpFile;
    bool AskedForCatalog = false;

    // ---- Menus ----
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
    QAction* mnuFileSave = nullptr;
    QVector<QAction*> mnuFileMRU;
    QAction* mnuFileDashMRU = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditRefresh = nullptr;
    QAction* mnuEditSearch = nullptr;
    QAction* mnuEditSelectAll = nullptr;
    QAction* mnuEditCopyListing = nullptr;
    QAction* mnuEditDeleteListing = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuFilter = nullptr;
    QVector<QAction*> mnuViewFilter;
    QMenu* mnuEditGroups = nullptr;
    QVector<QAction*> mnuEditGroupsItem;
    QAction* mnuOptionsSetupTypes = nullptr;
    QAction* mnuEditShowWrongDate = nullptr;
    QAction* mnuEditShowYearTotals = nullptr;
    QAction* mnuOptionsOpenMRUOnStartup = nullptr;
    QMenu* mnuView = nullptr;
    QVector<QAction*> mnuListType;
    QAction* mnuViewAsWebPage = nullptr;
    QMenu* mnuWebSources = nullptr;
    QVector<QAction*> mnuWebSourcesOpen;
    QAction* mnuWebSourcesDash = nullptr;
    QAction* mnuWebSourcesSetup = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuPopup = nullptr;
    QVector<QAction*> mnuPopupFormat;

    // ---- The tree and the editor panel ----
    CatalogTree* trv = nullptr;
    QGroupBox* fra = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cboType = nullptr;
    QLabel* lblYear = nullptr;
    QComboBox* cboYear = nullptr;
    QLabel* lblMonth = nullptr;
    QComboBox* cboMonth = nullptr;
    QLabel* lblDay = nullptr;
    QComboBox* cboDay = nullptr;
    QLabel* lblVenue = nullptr;
    QLineEdit* txtVenue = nullptr;
    QLabel* lblShow = nullptr;
    QLineEdit* txtShow = nullptr;
    QLabel* lblLength = nullptr;
    QLineEdit* txtLength = nullptr;
    QLabel* lblSource = nullptr;
    QLineEdit* txtSource = nullptr;
    QLabel* lblGrade = nullptr;
    QLineEdit* txtGrade = nullptr;
    QCheckBox* chkWrongDate = nullptr;
    QLabel* lblFormat = nullptr;
    QComboBox* icbFormat = nullptr;
    QLabel* lblSeeder = nullptr;
    QLineEdit* txtSeeder = nullptr;
    QLabel* lblStoredIn = nullptr;
    QLineEdit* txtStoredIn = nullptr;
    QLabel* lblDateLabel = nullptr;
    QLabel* lblDateAdded = nullptr;
    QToolButton* cmdClearDate = nullptr;
    QLabel* lblSetList = nullptr;
    QPlainTextEdit* txtSetList = nullptr;
    QLabel* lblSetNotes = nullptr;
    QPlainTextEdit* txtSetNotes = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* txtComment = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void ActivateSoon();
    void FillDateBoxes();
    void MakeGradeUpperCase();
    void ClearTree();
    void BuildTree();
    void BuildPanel();
    void ConnectPanel();
    void StartSession();
    void ShowRecentFiles(const QStringList& paths);
    void ForgetPanelElements();
    // The catalog's file name without folder and extension; empty before start-up.
    QString CurrentCatalogName() const;
    bool OpenCatalogOnce(const QString& path);

    MainServices services_;
    std::unique_ptr<clsStack> ErrorStack_;
    std::unique_ptr<CatalogSession> session_;
    std::unique_ptr<clsINI> SettingsFile_;
    std::unique_ptr<FormatRegistry> Formats_;
    bool openingFallback_ = false;
    bool unloaded_ = false;
};
