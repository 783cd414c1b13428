#include "cli/CliListings.h"

#include <QSet>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "cli/CliRun.h"
#include "support/ParallelFor.h"
#include "support/TextOrder.h"
#include "support/clsINI.h"

namespace {

// The text of the tree's group node of a listing's type.
QString GroupText(const QString& type, qint64 year) {
    static const QHash<QString, QString> groups = {
        {QStringLiteral("Album"), QStringLiteral("Albums")},
        {QStringLiteral("Bootleg"), QStringLiteral("Bootlegs")},
        {QStringLiteral("Interview"), QStringLiteral("Interviews")},
        {QStringLiteral("Outtakes"), QStringLiteral("Outtakes")},
        {QStringLiteral("Video"), QStringLiteral("Videos")}};
    if (type.isEmpty() || type == QLatin1String("Concert"))
        return QString::number(year);
    return groups.value(type, type);
}

struct Shown {
    QString group;
    QString name;
    pugi::xml_node item;
};

}  // namespace

QVector<pugi::xml_node> ListingsAsShown(const CatalogDocument& document, bool showWrongDate) {
    std::vector<Shown> shown;
    QSet<QString> ids;
    for (const pugi::xml_node& item : document.listings()) {
        const QString id = AttributeText(item, "ID");
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        if (IsWrongDate(item) && !showWrongDate)
            continue;
        shown.push_back({QString(), QString(), item});
    }
    // The texts are made, and sorted, on every core (the catalog is only read).
    const int count = int(shown.size());
    ParallelFor(count, RangeCount(count, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Shown& listing = shown[size_t(i)];
            listing.group =
                GroupText(AttributeText(listing.item, "Type"), ListingYear(listing.item));
            listing.name = DisplayName(listing.item);
        }
    });
    // By name, then by group: each sort keeps the order of equal texts, so the listings go
    // by group, and by name within a group, as in the tree.
    ParallelStableSortByFoldedText(shown,
                                   [](const Shown& listing) { return QStringView(listing.name); });
    ParallelStableSortByFoldedText(shown,
                                   [](const Shown& listing) { return QStringView(listing.group); });
    QVector<pugi::xml_node> items;
    items.reserve(qsizetype(shown.size()));
    for (const Shown& listing : shown)
        items.append(listing.item);
    return items;
}

QVector<pugi::xml_node> ListingsAsShown(CliRun& run, const CatalogDocument& document) {
    const bool showWrongDate =
        run.settings().ReadBool(QStringLiteral("Settings"), QStringLiteral("WrongDate"), true);
    return ListingsAsShown(document, showWrongDate);
}
