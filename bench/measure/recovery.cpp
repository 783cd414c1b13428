#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "session/CatalogSession.h"
#include "session/RecoveryFile.h"

// The part of a recovery file's write that holds up the user: the snapshot of the open
// catalog taken on the user-interface thread and the worker started (which then writes it).
double MeasureRecoverySnapshot(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    RecoveryWriter& writer = window.main().session().recovery();
    bool started = true;
    const double median = Measure(
        context.repeat, [&] { writer.waitForWrite(); }, [&] { started &= writer.writeNow(); });
    writer.waitForWrite();
    writer.discard();  // the catalog has no unsaved changes: no recovery file stays
    if (!started)
        context.addQuestions(1);
    return median;
}
