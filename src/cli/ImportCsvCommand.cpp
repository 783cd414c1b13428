/*
 * Imports the rows of a CSV file into a catalog as new listings. RunImportCsv reads the file, maps
 * its header row to fields, opens the catalog and makes a plan, from which it prints the problems,
 * the new formats and the counts. Only a run without --dry-run applies the plan, saves the catalog
 * and then records the new formats. ImportCsvCommand describes the command and its options.
 */
#include <QDate>

#include "catalog/CatalogDocument.h"
#include "cli/CliRun.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

namespace {

// The value of --delimiter: ",", ";", or a tab ("tab", "\t" or the character itself).
char DelimiterOf(const QString& value) {
    // A match means the value is exactly one character long, so its first character is the whole
    // delimiter.
    if (value == QLatin1String(",") || value == QLatin1String(";"))
        return value[0].toLatin1();
    // The second spelling is the two characters backslash and t, as they arrive when the shell
    // does not turn them into a tab.
    if (value == QLatin1String("\t") || value == QLatin1String("\\t") ||
        value.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        return '\t';
    // Zero means the value was not understood; RunImportCsv turns it into a usage error.
    return 0;
}

int RunImportCsv(CliRun& run) {
    const QString& csvName = run.argument(0);
    const QString& catalogName = run.argument(1);
    // Stays zero when the option is absent, which leaves finding the delimiter to ReadCsvFile.
    char delimiter = 0;
    if (run.hasOption(QStringLiteral("--delimiter"))) {
        delimiter = DelimiterOf(run.optionValue(QStringLiteral("--delimiter")));
        if (!delimiter)
            return run.usageError(QStringLiteral("the delimiter is \",\", \";\" or \"tab\""));
    }
    const bool dryRun = run.hasOption(QStringLiteral("--dry-run"));

    QString error;
    // The file is read and its header checked before the catalog is opened, so an unusable CSV
    // file ends the command early.
    const std::optional<CsvFile> file = ReadCsvFile(csvName, delimiter, &error);
    if (!file)
        return run.fail(csvName, error);
    CsvImportOptions options;
    // Row 0 is the header; a column that names no field has an empty entry in the result.
    options.columns = MapCsvColumns(file->table.row(0));
    options.dateOrder =
        run.hasOption(QStringLiteral("--day-first")) ? DateOrder::DayFirst : DateOrder::MonthFirst;
    // This also holds for an empty list of columns, so a header without columns is refused too.
    if (std::all_of(options.columns.begin(), options.columns.end(),
                    [](const QString& field) { return field.isEmpty(); }))
        return run.fail(csvName, QStringLiteral("no column of its header row names a field of "
                                                "a listing"));

    CatalogSession* session = run.openCatalog(1);
    if (!session)
        return kExitError;
    FormatRegistry& formats = run.formats(!dryRun);
    // A dry run and a real one share this plan, so both print the same problems, formats and
    // counts.
    const CsvImportPlan plan =
        PlanCsvImport(file->table, options, session->document(), formats, QDate::currentDate());

    for (const CsvRowProblem& problem : plan.problems)
        run.out() << csvName << ", row " << problem.row << ": " << problem.reason << "\n";
    for (const QString& format : plan.newFormats)
        run.out() << "new format, added unclassified: " << format << "\n";
    if (dryRun) {
        run.out() << "dry run: " << catalogName << " and formats.ini were not changed\n";
    } else if (plan.listingCount() > 0) {
        ApplyCsvImport(plan, session->document(), [](const QString&) {});
        session->setModified(true);
        // A failed save returns before formats.ini is written, so it gains no formats from
        // listings that were not saved.
        if (!session->save())
            return run.fail(catalogName, run.dialogs().lastMessage());
        // Formats the window has not met are added unclassified, never asked about.
        for (const QString& format : plan.newFormats)
            formats.FormatsFile()->WriteValue(QStringLiteral("Formats"), format,
                                              QStringLiteral("Unclassified"));
    }
    // In a dry run these counts tell what would be done. Rows with problems are counted but leave
    // the exit code at kExitOk.
    run.summary(QStringLiteral("imported"), qint64(plan.listingCount()));
    run.summary(QStringLiteral("skipped as duplicates"), plan.duplicates);
    run.summary(QStringLiteral("read with problems"), plan.problems.size());
    run.summary(QStringLiteral("new formats"), plan.newFormats.size());
    return kExitOk;
}

}  // namespace

CliCommand ImportCsvCommand() {
    return {QStringLiteral("import-csv"),
            {QStringLiteral("IN.csv"), QStringLiteral("CATALOG.xml")},
            {{QStringLiteral("--dry-run"), QString(),
              QStringLiteral("tell what would be imported; change nothing")},
             {QStringLiteral("--day-first"), QString(),
              QStringLiteral("read dates such as 05/08/77 day first (8 May)")},
             {QStringLiteral("--delimiter"), QStringLiteral("C"),
              QStringLiteral("\",\", \";\" or \"tab\" (found by itself otherwise)")}},
            QStringLiteral(
                "Adds the rows of a CSV file to the catalog as new listings and saves it as the\n"
                "window saves. The first row names the columns (field names, or Date, City,\n"
                "Location, Media, Medium, Taper, Trader, Setlist, Tracks, Comments). Rows that\n"
                "are the same recording as a listing of the catalog, with the same source and\n"
                "format, are skipped. Formats the program does not know are added to\n"
                "formats.ini unclassified."),
            RunImportCsv};
}
