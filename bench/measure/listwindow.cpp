#include <QDialog>

#include "Bench.h"
#include "BenchWindow.h"

// View > Lossless: from the menu entry until the list window is filled, shown and drawn
// (closing it is timed too: the user waits for it before the main window answers again).
double MeasureListWindow(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    window.dialogs.modal = [](QDialog& dialog) {
        dialog.show();
        Settle();  // laid out and drawn
        dialog.hide();
        return int(QDialog::Accepted);
    };
    const double median =
        Measure(context.repeat, nullptr, [&] { window.trigger(QStringLiteral("mnuListType0")); });
    window.dialogs.modal = nullptr;
    return median;
}
