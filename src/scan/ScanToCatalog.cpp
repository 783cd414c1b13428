/*
 * Matches shows found on disk with the catalog's listings, then writes the chosen ones into the
 * document. MatchWithCatalog only reads: it indexes the listings once, and gives each show a
 * match, the listing's ID and a first tick. ApplyScan takes the candidates back, with ticks that
 * may have changed in between, and appends listings or rewrites `Stored`. Both sides compare
 * folders through StoredPath, so the text written by StoredText is recognised by the next scan.
 */
#include "scan/ScanToCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <limits>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/SameRecording.h"
#include "catalog/modXMLSubs.h"
#include "support/modGlobal.h"

QString StoredText(const QString& folder) {
    return QDir::toNativeSeparators(folder);
}

QString StoredPath(const QString& stored) {
    QString path = stored.trimmed();
    path.replace(u'\\', u'/');
    path = QDir::cleanPath(path);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

namespace {

// Expects a path from StoredPath: with a trailing slash the name would come out empty.
QString LastFolderName(const QString& path) {
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The listings by what a show can be matched with.
struct ListingIndex {
    QHash<QString, QString> byPath;            // stored path -> ID
    QHash<QString, QStringList> byFolderName;  // last folder of `Stored` -> IDs
    QHash<QString, QString> storedById;
    QHash<QString, QStringList> withoutFolderByKey;  // same-recording key -> IDs
    QHash<QString, QString> sourceById;

    // Each listing goes one of two ways: with a `Stored` it can be found by path or folder name,
    // without one only by its same-recording key. So a listing that has a folder is never offered
    // as SameRecording.
    explicit ListingIndex(const CatalogDocument& document) {
        for (pugi::xml_node item : document.listings()) {
            const QString id = AttributeText(item, "ID");
            const QString stored = AttributeText(item, "Stored");
            if (stored.trimmed().isEmpty()) {
                withoutFolderByKey[SameRecordingKey(item)] << id;
                sourceById.insert(id, AttributeText(item, "Source"));
                continue;
            }
            const QString path = StoredPath(stored);
            storedById.insert(id, stored);
            // When two listings name the same folder, the first in the catalog keeps the path;
            // byFolderName holds both.
            if (!byPath.contains(path))
                byPath.insert(path, id);
            byFolderName[LastFolderName(path)] << id;
        }
    }
};

// Must give the same key as SameRecordingKey(item) does for a listing, or withoutFolderByKey finds
// nothing. "Concert" is also the type ApplyScan gives new listings.
QString ShowKey(const ScannedShow& show) {
    return SameRecordingKey(u"Concert", show.date, show.venue);
}

// Two sources of one concert are two recordings: a typed source other than the show's
// keeps them apart.
bool SourcesAgree(const QString& typed, const QString& found) {
    // An empty source on either side agrees with anything; "sbd" agrees with "SBD", while "AUD"
    // and "SBD" do not.
    return typed.trimmed().isEmpty() || found.isEmpty() ||
           typed.trimmed().compare(found, Qt::CaseInsensitive) == 0;
}

}  // namespace

QVector<ScanCandidate> MatchWithCatalog(const CatalogDocument& document,
                                        const QVector<ScannedShow>& shows) {
    const ListingIndex index(document);
    QVector<ScanCandidate> candidates(shows.size());
    // IDs of listings already matched. Both passes add to it, and the second skips what it holds,
    // so a listing is not given to a second show there.
    QSet<QString> claimed;
    // Exact folders first, so that a same-named folder elsewhere cannot take their listing.
    for (int i = 0; i < shows.size(); ++i) {
        candidates[i].show = shows[i];
        const QString id = index.byPath.value(StoredPath(shows[i].folder));
        if (!id.isEmpty()) {
            candidates[i].match = ScanMatch::AlreadyCatalogued;
            candidates[i].listingId = id;
            claimed.insert(id);
        }
    }
    // Takes the first unclaimed listing whose last folder name equals the show's. For a listing
    // stored in "E:/old/a", a show in "F:/new/a" matches, and is ticked only if "E:/old/a" is
    // gone. If it is still there, the show stays Moved but unticked and is not tried as
    // SameRecording.
    const auto matchMoved = [&](ScanCandidate& candidate) {
        const QString name = LastFolderName(StoredPath(candidate.show.folder));
        for (const QString& id : index.byFolderName.value(name)) {
            if (claimed.contains(id))
                continue;
            claimed.insert(id);
            candidate.match = ScanMatch::Moved;
            candidate.listingId = id;
            candidate.storedBefore = index.storedById.value(id);
            candidate.ticked = !QFileInfo(StoredPath(candidate.storedBefore)).isDir();
            return true;
        }
        return false;
    };
    // The key is made from date and venue, so a show without a date is not compared: the venue
    // alone would join different nights.
    const auto matchSameRecording = [&](ScanCandidate& candidate) {
        if (candidate.show.date.isEmpty())
            return false;
        for (const QString& id : index.withoutFolderByKey.value(ShowKey(candidate.show))) {
            if (claimed.contains(id) ||
                !SourcesAgree(index.sourceById.value(id), candidate.show.source))
                continue;
            claimed.insert(id);
            candidate.match = ScanMatch::SameRecording;
            candidate.listingId = id;
            return true;
        }
        return false;
    };
    // The order of the tests matters: a folder name is tried before date and venue, and only a
    // show that fails both stays New and is ticked. A SameRecording match stays unticked, because
    // ticking it adds a second listing beside the one it matched.
    for (ScanCandidate& candidate : candidates) {
        if (candidate.match == ScanMatch::New && !matchMoved(candidate) &&
            !matchSameRecording(candidate))
            candidate.ticked = true;
    }
    return candidates;
}

namespace {

void SetIfGiven(pugi::xml_node item, const char* name, const QString& value) {
    if (!value.isEmpty())
        SetAttributeText(item, name, value);
}

void SetTextIfGiven(pugi::xml_node item, const char* name, const QString& text) {
    if (text.isEmpty())
        return;
    // append_child adds an element without looking for one of that name, so this is meant for a
    // listing just created.
    SetElementText(item.append_child(name), EscapeText(text));
}

// Writes only what was read, so unknown fields get no attribute from here. The date parts stand
// alone: year 1977, month 5 and day 0 give `Year` and `Month` but no `Day`.
void FillListing(pugi::xml_node item, const ScannedShow& show, const QDate& today) {
    if (show.date.year > 0)
        SetAttributeText(item, "Year", QString::number(show.date.year));
    if (show.date.month > 0)
        SetAttributeText(item, "Month", QString::number(show.date.month));
    if (show.date.day > 0)
        SetAttributeText(item, "Day", QString::number(show.date.day));
    SetIfGiven(item, "Venue", show.venue);
    SetIfGiven(item, "Length", show.length);
    SetIfGiven(item, "Source", show.source);
    SetIfGiven(item, "Seeder", show.seeder);
    SetAttributeText(item, "Stored", StoredText(show.folder));
    if (!show.format.isEmpty()) {
        // The day a format is first given to a listing is the day it was added.
        SetAttributeText(item, "Format", show.format);
        SetAttributeText(item, "DateAdded", today.toString(Qt::ISODate));
    }
    SetTextIfGiven(item, "SetList", show.setList);
    SetTextIfGiven(item, "Notes", show.notes);
}

// Identifiers for `count` new listings: one more than the largest, counting up; when that
// would leave the 32-bit range, each is asked for the way a single new listing is.
class IdSource {
  public:
    explicit IdSource(const CatalogDocument& document)
        : document_(document), next_(LargestIdNumber(document) + 1) {}
    qint32 take() {
        // ApplyScan appends each listing before it takes the next ID, so GetNextID sees a document
        // that already holds the earlier ones.
        if (next_ > std::numeric_limits<qint32>::max())
            return GetNextID(document_);
        return qint32(next_++);
    }

  private:
    const CatalogDocument& document_;
    // 64 bits wide, so that it can hold 2147483648, the number after the largest qint32, and
    // take() can notice that the range is used up.
    qint64 next_;
};

}  // namespace

ScanApplied ApplyScan(CatalogDocument& document, const QVector<ScanCandidate>& candidates,
                      const QDate& today) {
    ScanApplied applied;
    // Reads the largest ID once, before anything is added: if it is 41, the new listings get 42,
    // 43 and so on.
    IdSource ids(document);
    for (const ScanCandidate& candidate : candidates) {
        if (!candidate.ticked)
            continue;
        switch (candidate.match) {
            case ScanMatch::New:
            // A ticked SameRecording show becomes a listing of its own; the listing it matched is
            // left as it was.
            case ScanMatch::SameRecording: {
                const qint32 id = ids.take();
                pugi::xml_node item = AppendNewListing(document, id, QStringLiteral("Concert"));
                FillListing(item, candidate.show, today);
                applied.addedIds << QString::number(id);
                applied.addedItems << item;
                break;
            }
            case ScanMatch::Moved: {
                pugi::xml_node item = document.findItem(candidate.listingId);
                // A listing that can no longer be found is passed over and not reported in
                // updatedIds.
                if (!item)
                    break;
                SetAttributeText(item, "Stored", StoredText(candidate.show.folder));
                applied.updatedIds << candidate.listingId;
                break;
            }
            case ScanMatch::AlreadyCatalogued:
                break;
        }
    }
    return applied;
}
