/*
 * Adds the shows found under a folder to a catalog. RunScan opens the catalog, walks the folder
 * tree, matches what it finds with the listings and, unless it is a dry run, applies the result to
 * the document. It then goes through the candidates to print a line for each added or moved show
 * and to gather unknown formats. The catalog is saved last, and formats.ini is written after it.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "cli/CliRun.h"
#include "formats/FormatRegistry.h"
#include "scan/FolderWork.h"
#include "scan/ScanToCatalog.h"
#include "scan/ShowReader.h"
#include "session/CatalogSession.h"
#include "support/clsINI.h"

namespace {

int RunScan(CliRun& run) {
    const QString& root = run.argument(0);
    const QString& catalogName = run.argument(1);
    // isDir is false both for a plain file and for a path that does not exist; the exists test
    // picks the message.
    if (!QFileInfo(root).isDir())
        return run.fail(root, QFileInfo::exists(root) ? QStringLiteral("is not a folder")
                                                      : QStringLiteral("no such folder"));
    const bool dryRun = run.hasOption(QStringLiteral("--dry-run"));
    // Opened before the walk, so a catalog that cannot be opened ends the command without scanning
    // the tree.
    CatalogSession* session = run.openCatalog(1);
    if (!session)
        return kExitError;
    CatalogDocument& document = session->document();

    WorkProgress progress;
    const QVector<ScanCandidate> candidates =
        MatchWithCatalog(document, ScanFolderTree(root, progress));
    // Only new shows are added and only moved folders followed; a show that may be a
    // listing typed before is left for the window's preview to decide.
    const ScanApplied applied =
        dryRun ? ScanApplied() : ApplyScan(document, candidates, QDate::currentDate());
    FormatRegistry& formats = run.formats(!dryRun);
    // Holds each unknown format once, however many shows have it, thanks to the contains test in
    // the loop.
    QStringList newFormats;
    int added = 0, skipped = 0;
    for (const ScanCandidate& candidate : candidates) {
        const QString folder = QDir::toNativeSeparators(candidate.show.folder);
        // Candidates left unticked get no line of their own; they show up only in the skipped
        // count.
        if (!candidate.ticked) {
            ++skipped;
            continue;
        }
        // A moved show brings no new listing, so it counts as skipped although its listing's path
        // changes. It must not advance added, which also indexes the new identifiers.
        if (candidate.match == ScanMatch::Moved) {
            ++skipped;
            run.out() << "stored path of listing " << candidate.listingId << " "
                      << (dryRun ? "would be " : "") << "updated: " << candidate.storedBefore
                      << " -> " << folder << "\n";
            continue;
        }
        // The count so far is the index of this show's identifier: after two added shows, added is
        // 2 and the third identifier is read. This relies on addedIds following the order of the
        // candidates. In a dry run the list is empty, hence the fixed text.
        const QString id = dryRun ? QStringLiteral("(new)") : applied.addedIds.value(added);
        // The null node of a dry run tests as false below, so the show's date is printed in place
        // of the listing's name.
        const pugi::xml_node item = dryRun ? pugi::xml_node() : document.findItem(id);
        run.out() << (dryRun ? "would add " : "added ") << id << ": "
                  << (item ? DisplayName(item) : candidate.show.date.toString()) << " (" << folder
                  << ")\n";
        ++added;
        const QString& format = candidate.show.format;
        if (!format.isEmpty() && formats.FindFormat(format) < 0 && !newFormats.contains(format))
            newFormats << format;
    }
    for (const QString& format : newFormats)
        run.out() << "new format, added unclassified: " << format << "\n";
    // Without an added or updated listing neither branch runs, and the catalog is not saved again.
    if (dryRun) {
        run.out() << "dry run: " << catalogName << " and formats.ini were not changed\n";
    } else if (!applied.addedIds.isEmpty() || !applied.updatedIds.isEmpty()) {
        session->setModified(true);
        // Saving comes before the formats are written: when it fails, formats.ini stays as it was.
        if (!session->save())
            return run.fail(catalogName, run.dialogs().lastMessage());
        // Formats the window has not met are added unclassified, never asked about.
        for (const QString& format : newFormats)
            formats.FormatsFile()->WriteValue(QStringLiteral("Formats"), format,
                                              QStringLiteral("Unclassified"));
    }
    run.summary(QStringLiteral("added"), added);
    run.summary(QStringLiteral("skipped"), skipped);
    run.summary(QStringLiteral("new formats"), newFormats.size());
    return kExitOk;
}

}  // namespace

CliCommand ScanCommand() {
    return {QStringLiteral("scan"),
            {QStringLiteral("ROOT"), QStringLiteral("CATALOG.xml")},
            {{QStringLiteral("--dry-run"), QString(),
              QStringLiteral("tell what would be added; change nothing")}},
            QStringLiteral(
                "Walks the folder ROOT for shows (folders holding audio files; d1, d2, CD1 or\n"
                "Disc 2 subfolders are one show), reads each from its folder name, info file\n"
                "and FLAC headers, and adds the new ones to the catalog as listings stored in\n"
                "their folder. A show whose folder a listing names already is skipped; one a\n"
                "listing names under the same folder name elsewhere, where it is no more, gets\n"
                "that listing's stored path updated; one that may be a listing typed before\n"
                "(same date and venue) is skipped. Prints a line per added listing and the\n"
                "counts last."),
            RunScan};
}
