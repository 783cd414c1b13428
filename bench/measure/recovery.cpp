#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "session/CatalogSession.h"
#include "session/RecoveryFile.h"

namespace {

// The writes measured are started by the measurement alone.
constexpr int kNoTimer = 3600 * 1000;

// The write under way ended, and the writer heard of it (it learns what the file holds).
void WaitForRecoveryFile(RecoveryWriter& writer) {
    writer.waitForWrite();
    QCoreApplication::processEvents();
}

// A whole snapshot, as for the first file after an open or a save, or after a step that adds,
// removes or replaces listings: it is taken in turns between the window's events, and its
// write starts on a worker once it is taken. Each round times the longest turn (what holds
// up the user, with whatever else the event loop did in that turn) and the whole taking.
struct WholeSnapshotTimes {
    std::vector<double> longestTurn;
    std::vector<double> whole;
};

WholeSnapshotTimes TakeWholeSnapshots(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    RecoveryWriter& writer = window.main().session().recovery();
    writer.setDelay(kNoTimer);
    bool started = true;
    WholeSnapshotTimes times;
    for (int round = 0; round < context.repeat; ++round) {
        WaitForRecoveryFile(writer);
        writer.changed();  // anything may have changed: nothing is copied from the file
        Settle();
        QElapsedTimer whole, turn;
        whole.start();
        turn.start();
        started &= writer.writeNow();
        double longest = turn.nsecsElapsed() / 1e6;
        while (writer.isTakingInTurns()) {
            turn.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        times.whole.push_back(whole.nsecsElapsed() / 1e6);
        times.longestTurn.push_back(longest);
    }
    WaitForRecoveryFile(writer);
    writer.discard();  // the catalog has no unsaved changes: no recovery file stays
    writer.setDelay(RecoveryWriter::kDefaultDelayMs);
    if (!started)
        context.addQuestions(1);
    return times;
}

}  // namespace

double MeasureRecoverySnapshot(BenchContext& context) {
    return Median(TakeWholeSnapshots(context).longestTurn);
}

double MeasureRecoverySnapshotTurns(BenchContext& context) {
    return Median(TakeWholeSnapshots(context).whole);
}

// The part of a recovery file's write that holds up the user when a venue was typed in the
// panel, the file before written: only the piece of the catalog holding the listing is
// printed on the user-interface thread, the rest is copied from that file by the worker.
double MeasureRecoveryAfterTyping(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    RecoveryWriter& writer = window.main().session().recovery();
    QLineEdit* venue = window.showListing(QStringLiteral("s%1").arg(context.listings / 3));
    if (!venue) {
        context.addQuestions(1);
        return -1;
    }
    writer.setDelay(kNoTimer);
    bool started = writer.writeNow();  // the file the first snapshot copies from
    const double median = Measure(
        context.repeat,
        [&] {
            WaitForRecoveryFile(writer);
            venue->setFocus();
            venue->end(false);
            venue->insert(QStringLiteral("x"));  // as typed
        },
        [&] { started &= writer.writeNow(); });
    WaitForRecoveryFile(writer);
    window.trigger(QStringLiteral("mnuEditUndo"));  // the typing was one step
    window.main().session().history().clear();
    writer.discard();
    writer.setDelay(RecoveryWriter::kDefaultDelayMs);
    if (!started)
        context.addQuestions(1);
    return median;
}
