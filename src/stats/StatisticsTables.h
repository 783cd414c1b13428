#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "stats/CatalogStatistics.h"

class CsvWriter;

// One table of the statistics as the window, its CSV files and the command line show it:
// a title, the columns' headings, and rows of cells (a name or a year first, then counts).
struct StatisticsTable {
    QString title;
    QStringList headings;
    QVector<QStringList> rows;
};

// The titles, in the order StatisticsTables lists them.
namespace StatisticsTitle {
inline const QString Years = QStringLiteral("Concerts per year");
inline const QString Types = QStringLiteral("Types");
inline const QString FormatClasses = QStringLiteral("Format classes");
inline const QString Formats = QStringLiteral("Formats");
inline const QString AddedPerMonth = QStringLiteral("Added per month");
inline const QString Venues = QStringLiteral("Top venues");
inline const QString Seeders = QStringLiteral("Top seeders");
inline const QString Sources = QStringLiteral("Top sources");
inline const QString Decades = QStringLiteral("Need lossless per decade");
}  // namespace StatisticsTitle

// Row names that stand for listings outside the dated rows.
inline const QString kUndatedRow = QStringLiteral("Undated");
inline const QString kNoDateAddedRow = QStringLiteral("No date added");
inline const QString kUnreadableDateAddedRow = QStringLiteral("Unreadable date added");

// "1990s"; "-10s" for the decade before the year 0.
QString DecadeName(qint64 decade);
// "2003-04".
QString MonthName(int year, int month);
// A share as a label: "42.9%".
QString PercentText(double percent);
// The part of `total` that `count` is, as a label; "0.0%" when there is no total.
QString ShareText(int count, int total);

// Every table: the year table ends with the undated concerts, the month table with the
// listings without a readable date added; the decade table has the columns decade, need
// lossless, considered and share. Each other table is name and count.
QVector<StatisticsTable> StatisticsTables(const CatalogStatistics& stats);

// The table as CSV: its headings, then its rows.
void WriteTableCsv(const StatisticsTable& table, CsvWriter& csv);
