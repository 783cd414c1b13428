/*
 * Turns the counted statistics into tables of text cells, which are ready for display or for CSV.
 * StatisticsTables builds them in a fixed order with the small label functions and with Named,
 * which makes the tables that are no more than names and counts. The numbers are taken as they
 * are: sorting and cutting to the top entries happened during counting. WriteTableCsv passes one
 * finished table to a CSV writer row by row.
 */
#include "stats/StatisticsTables.h"

#include "csv/CsvWriter.h"

namespace {

StatisticsTable Named(const QString& title, const QString& heading,
                      const QVector<NamedCount>& counts) {
    StatisticsTable table{title, {heading, QStringLiteral("Listings")}, {}};
    // The rows keep the order of `counts`.
    for (const NamedCount& c : counts)
        table.rows.append({c.name, QString::number(c.count)});
    return table;
}

}  // namespace

QString DecadeName(qint64 decade) {
    return QString::number(decade) + QLatin1Char('s');
}

QString MonthName(int year, int month) {
    // Pads with zeros to four and two digits, so the year 987 gives "0987-04" and the names of
    // positive years up to 9999 sort by date.
    return QStringLiteral("%1-%2")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

QString PercentText(double percent) {
    return QString::number(percent, 'f', 1) + QLatin1Char('%');
}

QString ShareText(int count, int total) {
    // The factor 100.0 comes first so that the division is not done in integers: 3 of 7 gives
    // 42.857, shown as "42.9%".
    return PercentText(total > 0 ? 100.0 * count / total : 0);
}

// The position of a table in the result is its identity for the statistics window, which indexes
// the list with its own enum and names. A table added or moved here has to be added or moved there
// too.
QVector<StatisticsTable> StatisticsTables(const CatalogStatistics& stats) {
    QVector<StatisticsTable> tables;

    StatisticsTable years{
        StatisticsTitle::Years, {QStringLiteral("Year"), QStringLiteral("Concerts")}, {}};
    for (const YearCount& y : stats.concertsPerYear)
        years.rows.append({QString::number(y.year), QString::number(y.count)});
    // Appended even when the number is 0, so the table has at least this row.
    years.rows.append({kUndatedRow, QString::number(stats.undatedConcerts)});
    tables.append(years);

    tables.append(Named(StatisticsTitle::Types, QStringLiteral("Type"), stats.types));

    StatisticsTable classes{
        StatisticsTitle::FormatClasses, {QStringLiteral("Class"), QStringLiteral("Listings")}, {}};
    // Goes through the enum by number, which needs its values to run from 0 without gaps up to the
    // count.
    for (int c = 0; c < kFormatClassCount; ++c)
        classes.rows.append(
            {FormatClassName(FormatClass(c)), QString::number(stats.formatClasses[size_t(c)])});
    tables.append(classes);

    tables.append(Named(StatisticsTitle::Formats, QStringLiteral("Format"), stats.formats));

    StatisticsTable months{
        StatisticsTitle::AddedPerMonth, {QStringLiteral("Month"), QStringLiteral("Listings")}, {}};
    for (const MonthCount& m : stats.addedPerMonth)
        months.rows.append({MonthName(m.year, m.month), QString::number(m.count)});
    months.rows.append({kNoDateAddedRow, QString::number(stats.withoutDateAdded)});
    months.rows.append({kUnreadableDateAddedRow, QString::number(stats.unreadableDateAdded)});
    tables.append(months);

    tables.append(Named(StatisticsTitle::Venues, QStringLiteral("Venue"), stats.venues));
    tables.append(Named(StatisticsTitle::Seeders, QStringLiteral("Seeder"), stats.seeders));
    tables.append(Named(StatisticsTitle::Sources, QStringLiteral("Source"), stats.sources));

    StatisticsTable decades{StatisticsTitle::Decades,
                            {QStringLiteral("Decade"), QStringLiteral("Need lossless"),
                             QStringLiteral("Considered"), QStringLiteral("Share")},
                            {}};
    for (const DecadeShare& d : stats.decades)
        decades.rows.append({DecadeName(d.decade), QString::number(d.needLossless),
                             QString::number(d.considered), PercentText(d.percent())});
    tables.append(decades);
    return tables;
}

void WriteTableCsv(const StatisticsTable& table, CsvWriter& csv) {
    csv.addRow(table.headings);
    for (const QStringList& row : table.rows)
        csv.addRow(row);
}
