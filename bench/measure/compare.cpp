#include <QDialog>
#include <QFile>
#include <memory>

#include "Bench.h"
#include "BenchWindow.h"
#include "catalog/CatalogDocument.h"
#include "compare/CollectionCompare.h"
#include "compare/OtherCollection.h"

namespace {

// The other collector's catalog: the same listings, every tenth with a venue of its own, so
// that nine in ten are held by both.
QString WriteOtherCatalog(BenchContext& context) {
    const QString path = context.folder.path() + QStringLiteral("/Other.xml");
    if (QFile::exists(path))
        return path;
    CatalogDocument document;
    document.load(context.folder.catalog());
    int index = 0;
    for (pugi::xml_node item : document.listings()) {
        if (index++ % 10 == 0)
            SetAttributeText(item, "Venue", QStringLiteral("Elsewhere %1").arg(index));
    }
    document.save(path);
    return path;
}

}  // namespace

// Comparing the open catalog with another of the same size, both read already.
double MeasureCompareLoaded(BenchContext& context) {
    const QString otherPath = WriteOtherCatalog(context);
    CatalogDocument mine;
    mine.load(context.folder.catalog());
    OtherCollection other;
    if (!other.readCatalog(otherPath))
        context.addQuestions(1);
    const QVector<pugi::xml_node> listings = mine.listings();
    return Measure(context.repeat, nullptr, [&] {
        if (other.compareWith(listings).both.isEmpty())
            context.addQuestions(1);
    });
}

// The same, with the other catalog read from its file first.
double MeasureCompareWithLoad(BenchContext& context) {
    const QString otherPath = WriteOtherCatalog(context);
    CatalogDocument mine;
    mine.load(context.folder.catalog());
    const QVector<pugi::xml_node> listings = mine.listings();
    std::unique_ptr<OtherCollection> other;
    return Measure(
        context.repeat, [&] { other = std::make_unique<OtherCollection>(); },
        [&] {
            if (!other->readCatalog(otherPath) || other->compareWith(listings).both.isEmpty())
                context.addQuestions(1);
        });
}

// File > Compare through the main window, the other catalog read from its file: from the
// menu entry, through the progress window of the read and the compare (left to finish), until
// the comparison's window is filled, shown and drawn, and closed again.
double MeasureCompareWindow(BenchContext& context) {
    const QString otherPath = WriteOtherCatalog(context);
    BenchWindow& window = context.openWindow();
    window.dialogs.open = [&](FileDialogRequest&) { return otherPath; };
    window.dialogs.modal = [](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("frmScanProgress"))
            return dialog.exec();
        dialog.show();
        Settle();
        dialog.hide();
        return int(QDialog::Accepted);
    };
    const double median =
        Measure(context.repeat, nullptr, [&] { window.trigger(QStringLiteral("mnuFileCompare")); });
    window.dialogs.modal = nullptr;
    window.dialogs.open = nullptr;
    return median;
}
