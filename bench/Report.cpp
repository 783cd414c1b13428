/*
 * Turns the figures of all passes into a Markdown table with a verdict for each row, printed to
 * standard output. takeMeans() has to run first: it averages the passes into values, and at()
 * looks these up by row name and size index for everything but the list of floors, which reads the
 * passes themselves. A goal can be missed by its ratio to another row or by its growth from one
 * size to the next. PrintReport() returns true only when no printed row missed and no question was
 * counted.
 */
#include "Report.h"

#include <QLocale>
#include <QStringList>
#include <QThread>
#include <cstdio>

namespace {

constexpr int kGrowthFrom = 100000;  // from here on growth is held against the floor's
// When the reference grows 10 times, a row may grow 11 times.
constexpr double kGrowthSlack = 1.1;

// A fixed locale, so that 100000 reads "100,000" whatever the machine is set to.
QString Size(int listings) {
    return QLocale(QLocale::English).toString(listings);
}

QString Number(double value) {
    return QString::number(value, 'f', 2);
}

// How a goal names the row it is held against.
QString AgainstText(const QString& row) {
    if (row == kParseFloor)
        return QStringLiteral("parse");
    if (row == kWriteFloor)
        return QStringLiteral("write");
    if (row == kMemoryFloor)
        return QStringLiteral("bare document");
    // Drops the remark in brackets: "save (clean and write)" becomes "save". Without a bracket
    // indexOf gives -1, and left(-1) returns the whole name.
    return row.left(row.indexOf(QLatin1String(" (")));
}

QString GoalText(const Measurement& row) {
    const Goal& goal = row.goal;
    // Ratio 0 means no limit on the figure. Growth may still be judged, so a row can show "-" as
    // its goal and yet have a verdict.
    if (goal.ratio <= 0)
        return row.name.startsWith(QLatin1String("floor")) ? QStringLiteral("(the floor)")
                                                           : QStringLiteral("-");
    if (goal.against.isEmpty())
        return QStringLiteral("< %1 ms").arg(goal.ratio);
    // Gives, for example, "<= 1.5x parse from 100,000"; the last part is left out when every size
    // is judged.
    QString text = QStringLiteral("<= %1x %2").arg(goal.ratio).arg(AgainstText(goal.against));
    if (goal.judgedFrom > 0)
        text += QStringLiteral(" from %1").arg(Size(goal.judgedFrom));
    return text;
}

// The sizes at which a goal is judged (the goals are set for large catalogs).
std::vector<int> JudgedSizes(const Measurement& row, const Results& results) {
    // Holds indexes into results.sizes, not the sizes: with 10,000, 100,000 and 1,000,000 and a
    // goal judged from 100,000 it is 1 and 2. Sizes without a figure are left out, so
    // PrintReport() can read the figure at each index without a check.
    std::vector<int> judged;
    for (int s = 0; s < results.sizes.size(); ++s)
        if (results.at(row.name, s) && results.sizes[s] >= row.goal.judgedFrom)
            judged.push_back(s);
    return judged;
}

// A row's growth from size s to s+1 and the most it may grow; nothing when either is missing.
struct Growth {
    double figure = 0;
    // 0 means that there is nothing to hold the growth against, and it is then shown but not
    // judged.
    double floor = 0;  // the reference's growth (the listings' below 100,000)
    bool judged() const { return floor > 0; }
    bool met() const { return figure <= kGrowthSlack * floor; }
};

std::optional<Growth> GrowthOf(const Measurement& row, const Results& results, int s) {
    const auto from = results.at(row.name, s), to = results.at(row.name, s + 1);
    // A figure of 0 at the smaller size cannot be divided by, so it counts as missing.
    if (!from || !to || *from <= 0)
        return std::nullopt;
    Growth growth{*to / *from, 0};
    if (row.goal.growthAgainst.isEmpty())
        return growth;
    // The smaller size decides: from 10,000 to 100,000 the listings grow 10 times and a row may
    // grow 11 times, while from 100,000 to 1,000,000 the reference row sets the measure.
    if (results.sizes[s] < kGrowthFrom) {
        // Without the cast this would divide whole numbers, and 25,000 by 10,000 would give 2
        // instead of 2.5.
        growth.floor = double(results.sizes[s + 1]) / results.sizes[s];
    } else {
        const auto floorFrom = results.at(row.goal.growthAgainst, s);
        const auto floorTo = results.at(row.goal.growthAgainst, s + 1);
        // When the reference row lacks a figure at either size, floor stays 0 and the growth is
        // not judged.
        if (floorFrom && floorTo && *floorFrom > 0)
            growth.floor = *floorTo / *floorFrom;
    }
    return growth;
}

// Each floor's figure in every pass, so that the table shows how far the machine drifted
// during the run.
void PrintFloorPasses(const Results& results) {
    QStringList floors;
    for (const auto& [name, passes] : results.passes) {
        if (!name.startsWith(QLatin1String("floor")))
            continue;
        QStringList sizes;
        for (int s = 0; s < int(passes.size()); ++s) {
            QStringList figures;
            // The passes side by side rather than their mean, such as "41.20 and 43.05 at
            // 100,000".
            for (const double figure : passes[size_t(s)])
                figures << Number(figure);
            if (!figures.isEmpty())
                sizes << figures.join(QStringLiteral(" and ")) + QStringLiteral(" at ") +
                             Size(results.sizes[s]);
        }
        floors << name + QStringLiteral(": ") + sizes.join(QStringLiteral(", "));
    }
    if (!floors.isEmpty())
        std::printf("The floors in each pass: %s.\n",
                    qPrintable(floors.join(QStringLiteral("; "))));
}

}  // namespace

void Results::takeMeans() {
    // Starts afresh, so a second call after more passes does not keep old means.
    values.clear();
    for (const auto& [name, bySize] : passes) {
        auto& means = values[name];
        means.resize(sizes.size());
        for (size_t s = 0; s < bySize.size(); ++s) {
            // A row that stops at a smaller size has no timings here; skipping it also avoids a
            // division by zero.
            if (bySize[s].empty())
                continue;
            double sum = 0;
            for (const double figure : bySize[s])
                sum += figure;
            means[s] = sum / double(bySize[s].size());
        }
    }
}

std::optional<double> Results::at(const QString& row, int sizeIndex) const {
    const auto found = values.find(row);
    // An unknown row and a size beyond its figures give the same answer, so callers need only one
    // check.
    if (found == values.end() || sizeIndex >= int(found->second.size()))
        return std::nullopt;
    return found->second[sizeIndex];
}

bool PrintReport(const std::vector<Measurement>& table, const Results& results, int questions) {
    const int sizes = results.sizes.size();
    QStringList heading{QStringLiteral("figure")}, rule{QStringLiteral("---")};
    for (int size : results.sizes)
        heading << Size(size), rule << QStringLiteral("---:");
    heading << QStringLiteral("goal") << QStringLiteral("verdict");
    rule << QStringLiteral("---") << QStringLiteral("---");
    // One growth column for each pair of neighbouring sizes, so three sizes give two. These come
    // after goal and verdict, and the cells of each row below have to keep that order.
    for (int s = 0; s + 1 < sizes; ++s)
        heading << QStringLiteral("growth %1 to %2 (most allowed)")
                       .arg(Size(results.sizes[s]), Size(results.sizes[s + 1])),
            rule << QStringLiteral("---:");
    std::printf("| %s |\n|%s|\n", qPrintable(heading.join(QStringLiteral(" | "))),
                qPrintable(rule.join(QLatin1Char('|'))));

    bool allMet = true;
    QStringList missedRows;
    for (const Measurement& row : table) {
        // A row with no figures at all is left out of the table and cannot count as missed.
        if (!results.values.count(row.name))
            continue;
        const Goal& goal = row.goal;
        QStringList cells{row.name};
        for (int s = 0; s < sizes; ++s) {
            const auto value = results.at(row.name, s);
            // The quotient in brackets is shown only for a goal with a ratio to another row; a
            // plain limit in milliseconds has nothing to divide by.
            const auto against = goal.against.isEmpty() || goal.ratio <= 0
                                     ? std::nullopt
                                     : results.at(goal.against, s);
            if (!value)
                cells << QStringLiteral("-");
            else if (against && *against > 0)
                cells << QStringLiteral("%1 (%2x)").arg(Number(*value), Number(*value / *against));
            else
                cells << Number(*value);
        }
        QStringList missed;
        const std::vector<int> judgedSizes = JudgedSizes(row, results);
        if (goal.ratio > 0) {
            for (int s : judgedSizes) {
                const double value = *results.at(row.name, s);
                // A goal without a row is compared with 1, so its ratio is the limit itself: 150 *
                // 1 is 150 ms.
                const auto against =
                    goal.against.isEmpty() ? std::optional<double>(1) : results.at(goal.against, s);
                // A reference that is missing or 0 counts as a miss, so a goal that could not be
                // checked does not pass unnoticed.
                if (!against || *against <= 0 || value > goal.ratio * *against)
                    missed << QStringLiteral("at %1").arg(Size(results.sizes[s]));
            }
        }
        QStringList growthCells;
        for (int s = 0; s + 1 < sizes; ++s) {
            const auto growth = GrowthOf(row, results, s);
            if (!growth) {
                growthCells << QStringLiteral("-");
                continue;
            }
            QString cell = QString::number(growth->figure, 'f', 2) + QLatin1Char('x');
            // Growth is judged between all neighbouring sizes that have a reference, also below
            // the goal's judgedFrom.
            if (growth->judged()) {
                cell += QStringLiteral(" (%1x)").arg(
                    QString::number(kGrowthSlack * growth->floor, 'f', 2));
                if (!growth->met())
                    missed << QStringLiteral("growth %1 to %2")
                                  .arg(Size(results.sizes[s]), Size(results.sizes[s + 1]));
            }
            growthCells << cell;
        }
        QString verdict = QStringLiteral("-");
        // A run with small catalogs only says so here instead of claiming that the ratio was met.
        if (goal.ratio > 0 && judgedSizes.empty())
            verdict = QStringLiteral("not judged below %1").arg(Size(goal.judgedFrom));
        else if (goal.ratio > 0 || !goal.growthAgainst.isEmpty())
            verdict = missed.isEmpty()
                          ? QStringLiteral("met")
                          : QStringLiteral("**missed** ") + missed.join(QStringLiteral(", "));
        // The list holds misses of both kinds, ratio and growth, and one of either is enough to
        // fail the whole report.
        if (!missed.isEmpty()) {
            allMet = false;
            missedRows << row.name;
        }
        cells << GoalText(row) << verdict << growthCells;
        std::printf("| %s |\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
    std::printf(
        "\nIn milliseconds (memory in MiB) on %d cores: each figure is the median of its "
        "timings in a pass, averaged over the passes (each pass measures every size, every "
        "other pass from the largest size down); in brackets the figure divided by the row its "
        "goal names at the same size. Growth from 100,000 listings on may be at most 1.1 times "
        "the floor's over the same sizes, below 100,000 at most 1.1 times the listings' (in "
        "brackets: the most allowed).\n",
        QThread::idealThreadCount());
    PrintFloorPasses(results);
    if (!missedRows.isEmpty())
        std::printf("Missed: %s.\n", qPrintable(missedRows.join(QStringLiteral("; "))));
    if (questions)
        std::printf("%d questions were asked or steps failed: the figures are not to be trusted.\n",
                    questions);
    // Questions fail the run even when all goals are met, since a window that stopped to ask was
    // not timed doing the work.
    return allMet && questions == 0;
}
