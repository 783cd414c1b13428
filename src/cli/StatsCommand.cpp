/*
 * Prints the statistics of a whole catalog as tab-separated text. RunStats opens the catalog,
 * counts its listings with a lookup that classifies each format, and writes the resulting tables
 * to the run's output. StatsCommand describes the command and names RunStats as the function to
 * run.
 */
#include "catalog/CatalogDocument.h"
#include "cli/CliRun.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "stats/CatalogStatistics.h"
#include "stats/StatisticsTables.h"

namespace {

int RunStats(CliRun& run) {
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;
    // Only read: a format the program does not know counts as unclassified and stays out
    // of formats.ini.
    const FormatRegistry& formats = run.formats(false);
    // FindFormat gives a negative index for an unknown name, which must not reach Entry; such a
    // format counts as NotClassified.
    const auto flag = [&formats](const QString& name) {
        const int index = formats.FindFormat(name);
        return index < 0 ? LosslessFlag::NotClassified : formats.Entry(index).LosslessFlag;
    };
    const CatalogStatistics stats = CountStatistics(session->document().listings(), flag);
    QTextStream& out = run.out();
    for (const StatisticsTable& table : StatisticsTables(stats)) {
        out << '[' << table.title << "]\n";
        // Tabs go only between cells: a row of "FLAC" and "12" becomes FLAC, a tab, 12 and the
        // line end.
        for (const QStringList& row : table.rows)
            out << row.join(QLatin1Char('\t')) << '\n';
    }
    return kExitOk;
}

}  // namespace

CliCommand StatsCommand() {
    return {QStringLiteral("stats"),
            {QStringLiteral("CATALOG.xml")},
            {},
            QStringLiteral(
                "Prints the statistics of the whole catalog, as the window's View > Statistics\n"
                "with \"Whole catalog\" ticked: each table under a line \"[title]\", then a line\n"
                "per row, its cells separated by tabs (a name, then its count; the decades'\n"
                "table: need lossless, considered and the share)."),
            RunStats};
}
