/*
 * Writes a catalog's listings to a CSV file and reports how many. The run opens the catalog, the
 * option picks the listings, and a failed export is reported under the output file's name.
 */
#include "catalog/CatalogDocument.h"
#include "cli/CliListings.h"
#include "cli/CliRun.h"
#include "csv/CsvExport.h"
#include "session/CatalogSession.h"

namespace {

int RunExportCsv(CliRun& run) {
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;
    // The shown set is sorted as in the tree and lacks listings with no ID or a repeated one;
    // without the option the document's list goes out as it is.
    const QVector<pugi::xml_node> listings = run.hasOption(QStringLiteral("--shown"))
                                                 ? ListingsAsShown(run, session->document())
                                                 : session->document().listings();
    QString error;
    if (!ExportCsv(run.argument(1), listings, &error))
        return run.fail(run.argument(1), error);
    run.summary(QStringLiteral("listings written to ") + run.argument(1), listings.size());
    return kExitOk;
}

}  // namespace

CliCommand ExportCsvCommand() {
    return {QStringLiteral("export-csv"),
            {QStringLiteral("CATALOG.xml"), QStringLiteral("OUT.csv")},
            {{QStringLiteral("--shown"), QString(),
              QStringLiteral("only the listings the window shows with every type ticked and "
                             "the filter \"All\"")}},
            QStringLiteral(
                "Writes the catalog's listings to a CSV file (UTF-8, comma-separated), one row\n"
                "per listing under a header row of the field names."),
            RunExportCsv};
}
