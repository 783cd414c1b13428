#include "catalog/CatalogContents.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "support/ParallelFor.h"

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

CatalogContents ReadCatalogContents(pugi::xml_node catalog) {
    QVector<pugi::xml_node> children;
    AppendChildren(catalog, children);
    // Reading a child's kind waits on memory for nearly every child of a large catalog, so
    // the kinds are read on every core; the walk itself can only go one sibling after the
    // other.
    const int count = int(children.size());
    std::vector<ChildKind> kinds(size_t(count), ChildKind::Other);
    ParallelFor(count, RangeCount(count, 20000), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            kinds[size_t(i)] = KindOf(children[i]);
    });
    CatalogContents contents;
    contents.listings.reserve(
        qsizetype(std::count(kinds.begin(), kinds.end(), ChildKind::Listing)));
    for (int i = 0; i < count; ++i)
        Append(contents, kinds[size_t(i)], children[i]);
    return contents;
}

void AppendByKind(const pugi::xml_node* children, size_t count, CatalogContents& contents) {
    for (size_t i = 0; i < count; ++i)
        Append(contents, KindOf(children[i]), children[i]);
}
