#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "session/CatalogSnapshot.h"

// The part of a recovery file's write that holds up the user: the snapshot of the open
// catalog taken on the user-interface thread (the writing runs on a worker).
double MeasureRecoverySnapshot(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    const pugi::xml_document& document = window.main().session().document().document();
    qint64 bytes = 0;
    const double median =
        Measure(context.repeat, nullptr, [&] { bytes = CatalogSnapshot::take(document).size(); });
    if (bytes == 0)
        context.addQuestions(1);
    return median;
}
