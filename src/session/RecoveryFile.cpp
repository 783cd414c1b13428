#include "session/RecoveryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "session/BackupStore.h"
#include "session/CatalogSnapshot.h"
#include "support/Dialogs.h"
#include "support/modGlobal.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kShownFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A declined recovery file is kept under a name of its own, so that a wrong answer loses
// nothing: "<catalog name> recovery <YYYY-MM-DD HH.MM.SS>.xml", numbered when taken.
bool SetAside(const QString& recoveryPath, const QString& catalogName) {
    const QFileInfo file(recoveryPath);
    const QString stem = catalogName + QStringLiteral(" recovery ") +
                         file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    for (int number = 1; number < 10000; ++number) {
        const QString name = stem + (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) +
                             QStringLiteral(".xml");
        const QString aside = InFolder(file.absolutePath(), name);
        if (QFileInfo::exists(aside))
            continue;
        return QFile::rename(recoveryPath, aside);
    }
    return false;
}

}  // namespace

QString RecoveryPath(const BackupStore& store, const QString& catalogPath) {
    return InFolder(store.folderFor(catalogPath),
                    FileTitle(catalogPath, false) + QStringLiteral(" recovery.xml"));
}

QString OfferRecovery(const BackupStore& store, const QString& catalogPath, Dialogs& dialogs) {
    const QString path = RecoveryPath(store, catalogPath);
    const QFileInfo recovery(path);
    if (!recovery.isFile())
        return {};
    const QString catalogName = FileTitle(catalogPath, false);
    QString text = QStringLiteral(
                       "Tapeshelf was not closed properly. Recover the unsaved changes "
                       "of %1 from %2?")
                       .arg(catalogName, recovery.lastModified().toString(kShownFormat));
    const QFileInfo catalog(catalogPath);
    if (catalog.isFile() && catalog.lastModified() > recovery.lastModified())
        text += kCrLf + kCrLf +
                QStringLiteral(
                    "The catalog file was saved after these changes were made (at %1), "
                    "perhaps by another program. Recovering opens the changes in its "
                    "place; the file stays as it is until you save.")
                    .arg(catalog.lastModified().toString(kShownFormat));
    if (dialogs.message(text, QString(), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        return path;
    if (!SetAside(path, catalogName))
        dialogs.message(QStringLiteral("The recovery file %1 could not be renamed; it is offered "
                                       "again the next time the catalog is opened.")
                            .arg(QDir::toNativeSeparators(path)),
                        QString(), MsgButtons::OK, MsgIcon::Exclamation);
    return {};
}

RecoveryWriter::RecoveryWriter(Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDefaultDelayMs);
    connect(&timer_, &QTimer::timeout, this, &RecoveryWriter::onTimer);
    nextTurn_.setSingleShot(true);
    nextTurn_.setInterval(0);
    connect(&nextTurn_, &QTimer::timeout, this, [this] {
        if (!held_)  // release() starts the next turn
            takeTurn(std::chrono::steady_clock::now() + turnLength_);
    });
}

RecoveryWriter::~RecoveryWriter() {
    taking_.reset();
    joinWorker();
}

void RecoveryWriter::watch(const QString& recoveryPath, const pugi::xml_document* document) {
    stopWriting();
    path_ = recoveryPath;
    document_ = document;
    held_ = false;
    changes_ = written_ = 0;
    failureReported_ = false;
}

void RecoveryWriter::changed() {
    otherChanges_ = true;
    changedListings_.clear();
    appended_ = 0;
    countChange();
}

void RecoveryWriter::listingChanged(pugi::xml_node item) {
    // Typing changes one listing many times over; many listings are as good as anything.
    constexpr size_t kMostListings = 1000;
    if (!item || changedListings_.size() >= kMostListings) {
        changed();
        return;
    }
    if (!otherChanges_ && (changedListings_.empty() || changedListings_.back() != item))
        changedListings_.push_back(item);
    countChange();
}

void RecoveryWriter::listingsAppended(int count) {
    appended_ += count;
    countChange();
}

void RecoveryWriter::release() {
    held_ = false;
    if (taking_)
        nextTurn_.start();
}

void RecoveryWriter::forgetFile() {
    inFile_.reset();
    taken_.reset();
    otherChanges_ = true;
    changedListings_.clear();
    appended_ = 0;
}

void RecoveryWriter::countChange() {
    if (path_.isEmpty() || !document_)
        return;
    ++changes_;
    // The delay is not restarted by later changes: during a long stretch of typing the file
    // is still written every few seconds.
    if (!timer_.isActive())
        timer_.start();
}

void RecoveryWriter::discard() {
    stopWriting();  // the file is let go of too
    written_ = changes_;
    if (!path_.isEmpty())
        QFile::remove(path_);
}

void RecoveryWriter::stopWriting() {
    timer_.stop();
    nextTurn_.stop();
    taking_.reset();
    ++generation_;  // a result still on its way belongs to a write nobody waits for
    if (cancel_)
        cancel_->store(true);
    joinWorker();
    forgetFile();
}

void RecoveryWriter::waitForWrite() {
    while (taking_)
        takeTurn(std::chrono::steady_clock::time_point::max());
    joinWorker();
}

void RecoveryWriter::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

void RecoveryWriter::onTimer() {
    if (!hasUnwrittenChanges())
        return;
    if (held_)
        timer_.start();  // the document is being changed: once more after another delay
    // Otherwise the write under way starts the delay again when it ends.
    else if (!writing_.load() && !taking_)
        writeNow();
}

bool RecoveryWriter::writeNow() {
    if (path_.isEmpty() || !document_ || !document_->document_element())
        return false;
    if (writing_.load() || taking_ || held_)
        return false;
    joinWorker();  // the last worker has finished
    std::optional<CatalogSnapshot> changedOnly;
    if (inFile_ && !otherChanges_)
        changedOnly = CatalogSnapshot::takeChanged(*document_, *inFile_,
                                                   std::move(changedListings_), appended_);
    if (!changedOnly) {
        startTaking();
        takeTurn(std::chrono::steady_clock::now() + turnLength_);
        return true;
    }
    countChangesFromHere();
    startWriting(std::make_shared<const CatalogSnapshot>(std::move(*changedOnly)));
    return true;
}

void RecoveryWriter::countChangesFromHere() {
    otherChanges_ = false;
    changedListings_.clear();
    appended_ = 0;
}

void RecoveryWriter::startTaking() {
    // The listings' fields changed from here on are printed again when the snapshot is
    // complete.
    countChangesFromHere();
    taking_ = std::make_unique<SnapshotInTurns>(*document_);
}

void RecoveryWriter::takeTurn(std::chrono::steady_clock::time_point deadline) {
    if (!taking_)
        return;
    // Between turns the children of the root changed: what was taken is no good.
    if (otherChanges_ || appended_ > 0) {
        taking_.reset();
        if (!document_->document_element())
            return;  // nothing to write; the next change starts the delay again
        startTaking();
    }
    if (!taking_->takeTurn(deadline)) {
        nextTurn_.start();
        return;
    }
    auto snapshot =
        std::make_shared<const CatalogSnapshot>(taking_->finish(std::move(changedListings_)));
    taking_.reset();
    changedListings_.clear();
    startWriting(std::move(snapshot));
}

void RecoveryWriter::startWriting(std::shared_ptr<const CatalogSnapshot> snapshot) {
    taken_ = snapshot;
    inFile_.reset();  // the file is being replaced
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    writing_.store(true);
    const quint64 generation = generation_;
    const quint64 changes = changes_;
    const QString path = path_;
    worker_ = std::thread([this, snapshot, cancel = cancel_, generation, changes, path] {
        QString error;
        const QString folder = QFileInfo(path).absolutePath();
        bool ok = QDir().mkpath(folder);
        const bool fileKept = snapshot->canCopyFrom(path);
        if (!ok)
            error = QStringLiteral("The folder %1 could not be created.")
                        .arg(QDir::toNativeSeparators(folder));
        else if (fileKept)
            ok = snapshot->writeFile(path, cancel.get(), &error);
        const QDateTime modified = ok ? QFileInfo(path).lastModified() : QDateTime();
        writing_.store(false);
        QMetaObject::invokeMethod(
            this,
            [this, snapshot, generation, changes, ok, fileKept, modified, error] {
                if (generation != generation_ || snapshot != taken_)
                    return;  // a write nobody waits for, or one that another followed
                if (fileKept)
                    finished(changes, ok ? &modified : nullptr, error);
                else
                    retakeWhole();
            },
            Qt::QueuedConnection);
    });
}

void RecoveryWriter::retakeWhole() {
    // The file was changed or removed by someone else since the last write: what it held is
    // taken from the document anew, at once.
    forgetFile();
    writeNow();
}

void RecoveryWriter::finished(quint64 changes, const QDateTime* modified, const QString& error) {
    if (modified)
        inFile_ = std::make_shared<const CatalogSnapshot>(taken_->asWritten(*modified));
    taken_.reset();
    if (modified) {
        written_ = changes;
        failureReported_ = false;
        emit written(path_);
    } else {
        emit writeFailed(error);
        // Once until a write succeeds again: the next attempt comes with the next change.
        if (!failureReported_) {
            failureReported_ = true;
            dialogs_.message(
                QStringLiteral("The unsaved changes could not be written to the recovery file %1:")
                        .arg(QDir::toNativeSeparators(path_)) +
                    kCrLf + kCrLf + error + kCrLf + kCrLf +
                    QStringLiteral("Save the catalog soon: should Tapeshelf not be closed "
                                   "properly, the changes since the last save would be lost."),
                QString(), MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    // Changes made while this write was under way (or a failed write) are written after
    // another delay.
    if (hasUnwrittenChanges() && !timer_.isActive())
        timer_.start();
}
