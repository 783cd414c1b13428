#pragma once

#include <QVector>
#include <pugixml.hpp>

class CatalogDocument;
class CliRun;

// The listings the window's tree shows with every type ticked and the filter "&All", in the
// tree's order: groups by their text (years, then the type groups), each group's listings by
// display name, letter case ignored; listings with the same name in document order.
// Wrong-dated listings are left out unless the window's settings show them; a listing
// without an ID, or with the ID of one before it, is not in the tree either.
QVector<pugi::xml_node> ListingsAsShown(const CatalogDocument& document, bool showWrongDate);

// The same with the window's own setting for wrong-dated listings.
QVector<pugi::xml_node> ListingsAsShown(CliRun& run, const CatalogDocument& document);
