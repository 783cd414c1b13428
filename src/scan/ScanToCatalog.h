#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <pugixml.hpp>

#include "scan/ShowReader.h"

class CatalogDocument;

// How a show found on disk stands to the catalog.
enum class ScanMatch {
    New,                // no listing knows it: it can be added
    AlreadyCatalogued,  // a listing's `Stored` names its folder: nothing to do
    Moved,              // a listing's `Stored` names a folder of the same name elsewhere
    SameRecording       // a listing without a folder is the same recording (date and venue)
};

struct ScanCandidate {
    ScannedShow show;
    ScanMatch match = ScanMatch::New;
    QString listingId;     // the listing it matched, for all but New
    QString storedBefore;  // Moved: the `Stored` the listing has now
    // What the preview ticks at first: New shows, and moved ones whose old folder is gone
    // (a folder of the same name that is still there is a second copy, not a move).
    bool ticked = false;
};

// Sets each show against the catalog's listings. A listing is matched by one show at most,
// and an exact `Stored` goes before a folder of the same name.
QVector<ScanCandidate> MatchWithCatalog(const CatalogDocument& document,
                                        const QVector<ScannedShow>& shows);

struct ScanApplied {
    QStringList addedIds;                // the new listings, in order
    QVector<pugi::xml_node> addedItems;  // their elements
    QStringList updatedIds;  // the listings whose `Stored` was set to the show's new folder
};

// Adds the ticked New and SameRecording shows as listings, and points the ticked Moved
// listings at their new folder. Nothing else of an existing listing is touched.
ScanApplied ApplyScan(CatalogDocument& document, const QVector<ScanCandidate>& candidates,
                      const QDate& today);

// The `Stored` text of a folder, and a stored text as a path to compare (separators of any
// system, no trailing separator).
QString StoredText(const QString& folder);
QString StoredPath(const QString& stored);
