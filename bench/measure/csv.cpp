#include <QDate>
#include <QDialog>
#include <QFile>

#include "Bench.h"
#include "BenchWindow.h"
#include "catalog/CatalogDocument.h"
#include "csv/CsvExport.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "formats/FormatRegistry.h"

namespace {

QString ExportPath(BenchContext& context) {
    return context.folder.path() + QStringLiteral("/Bench export.csv");
}

}  // namespace

// File > Export As > CSV from the main window: from the menu entry until the file is written
// (through the safe replace, synced to the disk).
double MeasureCsvExport(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    const QString path = ExportPath(context);
    window.dialogs.save = [&](FileDialogRequest&) { return path; };
    // The export's progress window runs until its work is done, as it does for the user.
    window.dialogs.modal = [](QDialog& dialog) { return dialog.exec(); };
    const double median = Measure(
        context.repeat, [&] { QFile::remove(path); },
        [&] { window.trigger(QStringLiteral("mnuFileExportType0")); });
    window.dialogs.save = nullptr;
    window.dialogs.modal = nullptr;
    if (!QFile::exists(path))
        context.addQuestions(1);  // no file: the figure measured nothing
    return median;
}

// The import of that export's rows into an empty catalog, as File > Import > CSV... runs it
// once its dialog is closed: the file read and parsed, the columns named by the header, every
// row read and checked against the catalog, the listings appended.
double MeasureCsvImport(BenchContext& context) {
    const QString path = ExportPath(context);
    if (!QFile::exists(path)) {
        CatalogDocument source;
        source.load(context.folder.catalog());
        ExportCsv(path, source.listings());
    }
    SilentDialogs dialogs;
    FormatRegistry formats(dialogs);
    formats.LoadFormats(context.folder.path());
    std::unique_ptr<CatalogDocument> document;
    int imported = 0;
    const double median = Measure(
        context.repeat,
        [&] {
            document = std::make_unique<CatalogDocument>();
            document->createEmptyCatalog();
        },
        [&] {
            const std::optional<CsvFile> file = ReadCsvFile(path);
            if (!file)
                return;
            CsvImportOptions options;
            options.columns = MapCsvColumns(file->table.row(0));
            const CsvImportPlan plan =
                PlanCsvImport(file->table, options, *document, formats, QDate(2026, 1, 1));
            imported = ApplyCsvImport(plan, *document, [](const QString&) {}).size();
        });
    context.addQuestions(dialogs.questions);
    if (imported != context.listings)
        context.addQuestions(1);  // not every row came in: the figure measured something else
    return median;
}
