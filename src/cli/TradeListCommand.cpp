/*
 * Writes the listings offered for trade to a text or HTML file. RunTradeList turns the command's
 * options into TradeListOptions, with FilterNamed reading the filter's name, and then opens the
 * catalog. The listings are grouped by those options and the lossless flags of their formats, and
 * the groups are saved under the heading kept in the settings. TradeListCommand describes the
 * command.
 */
#include <optional>
#include "catalog/CatalogDocument.h"
#include "cli/CliRun.h"
#include "compare/TradeList.h"
#include "formats/FormatRegistry.h"

#include "session/CatalogSession.h"
#include "support/clsINI.h"

namespace {

// The filters by the names of the Filter menu's entries, without their access keys and
// blanks, letter case ignored: "LosslessOnly", "all", "need-lossless" ...
std::optional<ViewFilter> FilterNamed(QString name) {
    // Dropping hyphens and blanks makes "Need-Lossless" and "need lossless" the same name.
    name.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    // The order must follow the values of ViewFilter, as the index is cast to it below:
    // "lossy-only" becomes "lossyonly", found at index 2, and gives ViewFilter(2). A new name also
    // needs the loop's limit raised.
    const char* const names[] = {"all", "losslessonly", "lossyonly", "needlossless", "donothave"};
    for (int i = 0; i < 5; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return ViewFilter(i);
    }
    return std::nullopt;
}

int RunTradeList(CliRun& run) {
    // Without --filter or --types the defaults of TradeListOptions stay in force.
    TradeListOptions options;
    if (run.hasOption(QStringLiteral("--filter"))) {
        const std::optional<ViewFilter> filter =
            FilterNamed(run.optionValue(QStringLiteral("--filter")));
        if (!filter)
            return run.usageError(
                QStringLiteral("--filter takes all, lossless-only, lossy-only, "
                               "need-lossless or do-not-have"));
        options.filter = *filter;
    }
    if (run.hasOption(QStringLiteral("--types"))) {
        options.allTypes = false;
        // "Concert, Album" splits into "Concert" and " Album"; the loop below trims the blank,
        // which would otherwise be part of the type's name.
        options.types = run.optionValue(QStringLiteral("--types")).split(QLatin1Char(','));
        for (QString& type : options.types)
            type = type.trimmed();
    }
    // The options are checked first, so a mistyped filter is reported without opening the catalog.
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;
    // The heading the window keeps; formats are only read (unknown ones count as unclassified).
    options.heading = run.settings().ReadString(QStringLiteral("TradeList"),
                                                QStringLiteral("Heading"), QString());
    const FormatRegistry& formats = run.formats(false);
    const QVector<TradeListGroup> groups =
        TradeListGroups(session->document().listings(), options,
                        [&](const QString& format) { return formats.KnownLosslessFlag(format); });
    QString error;
    if (!SaveTradeList(run.argument(1), session->catalogName(), options.heading, groups, &error))
        return run.fail(run.argument(1), error);
    // The summary counts listings, not groups: groups of 3 and 4 listings give 7.
    int listed = 0;
    for (const TradeListGroup& group : groups)
        listed += group.listings.size();
    run.summary(QStringLiteral("listings written to ") + run.argument(1), listed);
    return kExitOk;
}

}  // namespace

CliCommand TradeListCommand() {
    return {QStringLiteral("trade-list"),
            {QStringLiteral("CATALOG.xml"), QStringLiteral("OUT.txt|OUT.html")},
            {{QStringLiteral("--filter"), QStringLiteral("NAME"),
              QStringLiteral("all, lossless-only (the default), lossy-only, need-lossless or "
                             "do-not-have")},
             {QStringLiteral("--types"), QStringLiteral("T,..."),
              QStringLiteral("only these types (Concert for listings without one)")}},
            QStringLiteral(
                "Writes the list of listings offered for trade, grouped by type and year, one\n"
                "line each: date, venue, show, length, source, grade, format. HTML when OUT\n"
                "ends in .html or .htm, plain text otherwise. The heading is the one kept by\n"
                "the window's File > Export As > Trade List."),
            RunTradeList};
}
