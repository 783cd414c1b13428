#include "cli/CliListings.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "cli/CliRun.h"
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
        shown.push_back(
            {GroupText(AttributeText(item, "Type"), ListingYear(item)), DisplayName(item), item});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        const int groups = a.group.compare(b.group, Qt::CaseInsensitive);
        if (groups != 0)
            return groups < 0;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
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
