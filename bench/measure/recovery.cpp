#include <QCoreApplication>
#include <QLineEdit>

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

}  // namespace

// The part of a recovery file's write that holds up the user: the snapshot of the open
// catalog taken on the user-interface thread and the worker started (which then writes it).
// Here the whole catalog is printed, as for the first file after an open or a save, or
// after a step that adds, removes or replaces listings.
double MeasureRecoverySnapshot(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    RecoveryWriter& writer = window.main().session().recovery();
    writer.setDelay(kNoTimer);
    bool started = true;
    const double median = Measure(
        context.repeat,
        [&] {
            WaitForRecoveryFile(writer);
            writer.changed();  // anything may have changed: nothing is copied from the file
        },
        [&] { started &= writer.writeNow(); });
    WaitForRecoveryFile(writer);
    writer.discard();  // the catalog has no unsaved changes: no recovery file stays
    writer.setDelay(RecoveryWriter::kDefaultDelayMs);
    if (!started)
        context.addQuestions(1);
    return median;
}

// The same after a venue was typed in the panel, the file before written: only the piece of
// the catalog holding the listing is printed, the rest is copied from that file.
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
