/*
 * Checks the folders that catalog listings are stored in and turns the outcome into totals, sorted
 * rows, a text report and a `Verified` date. ListingsWithFolders copies what a check needs out of
 * the document, so the worker threads in VerifyListings work on plain targets and never touch the
 * XML. The results come back in target order, and the later steps rely on that order.
 * RecordVerified alone changes the document.
 */
#include "scan/ListingVerification.h"

#include <QFileInfo>
#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "scan/FolderWork.h"
#include "scan/ScanToCatalog.h"

QVector<VerifyTarget> ListingsWithFolders(const CatalogDocument& document,
                                          const QStringList& onlyIds) {
    QVector<VerifyTarget> targets;
    for (pugi::xml_node item : document.listings()) {
        const QString id = AttributeText(item, "ID");
        // An empty `onlyIds` means no filter, so a caller with nothing selected gets the whole
        // catalog.
        if (!onlyIds.isEmpty() && !onlyIds.contains(id))
            continue;
        const QString stored = AttributeText(item, "Stored");
        if (stored.trimmed().isEmpty())
            continue;
        // StoredPath makes the separators uniform first, so a `Stored` written with backslashes is
        // found too. A path that names a file fails isDir and is left out.
        const QFileInfo folder(StoredPath(stored));
        if (folder.isDir())
            targets.append({id, DisplayName(item), folder.absoluteFilePath()});
    }
    return targets;
}

QVector<ListingVerification> VerifyListings(const QVector<VerifyTarget>& targets,
                                            const VerifyOptions& options, WorkProgress& progress,
                                            int threads) {
    progress.setTotal(targets.size());
    // Both vectors get their full size before the threads start: each job then writes only slot i,
    // and no append can move the elements under another thread.
    QVector<ListingVerification> results(targets.size());
    QVector<char> begun(targets.size(), 0);
    RunFolderWork(
        targets.size(), progress,
        [&](int i) {
            // Set before the check, not after it, so that a folder interrupted by a cancel is
            // still reported.
            begun[i] = 1;
            progress.setCurrent(targets[i].title);
            results[i] = {targets[i],
                          VerifyFolder(targets[i].folder, options, progress.cancelFlag())};
        },
        threads);
    // Closes the gaps left by targets that were not begun and keeps the order: if 0, 1 and 3 of
    // five were begun, the result holds those three in that order.
    QVector<ListingVerification> done;
    for (int i = 0; i < results.size(); ++i)
        if (begun[i])
            done.append(std::move(results[i]));
    return done;
}

VerifyCounts CountFiles(const QVector<ListingVerification>& results) {
    VerifyCounts counts;
    for (const ListingVerification& listing : results) {
        for (const FileCheck& file : listing.result.files) {
            switch (file.status) {
                case FileCheckStatus::Ok:
                    ++counts.ok;
                    break;
                case FileCheckStatus::Mismatch:
                    ++counts.failed;
                    break;
                case FileCheckStatus::Missing:
                    ++counts.missing;
                    break;
                case FileCheckStatus::NotListed:
                case FileCheckStatus::NoChecksumFile:
                case FileCheckStatus::NotCheckable:
                    ++counts.unchecked;
                    break;
            }
        }
    }
    return counts;
}

QStringList RecordVerified(CatalogDocument& document, const QVector<ListingVerification>& results,
                           const QDate& today) {
    QStringList recorded;
    const QString day = today.toString(Qt::ISODate);
    for (const ListingVerification& listing : results) {
        if (!listing.result.passed())
            continue;
        // The listing is looked up again by its ID; when it is not found, nothing is written and
        // its ID is not returned.
        pugi::xml_node item = document.findItem(listing.target.listingId);
        if (!item)
            continue;
        SetAttributeText(item, "Verified", day);
        recorded << listing.target.listingId;
    }
    return recorded;
}

int StatusOrder(FileCheckStatus status) {
    switch (status) {
        case FileCheckStatus::Mismatch:
            return 0;
        case FileCheckStatus::Missing:
            return 1;
        case FileCheckStatus::NotListed:
            return 2;
        case FileCheckStatus::NoChecksumFile:
            return 3;
        case FileCheckStatus::NotCheckable:
            return 4;
        case FileCheckStatus::Ok:
            return 5;
    }
    return 5;
}

QVector<VerifyRow> VerifyRows(const QVector<ListingVerification>& results) {
    QVector<VerifyRow> rows;
    for (const ListingVerification& listing : results)
        for (const FileCheck& file : listing.result.files)
            rows.append({listing.target.listingId, listing.target.title, listing.target.folder,
                         file.file, file.status, file.details.join(QStringLiteral("; "))});
    // The sort has to be stable, because the rows were added in catalog and file order and the
    // comparison looks at the status alone. Ok, Missing A, Mismatch, Missing B becomes Mismatch,
    // Missing A, Missing B, Ok.
    std::stable_sort(rows.begin(), rows.end(), [](const VerifyRow& a, const VerifyRow& b) {
        return StatusOrder(a.status) < StatusOrder(b.status);
    });
    return rows;
}

QString VerifyReportText(const QVector<ListingVerification>& results) {
    QString text;
    // One arg call fills all four places at once, so a "%1" inside a title or file name stays as
    // it is.
    for (const VerifyRow& row : VerifyRows(results))
        text += QStringLiteral("%1\t%2\t%3\t%4\r\n")
                    .arg(FileCheckStatusText(row.status), row.title, row.folder + u'/' + row.file,
                         row.details);
    const VerifyCounts counts = CountFiles(results);
    text += QStringLiteral("ok: %1, failed: %2, missing: %3, unchecked: %4\r\n")
                .arg(counts.ok)
                .arg(counts.failed)
                .arg(counts.missing)
                .arg(counts.unchecked);
    return text;
}
