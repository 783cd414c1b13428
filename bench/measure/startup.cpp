#include <QFile>
#include <cstdio>
#include <memory>

#include "Bench.h"
#include "StartupProbe.h"

namespace {
// One X server for the whole run, started at the first need.
StartupProbe& Probe() {
    static StartupProbe probe;
    return probe;
}
}  // namespace

// The program as the user starts it with a catalog on the command line: from the process's
// start until its window's title names the count of listings shown. The program runs from a
// copy in the catalog's folder, which holds its formats.ini and help file (a portable copy:
// no settings of the user are read or written).
double MeasureStartup(BenchContext& context) {
    if (!Probe().ready()) {
        std::fprintf(stderr, "Xvfb could not be started: no start-up figure\n");
        context.addQuestions(1);
        return 0;
    }
    const QString program = context.folder.path() + QStringLiteral("/tapeshelf");
    if (!QFile::exists(program) &&
        !QFile::copy(BuildFolder() + QStringLiteral("/tapeshelf"), program)) {
        std::fprintf(stderr, "the program is not built beside the benchmark\n");
        context.addQuestions(1);
        return 0;
    }
    std::vector<double> times;
    for (int i = 0; i < context.repeat; ++i) {
        const double time =
            Probe().timeToTitle({program.toStdString(), context.folder.catalog().toStdString()},
                                "(Showing ", " Items)", 120000);
        if (time < 0) {
            std::fprintf(stderr, "the program's title never named the count\n");
            context.addQuestions(1);
            return 0;
        }
        times.push_back(time);
    }
    return Median(times);
}
