#include <QDialog>

#include "Bench.h"
#include "BenchWindow.h"

// View > Lossless: from the menu entry until the list window is filled and shown (closing it
// is not timed).
double MeasureListWindow(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    window.dialogs.modal = [](QDialog&) { return int(QDialog::Accepted); };
    const double median =
        Measure(context.repeat, nullptr, [&] { window.trigger(QStringLiteral("mnuListType0")); });
    window.dialogs.modal = nullptr;
    return median;
}
