/*
 * Checks the files of a catalog's listings against the checksum files in their folders. RunVerify
 * opens the catalog, verifies the listings that have folders and prints the failures. With
 * --record it also writes the passed verification into the listings and saves the catalog. The
 * counts of files come last and decide the exit code.
 */
#include <QDate>
#include <QDir>

#include "catalog/CatalogDocument.h"
#include "cli/CliRun.h"
#include "scan/FolderWork.h"
#include "scan/ListingVerification.h"
#include "session/CatalogSession.h"

namespace {

int RunVerify(CliRun& run) {
    const QString& catalogName = run.argument(0);
    CatalogSession* session = run.openCatalog(0);
    if (!session)
        return kExitError;
    CatalogDocument& document = session->document();
    VerifyOptions options;
    options.deep = run.hasOption(QStringLiteral("--deep"));

    WorkProgress progress;
    const QVector<ListingVerification> results =
        VerifyListings(ListingsWithFolders(document), options, progress);
    for (const VerifyRow& row : VerifyRows(results)) {
        if (!IsFailure(row.status))
            break;  // the failures come first
        run.out() << FileCheckStatusText(row.status) << ": "
                  << QDir::toNativeSeparators(row.folder + u'/' + row.file) << " (listing "
                  << row.listingId << "): " << row.details << "\n";
    }
    // Recording comes after the failures are printed, so they are shown even when the save fails.
    if (run.hasOption(QStringLiteral("--record"))) {
        // RecordVerified changes the document and returns what it recorded; when that is empty,
        // the catalog is not saved.
        const QStringList recorded = RecordVerified(document, results, QDate::currentDate());
        if (!recorded.isEmpty()) {
            session->setModified(true);
            if (!session->save())
                return run.fail(catalogName, run.dialogs().lastMessage());
        }
        run.summary(QStringLiteral("verified listings recorded"), recorded.size());
    }
    // Counted from the full results, since the loop above stops at the first row that is no
    // failure.
    const VerifyCounts counts = CountFiles(results);
    run.summary(QStringLiteral("ok"), counts.ok);
    run.summary(QStringLiteral("failed"), counts.failed);
    run.summary(QStringLiteral("missing"), counts.missing);
    run.summary(QStringLiteral("unchecked"), counts.unchecked);
    // One failed or missing file is enough: 0 failed and 2 missing give kExitDifferences.
    // Unchecked files alone leave kExitOk.
    return counts.failed + counts.missing > 0 ? kExitDifferences : kExitOk;
}

}  // namespace

// RunVerify asks for the options by these exact names.
CliCommand VerifyCommand() {
    return {QStringLiteral("verify"),
            {QStringLiteral("CATALOG.xml")},
            {{QStringLiteral("--deep"), QString(),
              QStringLiteral("also decode every FLAC file in full with its MD5 check")},
             {QStringLiteral("--record"), QString(),
              QStringLiteral("write Verified (today) into the listings that passed, and save")}},
            QStringLiteral(
                "Checks the files of every listing whose Stored is a folder that exists against\n"
                "the folder's checksum files: .md5 by the MD5 of each whole file, .ffp and .st5\n"
                "by the fingerprint in each FLAC file. Prints a line per file that differs or\n"
                "is missing, and the counts of files last. Exits with 3 when a file failed or\n"
                "is missing."),
            RunVerify};
}
