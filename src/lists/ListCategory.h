#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

class CatalogDocument;

// The category lists of the View menu, by the index of their menu entry.
enum class ListType { Lossless = 0, Lossy = 1, NeedLossless = 2, DoNotHave = 3 };

// Where one listing of the tree stands for a category list.
struct ListPlacement {
    bool counted = false;  // it is considered: no format, or a lossless or lossy one
    bool listed = false;   // it belongs to the list
};

// A format's lossless flag: 1 lossless, 2 lossy, 0 not classified.
using LosslessFlagLookup = std::function<int(const QString& formatName)>;

// Places a listing by its tree image key: "Unchecked" (no format), "WrongDate" or
// "Format" + the format's name. Wrong-dated listings and formats of neither class are
// neither counted nor listed.
ListPlacement PlaceInList(ListType list, const QString& imageKey,
                          const LosslessFlagLookup& losslessFlag);

// A menu caption without its access-key marks: "&Need Lossless" gives "Need Lossless".
QString WithoutAccessKeys(const QString& caption);

// The list window's title: "List: Need Lossless - 4 out of 10".
QString ListCaption(const QString& menuCaption, int listed, int counted);

// The file name the export proposes: "Need Lossless.txt".
QString ListExportFileName(const QString& menuCaption);

// Alphabetical order with letter case ignored; entries that differ only in case keep the
// order they came in.
void SortListEntries(QStringList& entries);
