#include "Bench.h"
#include "BenchWindow.h"

// Opening in a window that has just started, as from the recent files: until the tree and
// its caption are shown.
double MeasureOpen(BenchContext& context) {
    std::unique_ptr<BenchWindow> window;
    const double median = Measure(
        context.repeat,
        [&] {
            if (window)
                context.addQuestions(window->dialogs.questions);
            window.reset();
            window = context.newWindow();
        },
        [&] { window->open(context.folder.catalog()); });
    context.addQuestions(window->dialogs.questions);
    return median;
}
