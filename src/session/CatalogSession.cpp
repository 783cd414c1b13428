#include "session/CatalogSession.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "catalog/CatalogDocument.h"
#include "catalog/CatalogPreload.h"
#include "catalog/ItemOperations.h"
#include "catalog/ListingSummary.h"
#include "catalog/SummarizedContents.h"
#include "export/modConvertTo12.h"
#include "session/BackupSettings.h"
#include "session/CatalogSteps.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/clsINI.h"
#include "support/modGlobal.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kRecentSection = QStringLiteral("MRU");
constexpr int kMaxRecentFiles = 4;

}  // namespace

CatalogSession::CatalogSession(Dialogs& dialogs, QString programFolder, QObject* parent)
    : QObject(parent),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      document_(std::make_unique<CatalogDocument>()),
      backups_(programFolder_),
      history_([this]() -> CatalogDocument& { return *document_; }),
      recovery_(dialogs) {
    QUndoStack& stack = history_.stack();
    connect(&stack, &QUndoStack::cleanChanged, this, [this] { updateModified(); });
    // Every step done, undone, redone or merged (typing) is a change for the recovery file.
    // While one runs, the writer takes no snapshot: the step may free elements that a
    // snapshot being taken holds, and a question the step's signals set off (the tree built
    // again) runs the event loop before the writer is told.
    connect(&history_, &CatalogHistory::stepStarting, this, [this] { recovery_.hold(); });
    connect(&stack, &QUndoStack::indexChanged, this, [this](int index) {
        updateModified();  // the stack tells the index before the clean state
        if (modified_)
            tellRecovery(index);
        historyIndex_ = index;
        recovery_.release();
    });
}

void CatalogSession::tellRecovery(int index) {
    // The step done (pushed, merged or redone) ends before the index; the one undone starts
    // at it. A jump of several steps, a step that took itself back, and any kind of step
    // but these two may have changed anything.
    const QUndoStack& stack = history_.stack();
    const QUndoCommand* step = nullptr;
    if (index == historyIndex_ || index == historyIndex_ + 1)
        step = stack.command(index - 1);
    else if (index == historyIndex_ - 1)
        step = stack.command(index);
    const auto* catalogStep = dynamic_cast<const CatalogStep*>(step);
    if (const auto* fields = dynamic_cast<const ListingFieldsStep*>(step))
        recovery_.listingChanged(fields->changedListing());
    else if (catalogStep && catalogStep->lastRunAppended() > 0)
        recovery_.listingsAppended(catalogStep->lastRunAppended());
    else
        recovery_.changed();
}

CatalogSession::~CatalogSession() {
    // The history goes after the recovery writer, and the stack tells of its clearing while
    // it goes: the session no longer listens by then.
    history_.stack().disconnect(this);
}

void CatalogSession::setSettings(clsINI* settings) {
    settings_ = settings;
    if (!settings_)
        return;
    recent_.clear();
    const int count = settings_->NumberOfKeys(kRecentSection);
    for (int i = 0; i < count; ++i) {
        const QString path =
            settings_->ReadString(kRecentSection, settings_->KeyName(kRecentSection, i));
        if (!path.isEmpty())
            recent_ << path;
    }
    emit recentFilesChanged(recent_);
}

QString CatalogSession::catalogName() const {
    return FileTitle(path_, false);
}

bool CatalogSession::isOpen() const {
    return !path_.isEmpty() && document_->catalog();
}

void CatalogSession::replaceDocument() {
    recovery_.watch({}, nullptr);
    opened_ = {};
    document_ = std::make_unique<CatalogDocument>();
    history_.clear();
    emit documentReplaced();
    setModified(false);
}

void CatalogSession::watchForRecovery() {
    if (isOpen())
        recovery_.watch(RecoveryPath(backups_, path_), &document_->document());
    else
        recovery_.watch({}, nullptr);
}

CatalogSession::OpenResult CatalogSession::open(const QString& path) {
    RemoveConversionLeftovers(path);
    const QString companion = path.left(path.size() - 4) + QStringLiteral(" User.xml");
    if (QFileInfo::exists(companion) &&
        !ConvertFileTo12(path, companion, dialogs_, programFolder_, busy_)) {
        if (CatalogPreload* preload = std::exchange(preload_, nullptr))
            preload->take(QString());  // what was read ahead is of no use now
        replaceDocument();
        return OpenResult::Declined;
    }
    // The catalog that was open is left (its recovery file stays as the save question left
    // it); the history starts anew with the file.
    recovery_.watch({}, nullptr);
    history_.clear();
    const bool loaded = load(path);
    emit documentReplaced();
    if (loaded && document_->catalog()) {
        path_ = path;
        setModified(false);
        addRecentFile(path);
        // Content that reading changed (bytes that were no text in the file's encoding) is
        // not what the file holds: the user is told, and the catalog has unsaved changes.
        const QString changed = document_->loadReport().changeNotice;
        if (!changed.isEmpty())
            dialogs_.message(changed + kCrLf + kCrLf + QDir::toNativeSeparators(path),
                             kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation);
        const bool recovered = recoveryOffered_ && offerRecovery();
        if (recoveryOffered_)
            watchForRecovery();
        if (recovered)
            recovery_.changed();
        if (!changed.isEmpty())
            setModified(true);
        return OpenResult::Opened;
    }
    // Which file, and what was wrong with it.
    const QString file = QDir::toNativeSeparators(path);
    if (!loaded)
        dialogs_.message(QStringLiteral("Error loading concert data!") + kCrLf + kCrLf + file +
                             kCrLf + kCrLf + document_->loadReport().reason,
                         kProgramTitle, MsgButtons::OK, MsgIcon::None);
    else
        dialogs_.message(
            QStringLiteral(
                "This file does not appear to be a valid catalog file.  Please try another file.") +
                kCrLf + kCrLf + file + kCrLf + kCrLf +
                QStringLiteral("Its root element is <%1>; a catalog's is <Catalog>.")
                    .arg(document_->rootElementName()),
            QStringLiteral("Invalid file"), MsgButtons::OK, MsgIcon::Information);
    replaceDocument();
    removeRecentFile(path);
    return OpenResult::Failed;
}

bool CatalogSession::load(const QString& path) {
    opened_ = {};
    std::optional<CatalogPreload::Result> read;
    if (CatalogPreload* preload = std::exchange(preload_, nullptr))
        read = preload->take(path);
    bool loaded;
    if (read) {
        document_ = std::move(read->document);
        opened_ = {std::move(read->contents), std::move(read->summaries), read->loaded};
        loaded = read->loaded;
    } else {
        loaded = document_->load(path);
        if (loaded && document_->catalog() && contentsWanted_) {
            SummarizedContents summarized = ReadSummarizedContents(document_->catalog());
            opened_ = {std::move(summarized.contents), std::move(summarized.summaries), true};
        }
    }
    // The walk that found the listings is not made again for the index of their IDs (a
    // million listings: some 80 ms at the first click).
    if (opened_.valid)
        document_->setListingsForIndex(opened_.contents.listings);
    return loaded;
}

CatalogSession::OpenedContents CatalogSession::takeOpenedContents() {
    OpenedContents taken = std::move(opened_);
    opened_ = {};
    return taken;
}

bool CatalogSession::offerRecovery() {
    const QString recovery = OfferRecovery(backups_, path_, dialogs_);
    if (recovery.isEmpty() || takeContent(recovery))
        return !recovery.isEmpty();
    dialogs_.message(QStringLiteral("The recovery file %1 could not be read as a catalog.  The "
                                    "catalog is opened as it was saved; the recovery file is "
                                    "kept.")
                         .arg(QDir::toNativeSeparators(recovery)),
                     QString(), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

bool CatalogSession::takeContent(const QString& path) {
    // Read on the side first: a file that is no catalog leaves the document as it was.
    auto content = std::make_unique<CatalogDocument>();
    if (!content->load(path) || !content->catalog())
        return false;
    recovery_.watch({}, nullptr);
    opened_ = {};
    document_ = std::move(content);
    history_.clear();
    emit documentReplaced();
    unrecorded_ = true;
    updateModified();
    return true;
}

bool CatalogSession::restoreBackup(const QString& backupPath) {
    if (!isOpen())
        return false;
    if (!takeContent(backupPath)) {
        dialogs_.message(QStringLiteral("The backup %1 could not be read as a catalog.")
                             .arg(QDir::toNativeSeparators(backupPath)),
                         QStringLiteral("Restore Backup"), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    watchForRecovery();
    recovery_.changed();
    return true;
}

void CatalogSession::close() {
    replaceDocument();
    path_.clear();
}

bool CatalogSession::createCatalog(const QString& path) {
    // A document of its own: should writing fail, the catalog that is open stays open.
    CatalogDocument empty;
    empty.createEmptyCatalog();
    WriteFailure failure;
    if (writeCatalog(empty, path, &failure))
        return true;
    dialogs_.message(FailedWriteMessage(QStringLiteral("The new catalog could not be written."),
                                        path, FailureReason(failure, QStringLiteral("catalog"))),
                     QStringLiteral("New Catalog"), MsgButtons::OK, MsgIcon::Critical);
    return false;
}

bool CatalogSession::save() {
    return Guarded(dialogs_, "frm", "mnuFileSave_Click", false, [&] {
        // Only a document read from path() may go back there: after a declined conversion
        // or a failed open the document is empty, and writing it would wipe the file.
        if (!isOpen()) {
            dialogs_.message(QStringLiteral("No catalog is open, so nothing was saved."),
                             QStringLiteral("Save"), MsgButtons::OK, MsgIcon::Information);
            setModified(false);
            return false;
        }
        QStringList oldBackups;
        if (!BackUpBeforeSave(backups_, path_, backupsKept(), QDateTime::currentDateTime(),
                              dialogs_, &oldBackups))
            return false;
        // Out of the list already; the disk lets go of them while it takes the new file.
        oldBackups_.remove(oldBackups);
        WriteFailure failure;
        bool saved = false;
        // The cleaning before the write may remove listings that a snapshot being taken
        // holds: none is taken until the writer is told (a question set off by the panel's
        // fill after the save would run the event loop).
        recovery_.hold();
        {
            const BusyScope busy(busy_);
            emit aboutToSave();
            saved = writeCatalog(*document_, path_, &failure);
        }
        if (!saved)
            recovery_.changed();  // the cleaning may have changed any listing
        emit saveFinished(saved);
        recovery_.release();  // a save drops the changes below, and a snapshot being taken
        if (!saved) {
            dialogs_.message(
                FailedWriteMessage(QStringLiteral("The catalog could not be saved."), path_,
                                   FailureReason(failure, QStringLiteral("catalog")),
                                   QStringLiteral("The file on disk has not been changed.")),
                QStringLiteral("Save"), MsgButtons::OK, MsgIcon::Critical);
            return false;
        }
        setModified(false);
        return true;
    });
}

bool CatalogSession::writeCatalog(CatalogDocument& document, const QString& path,
                                  WriteFailure* failure) {
    return CleanXMLAndSave(document, path, failure);
}

void CatalogSession::setModified(bool modified) {
    unrecorded_ = modified;
    if (!modified)
        history_.stack().setClean();
    updateModified();
    if (modified)
        recovery_.changed();
}

void CatalogSession::updateModified() {
    const bool modified = unrecorded_ || !history_.stack().isClean();
    if (modified_ == modified)
        return;
    modified_ = modified;
    // Back to the file's content (saved, or undone to the last save): no changes to recover.
    if (!modified)
        recovery_.discard();
    emit modifiedChanged(modified);
}

int CatalogSession::backupsKept() const {
    return settings_ ? BackupsKept(*settings_) : kDefaultBackupsKept;
}

CatalogSession::SaveAnswer CatalogSession::askToSave() {
    const MsgAnswer answer =
        dialogs_.message(QStringLiteral("Save your changes?"), QStringLiteral("Save Confirmation"),
                         MsgButtons::YesNoCancel, MsgIcon::None);
    if (answer == MsgAnswer::Yes)
        return save() ? SaveAnswer::Yes : SaveAnswer::Cancel;
    if (answer != MsgAnswer::No)
        return SaveAnswer::Cancel;
    // The user let the changes go: there is nothing to recover should Tapeshelf not close.
    recovery_.discard();
    return SaveAnswer::No;
}

bool CatalogSession::mayLeaveCatalog() {
    return !modified_ || askToSave() != SaveAnswer::Cancel;
}

void CatalogSession::addRecentFile(const QString& path) {
    // The list grows up to four; a longer one from the settings keeps its length, so that
    // every menu entry gets a new path.
    const int longest = std::max(kMaxRecentFiles, int(recent_.size()));
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > longest)
        recent_.removeLast();
    writeRecentFiles();
    emit recentFilesChanged(recent_);
}

void CatalogSession::removeRecentFile(const QString& path) {
    if (!recent_.removeOne(path))
        return;
    writeRecentFiles();
    emit recentFilesChanged(recent_);
}

// The whole list goes to the file in one write: a settings file that cannot be written is
// reported once, and the file never holds half a list.
void CatalogSession::writeRecentFiles() {
    if (!settings_)
        return;
    const bool allowed = settings_->AllowSaveFile();
    settings_->setAllowSaveFile(false);
    settings_->DeleteSection(kRecentSection);
    for (int i = 0; i < recent_.size(); ++i)
        settings_->WriteValue(kRecentSection, QString::number(i), recent_[i]);
    settings_->setAllowSaveFile(allowed);
    settings_->SaveFile();
}
