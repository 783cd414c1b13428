// The benchmark: how fast and how lean the program is on catalogs of many sizes, each figure
// beside the floor that pugixml itself sets on the same file.
//
//   tapeshelf_bench                      the whole table (what `make bench` runs)
//   tapeshelf_bench --sizes 100000,1000000 --only open --repeat 3 --passes 1
//                                        some figures at some sizes, e.g. under a profiler
#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "Bench.h"
#include "Report.h"
#include "catalog/DocumentMemory.h"
#include "support/modGlobalUi.h"

int PrintPeakMemoryOfOpening(const QString& catalog);

namespace {

struct Options {
    QVector<int> sizes{10000, 100000, 1000000};
    QStringList only;  // measure only the figures whose names contain one of these
    int repeat = 0;
    int passes = 2;  // times each size is measured
};

Options ReadOptions(const QStringList& args) {
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            options.sizes.clear();
            for (const QString& size : args[i + 1].split(QLatin1Char(',')))
                options.sizes << size.toInt();
        } else if (args[i] == QLatin1String("--only")) {
            options.only = args[i + 1].split(QLatin1Char(','));
        } else if (args[i] == QLatin1String("--repeat")) {
            options.repeat = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--passes")) {
            options.passes = std::max(1, args[i + 1].toInt());
        }
    }
    return options;
}

// The rows to measure: those asked for, the rows their goals and growth are held against, and
// the floors.
std::set<QString> RowsToMeasure(const std::vector<Measurement>& table, const Options& options) {
    std::set<QString> rows;
    for (const Measurement& row : table) {
        bool wanted = options.only.isEmpty() || row.name.startsWith(QLatin1String("floor"));
        for (const QString& part : options.only)
            wanted = wanted || row.name.contains(part, Qt::CaseInsensitive);
        if (wanted)
            rows.insert(row.name);
    }
    // The table lists a row before the rows held against it: one pass from the end suffices.
    for (auto row = table.rbegin(); row != table.rend(); ++row)
        if (rows.count(row->name))
            rows.insert({row->goal.against, row->goal.growthAgainst});
    rows.erase(QString());
    return rows;
}

int RepeatAt(int listings, const Options& options) {
    if (options.repeat > 0)
        return options.repeat;
    return listings >= 1000000 ? 3 : listings >= 100000 ? 5 : 9;
}

// The order in which the sizes are measured: every size once in each pass, every other pass
// from the largest down (10,000, 100,000, 1,000,000, then 1,000,000, 100,000, 10,000). This
// kind of machine (shared, virtual) drifts in speed by a third within minutes; measured in
// this order, a drift through the run weighs alike on every size, on a figure and on its
// floor, and on the growth from one size to the next.
std::vector<int> SizeOrder(int sizes, int passes) {
    std::vector<int> order;
    for (int pass = 0; pass < passes; ++pass)
        for (int i = 0; i < sizes; ++i)
            order.push_back(pass % 2 ? sizes - 1 - i : i);
    return order;
}

// Each pass of a size starts with nothing left for the disk to write: the catalog restored
// just before (489 MB at a million listings) and the files of the pass before would otherwise
// still be going to the disk while this pass's rows run, and Save waits for its own file to
// get there.
void WaitForTheDisk() {
#ifdef Q_OS_UNIX
    ::sync();
#endif
}

double Run(const Measurement& row, BenchContext& context) {
    std::fprintf(stderr, "  %s", qPrintable(row.name));
    const double figure = row.run(context);
    std::fprintf(stderr, ": %.2f\n", figure);
    return figure;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DocumentMemory::install();  // as the program does
    QApplication app(argc, argv);
    DrawWithOneHelperThread();  // as the program does
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--peak-memory-of-opening"))
        return PrintPeakMemoryOfOpening(args[2]);
    const Options options = ReadOptions(args);
    const std::vector<Measurement>& table = Measurements();
    const std::set<QString> rows = RowsToMeasure(table, options);

    Results results;
    results.sizes = options.sizes;
    int questions = 0;
    std::vector<std::unique_ptr<BenchFolder>> folders(size_t(options.sizes.size()));
    for (const int s : SizeOrder(options.sizes.size(), options.passes)) {
        const int listings = options.sizes[s];
        std::fprintf(stderr, "%d listings...\n", listings);
        auto& folder = folders[size_t(s)];
        if (folder)
            folder->restore();
        else
            folder = std::make_unique<BenchFolder>(listings);
        WaitForTheDisk();
        // A window of its own for each pass, made anew as in the first.
        BenchContext context(listings, RepeatAt(listings, options), *folder);
        for (const Measurement& row : table) {
            if (!rows.count(row.name) || (row.largestSize > 0 && listings > row.largestSize))
                continue;
            auto& passes = results.passes[row.name];
            passes.resize(options.sizes.size());
            passes[s].push_back(Run(row, context));
        }
        questions += context.questions();
    }
    results.takeMeans();
    PrintReport(table, results, questions);
    return questions ? 1 : 0;
}
