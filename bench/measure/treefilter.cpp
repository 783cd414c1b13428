#include <QLineEdit>
#include <cstdio>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"

namespace {

// Typing into the filter box above the tree: from the text in the box (Enter pressed, which
// updates at once instead of after the pause that coalesces typing) to the narrowed tree.
// The way back to the whole tree is not timed.
// With `afterRefresh`, the tree is built again before each (untimed): the listings' nodes
// then wait to be made, and the first word typed makes them.
double TimeTreeFilter(BenchContext& context, const QString& text, bool afterRefresh = false) {
    BenchWindow& window = context.openWindow();
    auto* box = window.main().findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    if (!box) {
        context.addQuestions(1);
        return 0;
    }
    const auto type = [box](const QString& typed) {
        box->setText(typed);
        emit box->returnPressed();
    };
    const double median = Measure(
        context.repeat,
        [&] {
            type(QString());
            if (afterRefresh) {
                window.trigger(QStringLiteral("mnuEditRefresh"));
                Settle();
            }
        },
        [&] { type(text); });
    std::fprintf(stderr, "  \"%s\" shows %d listings\n", qPrintable(text), window.shownCount());
    type(QString());
    Settle();
    return median;
}

}  // namespace

// A word that about one listing in fifteen holds (one of the generator's venues).
double MeasureTreeFilterWord(BenchContext& context) {
    return TimeTreeFilter(context, QStringLiteral("winterland"));
}

// One letter, which nearly every listing holds.
double MeasureTreeFilterLetter(BenchContext& context) {
    return TimeTreeFilter(context, QStringLiteral("a"));
}

// The word again, the first typed after the tree was built.
double MeasureTreeFilterFirstWord(BenchContext& context) {
    return TimeTreeFilter(context, QStringLiteral("winterland"), true);
}
