#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>

#include "Bench.h"
#include "BenchWindow.h"
#include "export/frmViewAsWebpage.h"

// View > As Webpage with every optional column and row: from the menu entry until the page
// is written behind its progress window (the browser is not started).
double MeasureWebPage(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    const QString page = context.folder.path() + QStringLiteral("/Bench page.html");
    window.dialogs.save = [&](FileDialogRequest&) { return page; };
    window.dialogs.modal = [](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("frmScanProgress"))
            return dialog.exec();  // left to finish
        auto& export_ = dynamic_cast<frmViewAsWebpage&>(dialog);
        for (QCheckBox* box : export_.chkCol)
            if (box->isEnabled())
                box->setChecked(true);
        export_.cmdView->click();
        return dialog.result();
    };
    const double median = Measure(
        context.repeat, [&] { QFile::remove(page); },
        [&] { window.trigger(QStringLiteral("mnuViewAsWebPage")); });
    window.dialogs.save = nullptr;
    window.dialogs.modal = nullptr;
    if (!QFile::exists(page))
        context.addQuestions(1);  // no page: the figure measured nothing
    return median;
}
