#include <QDialog>

#include "Bench.h"
#include "BenchWindow.h"

// View > Statistics: from the menu entry until the window has counted the tree's listings and
// drawn its charts (closing it is not timed).
double MeasureStatisticsWindow(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    window.dialogs.modal = [](QDialog& dialog) {
        dialog.show();
        Settle();  // the charts laid out and drawn
        dialog.hide();
        return int(QDialog::Rejected);
    };
    const double median = Measure(context.repeat, nullptr,
                                  [&] { window.trigger(QStringLiteral("mnuViewStatistics")); });
    window.dialogs.modal = nullptr;
    return median;
}
