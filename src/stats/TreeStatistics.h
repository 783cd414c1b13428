#pragma once

#include <QString>
#include <QVector>
#include <pugixml.hpp>

#include "stats/frmStatistics.h"

class CatalogDocument;
class CatalogTree;
class FormatRegistry;
class WindowDialogs;
class clsINI;
class QWidget;

// The listings the tree shows (with the filter box's text, those in view), in the tree's
// order; a node whose listing the catalog no longer holds is passed over.
QVector<pugi::xml_node> ShownListings(const CatalogTree& tree, const CatalogDocument& document);

// Makes the year's group the tree's current node and opens it; false when the tree has no
// group of that year.
bool SelectYearGroup(CatalogTree& tree, qint64 year);

// What the statistics window counts and where it shows a year: the tree and the catalog of
// the main window, each format's class from its registry (which asks about a format it does
// not know, as the category lists do).
StatisticsSource TreeStatisticsSource(CatalogTree& tree, const CatalogDocument& document,
                                      FormatRegistry& formats);

// The statistics window, shown modally over `parent`; its place is kept when it closes.
void ShowStatistics(WindowDialogs& dialogs, clsINI& settings, const QString& programFolder,
                    StatisticsSource source, QWidget* parent);
