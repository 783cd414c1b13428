#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <atomic>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "catalog/DateReader.h"

class CatalogDocument;
class CsvTable;
class FormatRegistry;

// Rows of a CSV file as new listings of a catalog. An import is worked out first (what it
// would add, skip and find wrong, changing nothing) and then applied in one go.

// The fields a column can go to: the listing's fields but its ID (imported listings get
// identifiers of their own), and "Date", a whole date read into Year, Month and Day.
const QStringList& CsvImportFields();

// The field each column of a header row names, empty for a column that names none: field
// names with letter case ignored, and the common other names ("Date", "City", "Location",
// "Media", "Medium", "Taper", "Trader", "Setlist", "Tracks", "Comments"). A "Date" column
// beside Year, Month or Day columns is not the recording's date and stays unmapped.
QStringList MapCsvColumns(const QStringList& header);

struct CsvImportOptions {
    QStringList columns;  // the field of each column from CsvImportFields(); empty: ignored
    bool headerRow = true;
    DateOrder dateOrder = DateOrder::MonthFirst;
};

struct CsvRowProblem {
    int row = 0;  // counted from 1, the header row included, as a spreadsheet counts
    QString reason;
};

struct CsvImportPlan {
    // The new listings of rows that follow one another, in row order, as the catalog's XML:
    // `Item` elements without an ID (they get theirs when the plan is applied), their fields
    // in the order of CsvImportFields. A million rows make a few texts, not a million.
    struct Batch {
        QByteArray xml;
        std::vector<qsizetype> items;  // where each listing's "<Item" ends in `xml`
    };
    std::vector<Batch> batches;  // in row order
    qsizetype listingCount() const;
    int duplicates = 0;  // rows skipped: the same recording, source and format is catalogued
    QVector<CsvRowProblem> problems;  // read with problems (and still imported)
    QStringList newFormats;           // formats the registry does not know, first met first
};

// Works out the import of the table's rows into the catalog. `today` is the DateAdded of a
// row that has a format when no column gives one.
// For planning off the window's thread: `rowsPlanned` hears of rows worked out (from several
// threads at once), and once `cancel` is set the planning stops; its plan is then incomplete.
struct CsvPlanWatch {
    std::function<void(int rows)> rowsPlanned;
    const std::atomic_bool* cancel = nullptr;
};

CsvImportPlan PlanCsvImport(const CsvTable& table, const CsvImportOptions& options,
                            const CatalogDocument& document, const FormatRegistry& formats,
                            const QDate& today, const CsvPlanWatch& watch = {});

// Appends the planned listings to the catalog, with identifiers after the largest. Each
// format new to the registry goes to `registerFormat` first (the window asks whether it is
// lossless; the command line adds it unclassified). Returns the new `Item` elements.
QVector<pugi::xml_node> ApplyCsvImport(const CsvImportPlan& plan, CatalogDocument& document,
                                       const std::function<void(const QString&)>& registerFormat);
