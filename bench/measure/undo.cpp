#include <QLineEdit>

#include "Bench.h"
#include "BenchWindow.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "lists/SetupList.h"
#include "session/CatalogSession.h"
#include "session/CatalogSteps.h"
#include "tree/CatalogTree.h"

namespace {

// A listing in the middle of the catalog, selected and shown in the panel.
QLineEdit* ShowListing(BenchContext& context, BenchWindow& window) {
    TreeNode* node = window.findNode(QStringLiteral("s%1").arg(context.listings / 2));
    if (!node)
        return nullptr;
    window.tree().setCurrentNode(node);
    Settle();
    return window.main().findChild<QLineEdit*>(QStringLiteral("txtVenue"));
}

}  // namespace

// Edit > Undo of a venue typed in the panel: the value back in the catalog, the listing's
// node back in place with its text, the panel showing the listing again.
double MeasureUndoOneListing(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    QLineEdit* venue = ShowListing(context, window);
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

// Edit > Undo of a type removed in the list setup: the type back, and the tree built again
// as the removal built it.
double MeasureUndoRemovedType(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    CatalogSession& session = window.main().session();
    SetupList types(session.document(), QStringLiteral("Type"));
    const double median = Measure(
        context.repeat,
        [&] {
            const QStringList before = types.Entries();
            if (before.isEmpty())
                return;
            types.Remove(before.last());
            session.pushUndoStep(new ListEntriesStep(session.history(), QStringLiteral("Type"),
                                                     before, types.Entries(),
                                                     QStringLiteral("Types change")));
            window.trigger(QStringLiteral("mnuEditRefresh"));
        },
        [&] { window.trigger(QStringLiteral("mnuEditUndo")); });
    session.history().clear();
    return median;
}
