#include <QUndoStack>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "session/CatalogSession.h"

// File > New Source: the next identifier found (one more than the largest of every listing),
// the listing appended, put in the tree and shown in the panel. Each new listing is undone
// (untimed) before the next and after the last, so that the catalog stays as it was opened.
double MeasureNewListing(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    QUndoStack& steps = window.main().session().history().stack();
    const int shown = window.shownCount();
    int added = 0, missing = 0;
    const auto undoAdded = [&] {
        if (added > 0 && steps.canUndo())
            steps.undo();
        added = 0;
    };
    const double median = Measure(context.repeat, undoAdded, [&] {
        window.trigger(QStringLiteral("mnuFileNewSource"));
        added = window.shownCount() - shown;
        missing += added != 1;
    });
    undoAdded();
    Settle();
    window.main().session().history().clear();
    context.addQuestions(missing);  // no listing came: the figure measured something else
    return median;
}
