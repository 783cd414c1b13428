#include "catalog/CatalogContents.h"

#include <cstring>

#include "catalog/CatalogDocument.h"

CatalogContents ReadCatalogContents(pugi::xml_node catalog) {
    CatalogContents contents;
    QVector<pugi::xml_node> children;
    AppendChildren(catalog, children);
    contents.listings.reserve(children.size());
    for (const pugi::xml_node child : children) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (std::strcmp(name, "Item") == 0)
            contents.listings.append(child);
        else if (std::strcmp(name, "Type") == 0)
            contents.types.append(child);
        else if (std::strcmp(name, "WebSource") == 0)
            contents.webSources.append(child);
    }
    return contents;
}
