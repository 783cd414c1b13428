/*
 * Compares the listings of the user's catalog with those of a second collection and prints how
 * many are on either side or in both. The catalog is opened through the run's session; the other
 * file is read into an OtherCollection by the reader its guessed kind calls for. The comparison
 * returns indexes into the two lists, which serve for the optional names and the closing counts.
 */
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "cli/CliRun.h"
#include "compare/OtherCollection.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"

namespace {

int RunCompare(CliRun& run) {
    const QString list = run.optionValue(QStringLiteral("--list"));
    // hasOption keeps an absent option, whose value is also empty, apart from "--list=", which is
    // refused. Checked before any file is opened.
    if (run.hasOption(QStringLiteral("--list")) && list != QLatin1String("mine") &&
        list != QLatin1String("other") && list != QLatin1String("both"))
        return run.usageError(QStringLiteral("--list takes mine, other or both"));
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;

    // The other side is only read: not converted, not cleaned, its formats not registered.
    const QString otherPath = run.argument(1);
    OtherCollection other;
    QString error;
    bool read = false;
    switch (GuessOtherFileKind(otherPath)) {
        case OtherFileKind::Catalog:
            read = other.readCatalog(otherPath, &error);
            break;
        case OtherFileKind::Csv:
            // With false, the run's registry may not save its formats file.
            read = other.readCsv(otherPath, nullptr, run.formats(false), &error);
            break;
        case OtherFileKind::TradeList:
            read = other.readTradeList(otherPath, DateOrder::MonthFirst, &error);
            break;
    }
    if (!read)
        return run.fail(otherPath, error);

    // Kept in a variable because onlyMine and the first half of each pair in `both` are positions
    // in exactly this list.
    const QVector<pugi::xml_node> mine = session->document().listings();
    const CompareResult result = other.compareWith(mine);
    if (list == QLatin1String("mine")) {
        for (int i : result.onlyMine)
            run.out() << DisplayName(mine[i]) << '\n';
    } else if (list == QLatin1String("other")) {
        for (int j : result.onlyOther)
            run.out() << DisplayName(other.listings()[j]) << '\n';
    } else if (list == QLatin1String("both")) {
        // A match is named as the user's own catalog shows it, not as the other file does.
        for (const auto& pair : result.both)
            run.out() << DisplayName(mine[pair.first]) << '\n';
    }
    if (other.kind() == OtherCollection::Kind::TradeList)
        run.summary(QStringLiteral("lines skipped"), other.tradeList().skipped);
    run.summary(QStringLiteral("only in ") + run.argument(0), result.onlyMine.size());
    run.summary(QStringLiteral("only in ") + otherPath, result.onlyOther.size());
    run.summary(QStringLiteral("in both"), result.both.size());
    return kExitOk;
}

}  // namespace

// The two argument names also set the count RunCli insists on, so argument(0) and argument(1)
// exist when RunCompare is called.
CliCommand CompareCommand() {
    return {QStringLiteral("compare"),
            {QStringLiteral("MINE.xml"), QStringLiteral("OTHER")},
            {{QStringLiteral("--list"), QStringLiteral("mine|other|both"),
              QStringLiteral("print the display names of that set first")}},
            QStringLiteral(
                "Compares a catalog with another collection: a catalog, a CSV file or a text\n"
                "trade list (lines that start with a date). Listings are the same recording\n"
                "when their type, date and venue agree (case, accents and punctuation\n"
                "ignored); a line of a text list matches any type. OTHER is only read."),
            RunCompare};
}
