#pragma once

#include <QVector>
#include <pugixml.hpp>

// The catalog's children that opening it reads, by kind, collected in one walk over the
// catalog element's children (a catalog of 100,000 listings has as many children, so each
// walk costs; asking "/Catalog/Type" and "/Catalog/WebSource" of the document walks them
// all again for each).
struct CatalogContents {
    QVector<pugi::xml_node> listings;    // the `Item` elements, in document order
    QVector<pugi::xml_node> types;       // the `Type` elements, in document order
    QVector<pugi::xml_node> webSources;  // the `WebSource` elements, in document order
};

// Appends each of `count` children of a catalog to the list of its kind, in the order given.
void AppendByKind(const pugi::xml_node* children, size_t count, CatalogContents& contents);

// The children of `parent` with that element name, in document order. A catalog's types and
// web sources lie among a million listings, wherever the file has them: the walk goes from
// both ends at once, each end asking for the nodes and the names' text ahead of it (75 to
// 110 ms over a million listings, where pugixml's walk from one of that name to the next
// took 125 to 175).
QVector<pugi::xml_node> ChildrenNamed(pugi::xml_node parent, const char* name);
