#include "Bench.h"
#include "BenchWindow.h"

// File > Save after an edit: the cleaning, the safe write and the panel filled again.
double MeasureSave(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    return Measure(
        context.repeat, [&] { window.markChanged(); },
        [&] { window.trigger(QStringLiteral("mnuFileSave")); });
}
