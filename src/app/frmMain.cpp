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
#include "tree/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "support/BusyCursor.h"
#include "support/ErrorReport.h"
#include "support/SizeLimits.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"
#include "support/clsStack.h"
#include "support/modGlobal.h"

namespace {
const char* const kModule = "frm";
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
    mnuFileExportType << AddEntry(mnuFileExport, QStringLiteral("mnuFileExportType1"),
                                  QStringLiteral("CSV (Shown Listings)..."));
    mnuFileImport = mnuFile->addMenu(QStringLiteral("&Import"));
    mnuFileImport->setObjectName(QStringLiteral("mnuFileImport"));
    mnuFileImportType << AddEntry(mnuFileImport, QStringLiteral("mnuFileImportType0"),
                                  QStringLiteral("CSV..."));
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
    mnuFileImport->menuAction()->setEnabled(false);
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
    for (int i = 0; i < mnuFileExportType.size(); ++i)
        connect(mnuFileExportType[i], &QAction::triggered, this,
                [this, i] { mnuFileExportType_Click(i); });
    for (int i = 0; i < mnuFileImportType.size(); ++i)
        connect(mnuFileImportType[i], &QAction::triggered, this,
                [this, i] { mnuFileImportType_Click(i); });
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

        StartSession();
        EnableCatalogCommands(false);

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
    if (!session_) {
        close();
        return;
    }
    if (!session_->path().isEmpty() || AskedForCatalog)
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
    if (session_ && !session_->mayLeaveCatalog()) {
        cancel = true;
        return;
    }
    if (SettingsFile_)
        SaveFormPosition();
    if (Formats_)
        Formats_->ReleaseFormatsFile();
    if (session_)
        session_->setSettings(nullptr);
    SettingsFile_.reset();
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

void frmMain::StartSession() {
    session_ = std::make_unique<CatalogSession>(services_.dialogs, services_.programFolder);
    session_->setBusyPointer(SetBusyCursor);
    session_->setPreload(services_.preload);
    connect(session_.get(), &CatalogSession::modifiedChanged, mnuFileSave, &QAction::setEnabled);
    connect(session_.get(), &CatalogSession::recentFilesChanged, this,
            [this](const QStringList& paths) { ShowRecentFiles(paths); });
    connect(session_.get(), &CatalogSession::documentReplaced, this,
            [this] { ForgetPanelElements(); });
    // The cleaning may remove the panel's empty texts; the panel is filled again afterwards,
    // so that it has them back.
    connect(session_.get(), &CatalogSession::aboutToSave, this,
            [this] { CurrentSetList = CurrentNotes = CurrentComment = {}; });
    connect(session_.get(), &CatalogSession::saveFinished, this,
            [this] { trv_NodeClick(trv->currentNode()); });
    session_->setSettings(SettingsFile_.get());
}

void frmMain::ForgetPanelElements() {
    CurrentItem = {};
    CurrentSetList = {};
    CurrentNotes = {};
    CurrentComment = {};
}

CatalogDocument& frmMain::Document() {
    return session_->document();
}

QString frmMain::CurrentCatalogName() const {
    return session_ ? session_->catalogName() : QString();
}

bool frmMain::OpenCatalogOnce(const QString& path) {
    ShowHideInfoFrame(false);
    const CatalogSession::OpenResult result = session_->open(path);
    if (result != CatalogSession::OpenResult::Opened) {
        EnableCatalogCommands(false);
        // A declined conversion has told the user; there is nothing to fall back on.
        return result == CatalogSession::OpenResult::Declined;
    }
    EnableCatalogCommands(true);
    // The catalog's children as the open walked them once, for the types, the tree and the
    // web sources.
    const CatalogSession::OpenedContents opened = session_->takeOpenedContents();
    if (opened.valid) {
        LoadTypes(opened.contents.types);
        LoadShows();
        LoadWebSources(opened.contents.webSources);
    } else {
        LoadTypes();
        LoadShows();
        LoadWebSources();
    }
    if (trv->isVisible() && trv->isEnabled())
        trv->setFocus();
    return true;
}

void frmMain::OpenCatalog(const QString& path) {
    const QString previous = session_->path();
    if (OpenCatalogOnce(path) || previous.isEmpty())
        return;
    // Read the catalog that was open before again, once: when it fails too (or is the very
    // file that just failed), no catalog stays open.
    if (previous == path || !OpenCatalogOnce(previous)) {
        session_->close();
        ClearTree();
        ShownCount = 0;
        setWindowTitle(kProgramTitle);
    }
}

void frmMain::EnableCatalogCommands(bool enabled) {
    trv->setEnabled(enabled);
    mnuFileNewSource->setEnabled(enabled);
    mnuFileMakeCatalogShortcut->setEnabled(enabled);
    for (QMenu* menu : {mnuFileExport, mnuFileImport, mnuEdit, mnuOptions, mnuView, mnuWebSources})
        menu->menuAction()->setEnabled(enabled);
}

// One entry per recent file, in the order of the list; entries left over go.
void frmMain::ShowRecentFiles(const QStringList& paths) {
    while (mnuFileMRU.size() > std::max(1, int(paths.size())))
        delete mnuFileMRU.takeLast();
    while (mnuFileMRU.size() < paths.size()) {
        const int i = mnuFileMRU.size();
        QAction* entry = new QAction(this);
        entry->setObjectName(QStringLiteral("mnuFileMRU%1").arg(i));
        mnuFile->insertAction(mnuFileDashMRU, entry);
        connect(entry, &QAction::triggered, this, [this, i] { mnuFileMRU_Click(i); });
        mnuFileMRU << entry;
    }
    for (int i = 0; i < mnuFileMRU.size(); ++i) {
        const QString path = paths.value(i);
        mnuFileMRU[i]->setText(path.isEmpty()
                                   ? QString()
                                   : QStringLiteral("&%1 ").arg(i + 1) + FileTitle(path, false));
        mnuFileMRU[i]->setData(path);
        mnuFileMRU[i]->setVisible(!path.isEmpty());
    }
    mnuFileDashMRU->setVisible(!paths.isEmpty());
}
