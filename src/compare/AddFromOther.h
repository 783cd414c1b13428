#pragma once

#include <QDate>
#include <QVector>
#include <pugixml.hpp>

class CatalogDocument;

// Copies of another collection's listings appended to this catalog as new listings: each
// gets a new identifier, and the day it was added is today when it has a format (the day a
// format was first chosen here), none otherwise. Returns the new listings in order.
QVector<pugi::xml_node> AddListingsFromOther(CatalogDocument& document,
                                             const QVector<pugi::xml_node>& others, QDate today);
