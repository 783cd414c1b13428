// The floors: what pugixml itself takes for the catalog file, measured at each size in each
// pass in a process that holds pugixml and nothing else (tapeshelf_bench_bare, built beside
// the benchmark), started anew for each floor. Timed inside the benchmark, a floor of a later
// pass would parse into memory that the windows before left to the C library, and be faster
// for it.
#include <QProcess>
#include <QStringList>

#include "Bench.h"

namespace {
// What the floor's process printed; a failed process is counted and measures nothing.
double RunBare(BenchContext& context, const QStringList& arguments) {
    QProcess child;
    child.start(BuildFolder() + QStringLiteral("/tapeshelf_bench_bare"), arguments);
    const bool finished = child.waitForFinished(600000);
    bool read = false;
    const double value = child.readAllStandardOutput().trimmed().toDouble(&read);
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !read) {
        context.addQuestions(1);
        return 0;
    }
    return value;
}
}  // namespace

// pugixml's default parse of the file from disk, a fresh document each time.
double MeasureParseFloor(BenchContext& context) {
    return RunBare(context, {QStringLiteral("--parse"), QString::number(context.repeat),
                             context.folder.catalog()});
}

// pugixml's write of the document into memory, with its default indentation.
double MeasureWriteFloor(BenchContext& context) {
    return RunBare(context, {QStringLiteral("--write"), QString::number(context.repeat),
                             context.folder.catalog()});
}

// The peak memory of a process that loads the catalog with pugixml and holds nothing else: no
// Qt, no program.
double MeasureMemoryFloor(BenchContext& context) {
    return RunBare(context, {context.folder.catalog()}) / 1024.0;
}
