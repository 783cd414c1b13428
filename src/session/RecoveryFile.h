#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <pugixml.hpp>
#include <thread>
#include <vector>

class BackupStore;
class CatalogSnapshot;
class SnapshotInTurns;
class Dialogs;

// Unsaved changes are kept in a recovery file in the catalog's backup folder, so that a
// crash or a power cut loses at most the last few seconds of work.

// The recovery file of the catalog at `catalogPath`: "<catalog name> recovery.xml".
QString RecoveryPath(const BackupStore& store, const QString& catalogPath);

// When the catalog at `catalogPath` has a recovery file, asks whether to recover it.
// Returns the file to open in place of the catalog on Yes; on No the recovery file is
// renamed aside (never deleted) and empty text returned, as when there is none.
QString OfferRecovery(const BackupStore& store, const QString& catalogPath, Dialogs& dialogs);

// Writes the document to the recovery file a short while after a change, for as long as it
// has changes that are not in the file. The snapshot is taken on the calling thread (the
// user-interface thread, which owns the document); the writing runs on a worker, through
// the safe replace. When only listings' fields changed since the last snapshot went into the
// file, only the pieces holding them are printed, and the rest is copied from that file.
// Otherwise the whole document is printed, in turns between the window's events, so that a
// large catalog does not hold the window up: listings' fields changed meanwhile are printed
// again at the end, and any other change starts the snapshot anew.
class RecoveryWriter : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultDelayMs = 4000;

    explicit RecoveryWriter(Dialogs& dialogs, QObject* parent = nullptr);
    ~RecoveryWriter() override;

    // Keeps `document` (which must outlive this or the next `watch`) in `recoveryPath`.
    // An empty path stops the watch. Any write under way for the previous file is dropped;
    // the previous file stays.
    void watch(const QString& recoveryPath, const pugi::xml_document* document);
    QString path() const { return path_; }
    // The document changed: it is written within the delay.
    void changed();
    // Only the attributes and elements within the listing `item` changed, and it stays in
    // the catalog: it is written within the delay.
    void listingChanged(pugi::xml_node item);
    // Only `count` listings were added after the catalog's last child: it is written within
    // the delay.
    void listingsAppended(int count);
    // The document is being changed (a step, the save's cleaning): no snapshot is taken, nor
    // a turn of one, until release(), by which time the writer was told what changed.
    void hold() { held_ = true; }
    void release();
    // The document has no changes any more that the catalog file lacks (it was saved, or
    // the changes were declined): the recovery file is removed and nothing more written.
    void discard();

    // Takes the snapshot now, or begins to take it in turns, and writes it once taken; false
    // when there is nothing to write.
    bool writeNow();
    // Waits (processing no events) until no write is under way, a snapshot being taken in
    // turns first taken at once; the result of the last write is reported by the next turn
    // of the event loop.
    void waitForWrite();
    bool hasUnwrittenChanges() const { return changes_ != written_; }
    // A whole snapshot is being taken in turns.
    bool isTakingInTurns() const { return bool(taking_); }
    void setDelay(int milliseconds) { timer_.setInterval(milliseconds); }
    // How long each turn of a whole snapshot holds the calling thread, about.
    void setTurnLength(std::chrono::milliseconds length) { turnLength_ = length; }
    static constexpr std::chrono::milliseconds kDefaultTurnLength{10};

  signals:
    void written(const QString& path);
    void writeFailed(const QString& error);

  private:
    void countChange();
    void onTimer();
    // The snapshot taken now holds every change so far: the changes are counted anew.
    void countChangesFromHere();
    void startTaking();
    // A turn of the whole snapshot; once it is taken, its write starts.
    void takeTurn(std::chrono::steady_clock::time_point deadline);
    void startWriting(std::shared_ptr<const CatalogSnapshot> snapshot);
    void joinWorker();
    // The write of `changes` ended: the file went in (last modified at `modified`) or not.
    void finished(quint64 changes, const QDateTime* modified, const QString& error);
    void stopWriting();
    void forgetFile();
    void retakeWhole();

    Dialogs& dialogs_;
    QTimer timer_;
    QString path_;
    const pugi::xml_document* document_ = nullptr;
    quint64 changes_ = 0;  // changes counted since the watch began
    quint64 written_ = 0;  // the count the recovery file holds
    quint64 generation_ = 0;
    bool failureReported_ = false;
    // The snapshot being written, and the one the file holds once the last write went
    // through; the changes since the last snapshot was taken.
    std::shared_ptr<const CatalogSnapshot> taken_;
    std::shared_ptr<const CatalogSnapshot> inFile_;
    std::vector<pugi::xml_node> changedListings_;
    int appended_ = 0;  // listings added after the last child since the last snapshot
    bool otherChanges_ = true;
    // The whole snapshot being taken in turns (the changes above then count from its first
    // turn), and the timer that runs the next turn once the window's events are handled.
    std::unique_ptr<SnapshotInTurns> taking_;
    QTimer nextTurn_;
    std::chrono::milliseconds turnLength_ = kDefaultTurnLength;
    bool held_ = false;
    std::thread worker_;
    std::atomic<bool> writing_{false};
    std::shared_ptr<std::atomic<bool>> cancel_;
};
