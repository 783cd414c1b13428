#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "Bench.h"
#include "BenchWindow.h"
#include "search/frmSearch.h"

// A search for a venue part and a year over the full tree: from the criteria entered (OK
// pressed) until the matches are shown.
double MeasureSearch(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    QElapsedTimer sinceOK;
    window.dialogs.modal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<frmSearch&>(dialog);
        search.txtVenue->setText(QStringLiteral("hall"));
        search.cboYear->setEditText(QStringLiteral("1977"));
        sinceOK.start();
        search.cmdOK->click();
        return dialog.result();
    };
    std::vector<double> times;
    for (int i = 0; i < context.repeat; ++i) {
        window.trigger(QStringLiteral("mnuEditRefresh"));
        Settle();
        window.trigger(QStringLiteral("mnuEditSearch"));
        Settle();
        times.push_back(sinceOK.nsecsElapsed() / 1e6);
    }
    window.dialogs.modal = nullptr;
    std::fprintf(stderr, "  the search shows %d listings\n", window.shownCount());
    window.trigger(QStringLiteral("mnuEditRefresh"));
    Settle();
    return Median(times);
}
