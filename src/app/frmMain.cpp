#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include "app/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "support/ErrorReport.h"
#include "support/SizeLimits.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"
#include "support/clsStack.h"
#include "support/modGlobal.h"

namespace {
const char* const kModule = "frm";
constexpr int kMaxRecentFiles = 4;

// The whole list goes to the file in one write: a settings file that cannot be written is
// reported once, and the file never holds half a list.
void WriteRecentFiles(clsINI& settings, const QStringList& paths) {
    const QString section = QStringLiteral("MRU");
    const bool allowed = settings.AllowSaveFile();
    settings.setAllowSaveFile(false);
    settings.DeleteSection(section);
    for (int i = 0; i < paths.size(); ++i)
        settings.WriteValue(section, QString::number(i), paths[i]);
    settings.setAllowSaveFile(allowed);
    settings.SaveFile();
}
}  // namespace

frmMain::frmMain(MainServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    BuildMenus();
    BuildTree();
    BuildPanel();
    ConnectPanel();
    InstallKeyPreview();
    resize(800, 600);  // the design size: 12000 x 9000 twips
}

frmMain::~frmMain() {
    if (ErrorStack() == ErrorStack_.get())
        SetErrorStack(nullptr);
}

QAction* AddEntry(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* AddSeparator(QMenu* menu, const QString& name = {}) {
    QAction* separator = menu->addSeparator();
    if (!name.isEmpty())
        separator->setObjectName(name);
    return separator;
}

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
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
    mnuFileExportType << AddEntry(mnuFileExport, QStringLiteral("mnuFileExportType0"),
                                  QStringLiteral("CSV"));
    mnuFileCompare =
        AddEntry(mnuFile, QStringLiteral("mnuFileCompare"), QStringLiteral("&Compare"));
    AddSeparator(mnuFile, QStringLiteral("mnuFileDash2"));
    mnuFileSave = AddEntry(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"),
                           QKeySequence(Qt::CTRL | Qt::Key_S));
    AddSeparator(mnuFile, QStringLiteral("mnuFileDash3"));
    mnuFileMRU << AddEntry(mnuFile, QStringLiteral("mnuFileMRU0"), QString());
    mnuFileDashMRU = AddSeparator(mnuFile, QStringLiteral("mnuFileDashMRU"));
    mnuFileExit = AddEntry(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));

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
    mnuEditCopyListing = AddEntry(mnuEdit, QStringLiteral("mnuEditCopyListing"),
                                  QStringLiteral("&Copy Current Listing to New"));
    mnuEditDeleteListing = AddEntry(mnuEdit, QStringLiteral("mnuEditDeleteListing"),
                                    QStringLiteral("&Delete Current Listing"));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuFilter = mnuOptions->addMenu(QStringLiteral("&Filter"));
    mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
    const QStringList filters{QStringLiteral("&All"), QStringLiteral("&Lossless Only"),
                              QStringLiteral("L&ossy Only"), QStringLiteral("&Need Lossless"),
                              QStringLiteral("&Do Not Have")};
    for (int i = 0; i < filters.size(); ++i) {
        QAction* entry = AddEntry(mnuFilter, QStringLiteral("mnuViewFilter%1").arg(i), filters[i]);
        entry->setCheckable(true);
        entry->setChecked(i == 0);
        mnuViewFilter << entry;
    }
    mnuEditGroups = mnuOptions->addMenu(QStringLiteral("&Types to Show"));
    mnuEditGroups->setObjectName(QStringLiteral("mnuEditGroups"));
    for (const char* type : {"Album", "Concert", "Bootleg", "Interview", "Outtakes", "Video"})
        AddTypeMenuItem(QString::fromLatin1(type));
    AddSeparator(mnuOptions);
    mnuOptionsSetupTypes = AddEntry(mnuOptions, QStringLiteral("mnuOptionsSetupTypes"),
                                    QStringLiteral("&Setup Types"));
    AddSeparator(mnuOptions);
    mnuEditShowWrongDate = AddEntry(mnuOptions, QStringLiteral("mnuEditShowWrongDate"),
                                    QStringLiteral("Show \"&Wrong Date\" Items"));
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
    const QStringList lists{QStringLiteral("&Lossless"), QStringLiteral("L&ossy"),
                            QStringLiteral("&Need Lossless"), QStringLiteral("&Do Not Have")};
    for (int i = 0; i < lists.size(); ++i)
        mnuListType << AddEntry(mnuView, QStringLiteral("mnuListType%1").arg(i), lists[i]);
    AddSeparator(mnuView, QStringLiteral("mnuViewDash1"));
    mnuViewAsWebPage =
        AddEntry(mnuView, QStringLiteral("mnuViewAsWebPage"), QStringLiteral("As &Webpage"));

    mnuWebSources = bar->addMenu(QStringLiteral("&Web sources"));
    mnuWebSources->setObjectName(QStringLiteral("mnuWebSources"));
    mnuWebSourcesOpen << AddEntry(mnuWebSources, QStringLiteral("mnuWebSourcesOpen0"), QString());
    mnuWebSourcesDash = AddSeparator(mnuWebSources, QStringLiteral("mnuWebSourcesDash"));
    mnuWebSourcesSetup =
        AddEntry(mnuWebSources, QStringLiteral("mnuWebSourcesSetup"), QStringLiteral("&Setup"));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = AddEntry(mnuHelp, QStringLiteral("mnuHelpContents"),
                               QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    mnuHelpAbout = AddEntry(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About"));

    // The popup menu is never shown in the bar.
    mnuPopup = new QMenu(QStringLiteral("Popup"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));

    // Design states.
    for (QAction* entry : {mnuFileNewSource, mnuFileMakeCatalogShortcut, mnuFileSave,
                           mnuEditCopyListing, mnuEditDeleteListing})
        entry->setEnabled(false);
    mnuFileExport->menuAction()->setEnabled(false);
    mnuFileCompare->setVisible(false);
    mnuFileMRU[0]->setVisible(false);
    mnuFileDashMRU->setVisible(false);
    mnuWebSourcesOpen[0]->setVisible(false);
    mnuWebSourcesDash->setVisible(false);

    connect(mnuFileNewSource, &QAction::triggered, this, [this] { mnuFileNewItem_Click(); });
    connect(mnuFileNewCatalog, &QAction::triggered, this, [this] { mnuFileNewCatalog_Click(); });
    connect(mnuFileOpenCatalog, &QAction::triggered, this, [this] { mnuFileOpenCatalog_Click(); });
    connect(mnuFileMakeCatalogShortcut, &QAction::triggered, this,
            [this] { mnuFileMakeCatalogShortcut_Click(); });
    connect(mnuFileSave, &QAction::triggered, this, [this] { mnuFileSave_Click(); });
    connect(mnuFileMRU[0], &QAction::triggered, this, [this] { mnuFileMRU_Click(0); });
    connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    connect(mnuEditRefresh, &QAction::triggered, this, [this] { mnuEditRefresh_Click(); });
    connect(mnuEditSearch, &QAction::triggered, this, [this] { mnuEditSearch_Click(); });
    connect(mnuEditSelectAll, &QAction::triggered, this, [this] { mnuEditSelectAll_Click(); });
    connect(mnuEditCopyListing, &QAction::triggered, this, [this] { mnuEditCopyListing_Click(); });
    connect(mnuEditDeleteListing, &QAction::triggered, this,
            [this] { mnuEditDeleteListing_Click(); });
    for (int i = 0; i < mnuViewFilter.size(); ++i)
        connect(mnuViewFilter[i], &QAction::triggered, this, [this, i] { mnuViewFilter_Click(i); });
    connect(mnuOptionsSetupTypes, &QAction::triggered, this,
            [this] { mnuOptionsSetupTypes_Click(); });
    connect(mnuEditShowWrongDate, &QAction::triggered, this,
            [this] { mnuEditShowWrongDate_Click(); });
    connect(mnuEditShowYearTotals, &QAction::triggered, this,
            [this] { mnuEditShowYearTotals_Click(); });
    connect(mnuOptionsOpenMRUOnStartup, &QAction::triggered, this,
            [this] { mnuOptionsOpenMRUOnStartup_Click(); });
    for (int i = 0; i < mnuListType.size(); ++i)
        connect(mnuListType[i], &QAction::triggered, this, [this, i] { mnuListType_Click(i); });
    connect(mnuViewAsWebPage, &QAction::triggered, this, [this] { mnuViewAsWebPage_Click(); });
    connect(mnuWebSourcesOpen[0], &QAction::triggered, this,
            [this] { mnuWebSourcesOpen_Click(0); });
    connect(mnuWebSourcesSetup, &QAction::triggered, this, [this] { mnuWebSourcesSetup_Click(); });
    connect(mnuHelpContents, &QAction::triggered, this, [this] { mnuHelpContents_Click(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAbout_Click(); });
}

void frmMain::Form_Load(const QString& commandLine) {
    ErrorStack_ = std::make_unique<clsStack>();
    SetErrorStack(ErrorStack_.get());
    Guarded(services_.dialogs, kModule, "Form_Load", [&] {
        setWindowTitle(kProgramTitle);
        AddLimits(this);

        const QString helpName = services_.exeName + QStringLiteral(".html");
        const QString helpPath = InFolder(services_.programFolder, helpName);
        if (QFileInfo(helpPath).isFile()) {
            HelpFile = helpPath;
        } else {
            services_.dialogs.message(
                helpName + QStringLiteral(" was not found.  No help is available."),
                QStringLiteral("No help file"), MsgButtons::OK, MsgIcon::Information);
            mnuHelpContents->setEnabled(false);
        }

        FillDateBoxes();

        SettingsFile_ = std::make_unique<clsINI>(services_.dialogs);
        SettingsFile_->LoadINI(
            InFolder(services_.programFolder, services_.exeName + QStringLiteral(".ini")));
        const QString settings = QStringLiteral("Settings");
        mnuEditShowWrongDate->setChecked(
            SettingsFile_->ReadBool(settings, QStringLiteral("WrongDate"), true));
        mnuEditShowYearTotals->setChecked(
            SettingsFile_->ReadBool(settings, QStringLiteral("YearTotals"), true));
        mnuOptionsOpenMRUOnStartup->setChecked(
            SettingsFile_->ReadBool(settings, QStringLiteral("OpenMRUOnStartup"), false));

        mnuHelpContents->setText(mnuHelpContents->text() + QStringLiteral("\tF1"));
        mnuEditCopyListing->setText(mnuEditCopyListing->text() +
                                    QStringLiteral("\tShift+Ctrl+Ins"));
        mnuEditDeleteListing->setText(mnuEditDeleteListing->text() +
                                      QStringLiteral("\tShift+Ctrl+Del"));

        MakeGradeUpperCase();
        LoadFormats();

        CatalogDocument_ = std::make_unique<CatalogDocument>();
        EnableCatalogCommands(false);
        LoadMRU();

        if (commandLine.isEmpty()) {
            if (mnuOptionsOpenMRUOnStartup->isChecked()) {
                const QString recent =
                    SettingsFile_->ReadString(QStringLiteral("MRU"), QStringLiteral("0"));
                if (!recent.isEmpty())
                    OpenCatalog(recent);
            }
        } else {
            OpenCatalog(CatalogPathFromCommandLine(commandLine));
        }

        ShowHideInfoFrame(false);
        LoadFormPosition();
    });
}

// The command line is one path. Double quotes around it are removed; a name without a folder
// is looked up in the program's folder. A file name that itself holds double quotes (a
// desktop shortcut passes it intact) is taken as it is.
QString frmMain::CatalogPathFromCommandLine(const QString& commandLine) const {
    const auto resolve = [this](const QString& path) {
        if (QDir::isRelativePath(path) && !path.contains(QLatin1Char(':')))
            return InFolder(services_.programFolder, path);
        return path;
    };
    if (commandLine.contains(QLatin1Char('"')) && QFileInfo(resolve(commandLine)).isFile())
        return resolve(commandLine);
    QString path = commandLine;
    path.remove(QLatin1Char('"'));
    return resolve(path);
}

void frmMain::Form_Activate() {
    if (!CatalogDocument_) {
        close();
        return;
    }
    if (!CurrentCatalogPath.isEmpty() || AskedForCatalog)
        return;
    AskedForCatalog = true;
    if (QDir(services_.programFolder).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty())
        return;
    const QString picked = services_.dialogs.pickCatalog(services_.programFolder);
    if (picked.isEmpty())
        return;
    QApplication::processEvents();
    OpenCatalog(picked);
}

void frmMain::Form_Unload(bool& cancel) {
    if (trv->isEnabled())
        trv->setFocus();
    if (HasUnsavedChanges()) {
        const SaveAnswer answer = AskToSave();
        if (answer == SaveAnswer::Cancel) {
            cancel = true;
            return;
        }
    }
    if (SettingsFile_)
        SaveFormPosition();
    if (Formats_)
        Formats_->ReleaseFormatsFile();
    SettingsFile_.reset();
    CatalogDocument_.reset();
    if (ErrorStack() == ErrorStack_.get())
        SetErrorStack(nullptr);
    ErrorStack_.reset();
    unloaded_ = true;
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActivateSoon();
}

// The window counts as activated when it is first shown too: without a window manager (or
// with one that does not hand it the focus) it may never become the active window.
void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        ActivateSoon();
}

void frmMain::ActivateSoon() {
    if (unloaded_)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!unloaded_)
            Form_Activate();
    });
}

void frmMain::ReplaceDocument() {
    CurrentItem = {};
    CurrentSetList = {};
    CurrentNotes = {};
    CurrentComment = {};
    CatalogDocument_ = std::make_unique<CatalogDocument>();
}

bool frmMain::OpenCatalogOnce(const QString& path) {
    ShowHideInfoFrame(false);
    const QString companion = path.left(path.size() - 4) + QStringLiteral(" User.xml");
    if (QFileInfo::exists(companion) && !ConvertFileTo12(path, companion)) {
        ReplaceDocument();
        EnableCatalogCommands(false);
        return true;  // the conversion has told the user; nothing to fall back on
    }
    const bool loaded = CatalogDocument_->load(path);
    if (loaded && CatalogDocument_->catalog()) {
        CurrentCatalogPath = path;
        EnableCatalogCommands(true);
        LoadTypes();
        LoadShows();
        LoadWebSources();
        AddToMRU(path);
        if (trv->isVisible() && trv->isEnabled())
            trv->setFocus();
        return true;
    }
    if (!loaded)
        services_.dialogs.message(QStringLiteral("Error loading concert data!"), kProgramTitle,
                                  MsgButtons::OK, MsgIcon::None);
    else
        services_.dialogs.message(
            QStringLiteral(
                "This file does not appear to be a valid catalog file.  Please try another file."),
            QStringLiteral("Invalid file"), MsgButtons::OK, MsgIcon::Information);
    ReplaceDocument();
    RemoveFromMRU(path);
    EnableCatalogCommands(false);
    return false;
}

void frmMain::OpenCatalog(const QString& path) {
    if (OpenCatalogOnce(path) || CurrentCatalogPath.isEmpty())
        return;
    // Read the catalog that was open before again, once: when it fails too (or is the very
    // file that just failed), no catalog stays open.
    const QString previous = CurrentCatalogPath;
    if (previous == path || !OpenCatalogOnce(previous)) {
        CurrentCatalogPath.clear();
        ClearTree();
        ShownCount = 0;
        setWindowTitle(kProgramTitle);
    }
}

void frmMain::EnableCatalogCommands(bool enabled) {
    trv->setEnabled(enabled);
    mnuFileNewSource->setEnabled(enabled);
    mnuFileMakeCatalogShortcut->setEnabled(enabled);
    for (QMenu* menu : {mnuEdit, mnuOptions, mnuView, mnuWebSources})
        menu->menuAction()->setEnabled(enabled);
}

QStringList frmMain::RecentFiles() const {
    QStringList paths;
    for (QAction* entry : mnuFileMRU)
        if (!entry->data().toString().isEmpty())
            paths << entry->data().toString();
    return paths;
}

void frmMain::SetMRUEntry(int index, const QString& path) {
    while (mnuFileMRU.size() <= index) {
        const int i = mnuFileMRU.size();
        QAction* entry = new QAction(this);
        entry->setObjectName(QStringLiteral("mnuFileMRU%1").arg(i));
        mnuFile->insertAction(mnuFileDashMRU, entry);
        connect(entry, &QAction::triggered, this, [this, i] { mnuFileMRU_Click(i); });
        mnuFileMRU << entry;
    }
    mnuFileMRU[index]->setText(QStringLiteral("&%1 ").arg(index + 1) + FileTitle(path, false));
    mnuFileMRU[index]->setData(path);
    mnuFileMRU[index]->setVisible(true);
}

void frmMain::AddToMRU(const QString& path) {
    QStringList paths = RecentFiles();
    // The list grows up to four; a longer one from the settings keeps its length, so that
    // every menu entry gets a new path.
    const int longest = std::max(kMaxRecentFiles, int(paths.size()));
    const int existing = paths.indexOf(path);
    if (existing >= 0)
        paths.removeAt(existing);
    paths.prepend(path);
    while (paths.size() > longest)
        paths.removeLast();
    for (int i = 0; i < paths.size(); ++i)
        SetMRUEntry(i, paths[i]);
    mnuFileDashMRU->setVisible(true);
    SaveMRU();
}

void frmMain::SaveMRU() {
    WriteRecentFiles(*SettingsFile_, RecentFiles());
}

void frmMain::LoadMRU() {
    while (mnuFileMRU.size() > 1)
        delete mnuFileMRU.takeLast();
    mnuFileMRU[0]->setVisible(false);
    mnuFileMRU[0]->setData(QString());
    mnuFileMRU[0]->setText(QString());
    mnuFileDashMRU->setVisible(false);
    const QString section = QStringLiteral("MRU");
    const int count = SettingsFile_->NumberOfKeys(section);
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = SettingsFile_->ReadString(section, SettingsFile_->KeyName(section, i));
        if (path.isEmpty())
            continue;
        SetMRUEntry(shown++, path);
    }
    mnuFileDashMRU->setVisible(shown > 0);
}

void frmMain::RemoveFromMRU(const QString& path) {
    QStringList paths = RecentFiles();
    if (!paths.removeOne(path))
        return;
    WriteRecentFiles(*SettingsFile_, paths);
    LoadMRU();
}

frmMain::SaveAnswer frmMain::AskToSave() {
    const MsgAnswer answer = services_.dialogs.message(QStringLiteral("Save your changes?"),
                                                       QStringLiteral("Save Confirmation"),
                                                       MsgButtons::YesNoCancel, MsgIcon::None);
    if (answer == MsgAnswer::Yes) {
        // A save that failed has said so; going on would drop the changes.
        return mnuFileSave_Click() ? SaveAnswer::Yes : SaveAnswer::Cancel;
    }
    return answer == MsgAnswer::No ? SaveAnswer::No : SaveAnswer::Cancel;
}

QString frmMain::CurrentCatalogName() const {
    return FileTitle(CurrentCatalogPath, false);
}

void frmMain::MarkChanged() {
    mnuFileSave->setEnabled(true);
}

bool frmMain::HasUnsavedChanges() const {
    return mnuFileSave->isEnabled();
}
