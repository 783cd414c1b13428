/*
 * Appends copies of another collection's listings to a catalog, giving each its own identifier and
 * a fresh added date.
 */
#include "compare/AddFromOther.h"

#include <limits>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"

QVector<pugi::xml_node> AddListingsFromOther(CatalogDocument& document,
                                             const QVector<pugi::xml_node>& others, QDate today) {
    QVector<pugi::xml_node> added;
    pugi::xml_node catalog = document.catalog();
    if (!catalog)
        return added;
    // Searched for once; later identifiers mostly just count up from it.
    qint32 id = GetNextID(document);
    for (pugi::xml_node other : others) {
        pugi::xml_node item = catalog.append_copy(other);
        // The copy still carries the other catalog's ID, which could clash with one here.
        SetAttributeText(item, "ID", QString::number(id));
        // At the end of the identifiers' range the rule finds a free one among those used.
        id = id == std::numeric_limits<qint32>::max() ? GetNextID(document) : id + 1;
        // Removed first, so a listing without a format does not keep the other collection's date.
        item.remove_attribute("DateAdded");
        if (!AttributeText(item, "Format").isEmpty())
            SetAttributeText(item, "DateAdded", today.toString(Qt::ISODate));
        added.push_back(item);
    }
    return added;
}
