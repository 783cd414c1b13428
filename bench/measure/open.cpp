#include "Bench.h"
#include "BenchWindow.h"

// Opening in a window that has just started, as from the recent files: until the tree and
// its caption are shown.
double MeasureOpen(BenchContext& context) {
    return MeasureOpenInNewWindow(context, context.folder.catalog());
}
