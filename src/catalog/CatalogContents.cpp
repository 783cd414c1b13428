/*
 * Sorts a catalog's child nodes by element name. One path takes an array of children and appends
 * each to the list of its kind; the other walks one parent from both ends and joins the two finds
 * into one list in document order.
 */
#include "catalog/CatalogContents.h"

#include <algorithm>
#include <cstring>

#include "catalog/SiblingWalk.h"

namespace {
enum class ChildKind : char { Other, Listing, Type, WebSource };

ChildKind KindOf(pugi::xml_node child) {
    // Names alone do not decide: a processing instruction such as <?Type?> has a name too.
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
        // Comments, text and unknown elements land in no list, so the lists may hold fewer than
        // `count` nodes.
        case ChildKind::Other:
            break;
    }
}
}  // namespace

void AppendByKind(const pugi::xml_node* children, size_t count, CatalogContents& contents) {
    for (size_t i = 0; i < count; ++i)
        Append(contents, KindOf(children[i]), children[i]);
}

QVector<pugi::xml_node> ChildrenNamed(pugi::xml_node parent, const char* name) {
    // The names lie in the document's text, in document order as the nodes do: each end
    // asks for the text a few listings ahead of the name it reads, as for the nodes.
    const auto named = [name](pugi::xml_node child, int ahead) {
        const char* text = child.name();
#if defined(__GNUC__) || defined(__clang__)
        // Only a hint to the processor: an address beyond the text does not fault.
        for (int line = 0; line < 8; ++line)
            __builtin_prefetch(text + ahead + 64 * line);
#endif
        return child.type() == pugi::node_element && std::strcmp(text, name) == 0;
    };
    QVector<pugi::xml_node> front, back;
    WalkFromBothEnds(
        parent,
        [&](pugi::xml_node child) {
            if (named(child, sibling_walk::kAhead))
                front.append(child);
        },
        [&](pugi::xml_node child) {
            // The eight lines span 512 bytes upwards, so starting 512 lower makes them end kAhead
            // below the name.
            if (named(child, -sibling_walk::kAhead - 512))
                back.append(child);
        });
    // The back end found its nodes last to first: T9, T7 becomes T7, T9.
    std::reverse(back.begin(), back.end());
    return front + back;
}
