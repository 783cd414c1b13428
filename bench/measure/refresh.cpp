#include "Bench.h"
#include "BenchWindow.h"

// Edit > Refresh: the tree built again from the catalog.
double MeasureRefresh(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    return Measure(context.repeat, nullptr,
                   [&] { window.trigger(QStringLiteral("mnuEditRefresh")); });
}
