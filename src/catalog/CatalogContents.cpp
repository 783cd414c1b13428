#include "catalog/CatalogContents.h"

#include <cstring>

namespace {
enum class ChildKind : char { Other, Listing, Type, WebSource };

ChildKind KindOf(pugi::xml_node child) {
    if (child.type() != pugi::node_element)
        return ChildKind::Other;
    const char* name = child.name();
    if (std::strcmp(name, "Item") == 0)
        return ChildKind::Listing;
    if (std::strcmp(name, "Type") == 0)
        return ChildKind::Type;
    if (std::strcmp(name, "WebSource") == 0)
        return ChildKind::WebSource;
    return ChildKind::Other;
}

void Append(CatalogContents& contents, ChildKind kind, pugi::xml_node child) {
    switch (kind) {
        case ChildKind::Listing:
            contents.listings.append(child);
            break;
        case ChildKind::Type:
            contents.types.append(child);
            break;
        case ChildKind::WebSource:
            contents.webSources.append(child);
            break;
        case ChildKind::Other:
            break;
    }
}
}  // namespace

void AppendByKind(const pugi::xml_node* children, size_t count, CatalogContents& contents) {
    for (size_t i = 0; i < count; ++i)
        Append(contents, KindOf(children[i]), children[i]);
}
