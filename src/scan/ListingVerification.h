#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "scan/ChecksumVerifier.h"

class CatalogDocument;
class WorkProgress;

// A listing whose `Stored` names a folder that exists.
struct VerifyTarget {
    QString listingId;
    QString title;   // the listing's display name
    QString folder;  // absolute
};

struct ListingVerification {
    VerifyTarget target;
    FolderVerification result;
};

// The listings of the catalog (or those of `onlyIds`, when given) whose `Stored` is an
// existing folder, in catalog order.
QVector<VerifyTarget> ListingsWithFolders(const CatalogDocument& document,
                                          const QStringList& onlyIds = {});

// Verifies each target's folder on worker threads, one folder per thread. After a cancel
// the targets not begun are left out and the one being checked is marked cancelled.
QVector<ListingVerification> VerifyListings(const QVector<VerifyTarget>& targets,
                                            const VerifyOptions& options, WorkProgress& progress,
                                            int threads = 0);

// Files counted by outcome: failed is a mismatch, unchecked is not listed, no checksum
// file or not checkable.
struct VerifyCounts {
    int ok = 0;
    int failed = 0;
    int missing = 0;
    int unchecked = 0;
};
VerifyCounts CountFiles(const QVector<ListingVerification>& results);

// Writes `Verified` (today, "YYYY-MM-DD") into every listing that passed; the IDs of the
// listings written.
QStringList RecordVerified(CatalogDocument& document, const QVector<ListingVerification>& results,
                           const QDate& today);

// One row per file, failures first (mismatch, missing, then the unchecked kinds, then OK),
// each group in catalog and file order.
struct VerifyRow {
    QString listingId;
    QString title;
    QString folder;
    QString file;
    FileCheckStatus status;
    QString details;
};
QVector<VerifyRow> VerifyRows(const QVector<ListingVerification>& results);
// Where a status is put among the rows: 0 first.
int StatusOrder(FileCheckStatus status);

// The results as plain text: a line per file, failures first, then the totals.
QString VerifyReportText(const QVector<ListingVerification>& results);
