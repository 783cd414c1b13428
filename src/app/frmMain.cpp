/*
 * Starts the main window, opens catalogs into it and shuts it down again. The constructor builds
 * only the widgets; Form_Load then creates the error stack, the settings, the formats and the
 * session, in that order, and OpenCatalog may run only after it because it uses the session
 * unchecked. An open that fails in OpenCatalogOnce makes OpenCatalog read the earlier catalog
 * again. Show and activation events queue Form_Activate, which offers a choice of catalogs once
 * when none is open. Closing runs Form_Unload, which gives up the settings and the error stack and
 * sets unloaded_, so that later close and activation events do no more work.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "editor/ListingEditor.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "scan/ShowScanCommands.h"
#include "session/CatalogSession.h"
#include "support/BusyCursor.h"
#include "support/ProgramIcon.h"
#include "support/SizeLimits.h"
#include "support/clsINI.h"
#include "support/clsStack.h"
#include "support/modGlobal.h"
#include "tree/CatalogTree.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeFilter.h"

frmMain::frmMain(MainServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    // Every window of the program shows its icon, the one installed with its desktop entry.
    QApplication::setWindowIcon(ProgramIcon());
    BuildMenus();
    BuildParts();
    ConnectMenus();
    InstallKeyPreview();
    resize(800, 600);  // the design size: 12000 x 9000 twips
}

// The global error stack is a raw pointer to this window's object, so it is cleared before the
// member is destroyed. The comparison leaves a stack set by someone else in place. After
// Form_Unload there is nothing left to clear.
frmMain::~frmMain() {
    if (ErrorStack() == ErrorStack_.get())
        SetErrorStack(nullptr);
}

void frmMain::Form_Load(const QString& commandLine) {
    ErrorStack_ = std::make_unique<clsStack>();
    SetErrorStack(ErrorStack_.get());
    guarded("Form_Load", [&] {
        setWindowTitle(kProgramTitle);
        AddLimits(this);

        const QString helpPath = ProgramHelpFile(services_.programFolder, services_.exeName);
        if (QFileInfo(helpPath).isFile()) {
            HelpFile = helpPath;
        } else {
            services_.dialogs.message(QFileInfo(helpPath).fileName() +
                                          QStringLiteral(" was not found.  No help is available."),
                                      QStringLiteral("No help file"), MsgButtons::OK,
                                      MsgIcon::Information);
            mnuHelpContents->setEnabled(false);
        }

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

        // Qt shows the text after a tab in the menu's shortcut column; this alone binds no key.
        mnuHelpContents->setText(mnuHelpContents->text() + QStringLiteral("\tF1"));
        mnuEditCopyListing->setText(mnuEditCopyListing->text() +
                                    QStringLiteral("\tShift+Ctrl+Ins"));
        mnuEditDeleteListing->setText(mnuEditDeleteListing->text() +
                                      QStringLiteral("\tShift+Ctrl+Del"));

        // StartSession hands the settings file to the session, so the file must be loaded by now,
        // and the OpenCatalog calls below need the session. The commands start disabled and only a
        // successful open enables them.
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

        fra->showNothing();
        LoadFormPosition();
    });
}

// The command line is one path. Double quotes around it are removed; a name without a folder
// is looked up in the program's folder. A file name that itself holds double quotes (a
// desktop shortcut passes it intact) is taken as it is.
QString frmMain::CatalogPathFromCommandLine(const QString& commandLine) const {
    // Elsewhere than on Windows, Qt takes a path such as C:\Tapes\a.xml for a relative one; the
    // test for a colon keeps the program folder from being put in front of it.
    const auto resolve = [this](const QString& path) {
        if (QDir::isRelativePath(path) && !path.contains(QLatin1Char(':')))
            return InFolder(services_.programFolder, path);
        return path;
    };
    // The text is tried with its quotes first. For "Tapes.xml" in quotes no such file is normally
    // found, so the quotes go and the result is Tapes.xml in the program folder.
    if (commandLine.contains(QLatin1Char('"')) && QFileInfo(resolve(commandLine)).isFile())
        return resolve(commandLine);
    QString path = commandLine;
    path.remove(QLatin1Char('"'));
    return resolve(path);
}

void frmMain::Form_Activate() {
    // Without a session Form_Load did not get as far as StartSession, and the window could do
    // nothing useful.
    if (!session_) {
        close();
        return;
    }
    if (!session_->path().isEmpty() || AskedForCatalog)
        return;
    // Set before the picker opens: closing that dialog activates this window again, which queues
    // another call, and the user would be asked a second time.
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
    // Takes the focus away from a field of the panel before the session asks about unsaved
    // changes. A disabled tree cannot take the focus.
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
    // The session holds the plain pointer that StartSession gave it, so it must let go before the
    // settings file is destroyed. The position is saved earlier for the same reason: it needs the
    // file.
    if (session_)
        session_->setSettings(nullptr);
    SettingsFile_.reset();
    if (ErrorStack() == ErrorStack_.get())
        SetErrorStack(nullptr);
    ErrorStack_.reset();
    unloaded_ = true;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A second close after a completed unload is accepted at once, without asking about changes
    // again.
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
    // This event comes when the window loses activation as well; only gaining it counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActivateSoon();
}

// The window counts as activated when it is first shown too: without a window manager (or
// with one that does not hand it the focus) it may never become the active window.
void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show made by the program counts here.
    if (!event->spontaneous())
        ActivateSoon();
}

void frmMain::ActivateSoon() {
    if (unloaded_)
        return;
    // The zero timer runs Form_Activate from the event loop, after the current event is handled.
    // The window may be unloaded in between, hence the second test of unloaded_; if it is
    // destroyed, Qt drops the call. Showing and activating may queue two calls, which
    // AskedForCatalog makes harmless.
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
    connect(session_.get(), &CatalogSession::documentReplaced, fra, &ListingEditor::clearListing);
    // The cleaning may remove the panel's empty texts; the panel is filled again afterwards,
    // so that it has them back.
    connect(session_.get(), &CatalogSession::aboutToSave, fra, &ListingEditor::releaseTexts);
    connect(session_.get(), &CatalogSession::saveFinished, this,
            [this] { trv_NodeClick(trv->currentNode()); });
    // Comes after the connections, so that no signal raised while the settings are taken in is
    // missed.
    session_->setSettings(SettingsFile_.get());
    ConnectHistory();
}

int frmMain::shownCount() const {
    // An active filter has its own count; otherwise the builder's count holds, or 0 before there
    // is a builder.
    if (treeFilter_ && treeFilter_->active())
        return treeFilter_->shownCount();
    return builder_ ? builder_->shownCount() : 0;
}

CatalogDocument& frmMain::Document() {
    return session_->document();
}

QString frmMain::CurrentCatalogName() const {
    return session_ ? session_->catalogName() : QString();
}

// True means that no fallback is needed, not that a catalog is open: a declined conversion returns
// true too, with the commands left disabled.
bool frmMain::OpenCatalogOnce(const QString& path) {
    fra->showNothing();
    const CatalogSession::OpenResult result = session_->open(path);
    if (result != CatalogSession::OpenResult::Opened) {
        EnableCatalogCommands(false);
        // A declined conversion has told the user; there is nothing to fall back on.
        return result == CatalogSession::OpenResult::Declined;
    }
    EnableCatalogCommands(true);
    // The catalog's children as the open walked them once, for the types, the tree and the
    // web sources.
    CatalogSession::OpenedContents opened = session_->takeOpenedContents();
    // The nodes are pugixml handles into the session's document and own nothing, so they are used
    // at once. Without valid contents, the loaders find their elements themselves.
    if (opened.valid) {
        LoadTypes(opened.contents.types);
        LoadShows(opened.contents.listings, std::move(opened.summaries));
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
    // Copied first, because opening may change the session's path. With A.xml open and B.xml
    // unreadable, A.xml is read again; with nothing open before, a failure ends here.
    const QString previous = session_->path();
    if (OpenCatalogOnce(path) || previous.isEmpty())
        return;
    // Read the catalog that was open before again, once: when it fails too (or is the very
    // file that just failed), no catalog stays open.
    if (previous == path || !OpenCatalogOnce(previous)) {
        session_->close();
        builder_->clear();
        setWindowTitle(kProgramTitle);
    }
}

// New and Open are not switched here, so the user can still get a catalog when none is open. Save
// is absent as well: it follows the session's modifiedChanged signal.
void frmMain::EnableCatalogCommands(bool enabled) {
    trv->setEnabled(enabled);
    mnuFileNewSource->setEnabled(enabled);
    mnuFileMakeCatalogShortcut->setEnabled(enabled);
    mnuFileRestoreBackup->setEnabled(enabled);
    mnuFileExport->menuAction()->setEnabled(enabled);
    mnuFileImport->menuAction()->setEnabled(enabled);
    mnuFileCompare->setEnabled(enabled);
    mnuFileAddShowsFromFolder->setEnabled(enabled);
    for (QMenu* menu : {mnuEdit, mnuOptions, mnuView, mnuWebSources})
        menu->menuAction()->setEnabled(enabled);
}

// One entry per recent file, in the order of the list; entries left over go.
void frmMain::ShowRecentFiles(const QStringList& paths) {
    // An empty list still keeps one existing entry, which the loop below blanks and hides. Entries
    // go from the end only, so the index each remaining one captured when it was connected stays
    // its position.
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
        // Past the end of the list, value() gives an empty string, which hides the entry. The
        // first path gets "&1 " and its title, so the digit is its access key.
        const QString path = paths.value(i);
        mnuFileMRU[i]->setText(path.isEmpty()
                                   ? QString()
                                   : QStringLiteral("&%1 ").arg(i + 1) + FileTitle(path, false));
        mnuFileMRU[i]->setData(path);
        mnuFileMRU[i]->setVisible(!path.isEmpty());
    }
    mnuFileDashMRU->setVisible(!paths.isEmpty());
}
