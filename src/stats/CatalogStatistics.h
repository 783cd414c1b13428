#pragma once

#include <QString>
#include <QVector>
#include <array>
#include <pugixml.hpp>

#include "lists/ListCategory.h"

// How a listing's copy stands in the split by format. A wrong-dated listing stands apart,
// whatever its format (the tree treats it as a listing without one and the year totals do
// not count it); the others go by their format's lossless flag in the format registry.
enum class FormatClass { Lossless = 0, Lossy, Unclassified, NoFormat, WrongDate };
constexpr int kFormatClassCount = 5;
// "Lossless", "Lossy", "Unclassified", "No format", "Wrong date".
QString FormatClassName(FormatClass formatClass);

struct NamedCount {
    QString name;
    int count = 0;
    bool operator==(const NamedCount& other) const {
        return name == other.name && count == other.count;
    }
};

struct YearCount {
    qint64 year = 0;
    int count = 0;
    bool operator==(const YearCount& other) const {
        return year == other.year && count == other.count;
    }
};

// Listings whose copy was added in one month.
struct MonthCount {
    int year = 0;
    int month = 0;  // 1 to 12
    int count = 0;
    bool operator==(const MonthCount& other) const {
        return year == other.year && month == other.month && count == other.count;
    }
};

// The concerts of one decade as the "Need Lossless" list places them: those with no format
// or a lossy one need a lossless copy; wrong-dated ones and formats of neither class are not
// considered.
struct DecadeShare {
    qint64 decade = 0;  // 1990 for the years 1990 to 1999
    int needLossless = 0;
    int considered = 0;
    // In percent; 0 when no concert of the decade is considered.
    double percent() const { return considered > 0 ? 100.0 * needLossless / considered : 0; }
    bool operator==(const DecadeShare& other) const {
        return decade == other.decade && needLossless == other.needLossless &&
               considered == other.considered;
    }
};

// What a set of listings holds, counted in one pass. Tables of names list the most frequent
// first (equal counts in alphabetical order, letter case ignored).
struct CatalogStatistics {
    int listings = 0;
    // Concerts (type "Concert" or none) by their tree group's year, ascending; a concert
    // without a year is undated instead.
    QVector<YearCount> concertsPerYear;
    int undatedConcerts = 0;
    // By type name; a listing without a type counts as "Concert".
    QVector<NamedCount> types;
    std::array<int, kFormatClassCount> formatClasses{};
    // By format name, for the listings not marked wrong-dated that name a format.
    QVector<NamedCount> formats;
    // By the month of DateAdded, ascending; months without listings left out.
    QVector<MonthCount> addedPerMonth;
    int withoutDateAdded = 0;     // no DateAdded, or an empty one
    int unreadableDateAdded = 0;  // a DateAdded that names no month of a year
    // The ten most frequent non-empty values.
    QVector<NamedCount> venues, seeders, sources;
    // Decades with at least one dated concert, ascending.
    QVector<DecadeShare> decades;

    int formatClassCount(FormatClass formatClass) const {
        return formatClasses[size_t(formatClass)];
    }
};

constexpr int kTopCount = 10;

// Counts the listings. `losslessFlag` is asked once per format name that a listing not
// marked wrong-dated names, in the order the names first appear, on the calling thread (the
// format registry's look-up may ask the user about a new format).
CatalogStatistics CountStatistics(const QVector<pugi::xml_node>& listings,
                                  const LosslessFlagLookup& losslessFlag);

// The years from the first to the last with their counts, years without concerts at 0; the
// years with concerts alone when that range would be longer than `maxYears`.
QVector<YearCount> YearsWithGaps(const QVector<YearCount>& years, int maxYears = 200);
// The same for months.
QVector<MonthCount> MonthsWithGaps(const QVector<MonthCount>& months, int maxMonths = 1200);
