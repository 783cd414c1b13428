#include "Bench.h"
#include "BenchWindow.h"

// From "&All" to "&Lossless Only" (the switch back is not timed).
double MeasureFilter(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    const double median = Measure(
        context.repeat, [&] { window.trigger(QStringLiteral("mnuViewFilter0")); },
        [&] { window.trigger(QStringLiteral("mnuViewFilter1")); });
    window.trigger(QStringLiteral("mnuViewFilter0"));
    Settle();
    return median;
}
