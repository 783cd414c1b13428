/*
 * Writes the listings of one catalog to a web page from the command line. RunExportHtml opens the
 * catalog, makes a key and an image key for each listing shown, and hands these pairs with the
 * document to WebPageListings, whose result SaveWebPage writes. ExportHtmlCommand describes the
 * command and carries RunExportHtml as its last member.
 */
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "cli/CliListings.h"
#include "cli/CliRun.h"
#include "export/WebPage.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"

namespace {

int RunExportHtml(CliRun& run) {
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;
    const CatalogDocument& document = session->document();
    // Only read: formats the program does not know count as unclassified and stay out of
    // formats.ini.
    FormatRegistry& formats = run.formats(false);
    QStringList keys;
    QStringList images;
    for (const pugi::xml_node& item : ListingsAsShown(run, document)) {
        const QString format = AttributeText(item, "Format");
        // Adding the name here lets the image lookup below and the lossless lookup of
        // WebPageListings work with a format the registry holds.
        if (!format.isEmpty() && formats.FindFormat(format) < 0)
            formats.AddFormat(format, QStringLiteral("Unclassified"), false);
        // The key is the letter s before the identifier: listing 12 becomes "s12".
        keys << QStringLiteral("s") + AttributeText(item, "ID");
        images << formats.GetListingImageKey(format, IsWrongDate(item));
    }
    QVector<WebPageNode> nodes;
    // Both lists grew by one entry per listing, so one index pairs a key with its image.
    for (qsizetype i = 0; i < keys.size(); ++i)
        nodes.append({keys[i], images[i]});
    const QVector<WebPageListing> listings = WebPageListings(
        nodes, document, [&](const QString& format) { return formats.GetLosslessFlag(format); });

    WebPageOptions options;
    options.formatColumn = run.hasOption(QStringLiteral("--format"));
    options.setList = run.hasOption(QStringLiteral("--set-list"));
    options.comments = run.hasOption(QStringLiteral("--comments"));
    options.notes = run.hasOption(QStringLiteral("--notes"));
    QString error;
    if (!SaveWebPage(run.argument(1), WebPageTitle(session->catalogName()), listings, options,
                     &error))
        return run.fail(run.argument(1), error);
    run.summary(QStringLiteral("listings written to ") + run.argument(1), listings.size());
    return kExitOk;
}

}  // namespace

// The order of the arguments counts: RunExportHtml reads the catalog as argument 0 and the page as
// argument 1, and asks for the options by these same names.
CliCommand ExportHtmlCommand() {
    return {QStringLiteral("export-html"),
            {QStringLiteral("CATALOG.xml"), QStringLiteral("OUT.html")},
            {{QStringLiteral("--format"), QString(), QStringLiteral("a column of the formats")},
             {QStringLiteral("--set-list"), QString(), QStringLiteral("each listing's set list")},
             {QStringLiteral("--comments"), QString(), QStringLiteral("each listing's comments")},
             {QStringLiteral("--notes"), QString(), QStringLiteral("each listing's notes")}},
            QStringLiteral(
                "Writes the catalog as a web page, as the window's File > Export As > Webpage:\n"
                "the listings the window shows with every type ticked and the filter \"All\"\n"
                "that have a format and no wrong date."),
            RunExportHtml};
}
