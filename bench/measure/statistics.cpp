#include <cstdio>

#include "Bench.h"
#include "BenchWindow.h"
#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "stats/CatalogStatistics.h"

// The statistics of the whole catalog: its listings collected and counted, each format's
// class taken from the format registry as the window takes it.
double MeasureStatistics(BenchContext& context) {
    CatalogDocument document;
    if (!document.load(context.folder.catalog())) {
        context.addQuestions(1);
        return 0;
    }
    SilentDialogs dialogs;
    FormatRegistry formats(dialogs);
    formats.LoadFormats(context.folder.path());
    const LosslessFlagLookup flag = [&formats](const QString& name) {
        return formats.GetLosslessFlag(name);
    };
    int counted = 0;
    const double median = Measure(context.repeat, nullptr, [&] {
        counted = CountStatistics(document.listings(), flag).listings;
    });
    context.addQuestions(dialogs.questions);
    if (counted != context.listings)
        context.addQuestions(1);
    return median;
}
