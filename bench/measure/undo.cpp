#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUndoStack>
#include <optional>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

namespace {

// Options > Setup Types as the user removes a type: the catalog's last type chosen in the
// list, Delete confirmed, the window closed; the types menu and the tree are built again.
// False when no type was removed.
bool RemoveLastType(BenchWindow& window) {
    bool removed = false;
    window.dialogs.answer = [](const QString& text) -> std::optional<MsgAnswer> {
        if (text.startsWith(QLatin1String("Are you sure you want to remove")))
            return MsgAnswer::Yes;
        return std::nullopt;
    };
    window.dialogs.modal = [&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lst"));
        auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("cmdDelete"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        if (!list || !remove || !ok || list->count() == 0)
            return int(QDialog::Rejected);
        const int before = list->count();
        list->setCurrentRow(before - 1);
        remove->click();
        removed = list->count() == before - 1;
        ok->click();
        return dialog.result();
    };
    window.trigger(QStringLiteral("mnuOptionsSetupTypes"));
    window.dialogs.modal = nullptr;
    window.dialogs.answer = nullptr;
    return removed;
}

}  // namespace

// Edit > Undo of a venue typed in the panel: the value back in the catalog, the listing's
// node back in place with its text, the panel showing the listing again.
double MeasureUndoOneListing(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    // A listing in the middle of the catalog.
    QLineEdit* venue = window.showListing(QStringLiteral("s%1").arg(context.listings / 2));
    if (!venue) {
        context.addQuestions(1);
        return -1;
    }
    const double median = Measure(
        context.repeat,
        [&] {
            venue->setFocus();
            venue->end(false);
            venue->insert(QStringLiteral(" (late show)"));  // as typed: one step
        },
        [&] { window.trigger(QStringLiteral("mnuEditUndo")); });
    window.main().session().history().clear();
    return median;
}

// The removal of a type as the user makes it (see RemoveLastType), undone between the runs:
// what the undo below is held against.
double MeasureRemoveType(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    QUndoStack& steps = window.main().session().history().stack();
    int failed = 0;
    const double median = Measure(
        context.repeat,
        [&] {
            if (steps.canUndo())
                steps.undo();
        },
        [&] { failed += !RemoveLastType(window); });
    if (steps.canUndo())
        steps.undo();
    Settle();
    window.main().session().history().clear();
    context.addQuestions(failed);
    return median;
}

// Edit > Undo of that removal: the type back in the catalog and its menu, and the tree built
// again as the removal built it.
double MeasureUndoRemovedType(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    int failed = 0;
    const double median = Measure(
        context.repeat, [&] { failed += !RemoveLastType(window); },
        [&] { window.trigger(QStringLiteral("mnuEditUndo")); });
    window.main().session().history().clear();
    context.addQuestions(failed);
    return median;
}
