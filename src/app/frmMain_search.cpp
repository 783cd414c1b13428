#include "app/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include "tree/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "search/SearchQuery.h"
#include "search/frmSearch.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/modGlobalUi.h"

namespace {

// True when the person closed the search dialog with OK.
bool AskForCriteria(frmMain& window, const QDate& today, WindowDialogs& dialogs) {
    frmSearch dialog(&window, *window.cboType, *window.icbFormat, today, dialogs);
    dialogs.runModal(dialog);
    return !dialog.Cancelled();
}

}  // namespace

// Shows only the listings that meet the search dialog's criteria, until the tree is next
// rebuilt. Unlike LoadShows it adds no year totals.
void frmMain::mnuEditSearch_Click() {
    Guarded(services_.dialogs, "frm", "mnuEditSearch_Click", [&] {
        if (!AskForCriteria(*this, services_.clock.today(), services_.dialogs))
            return;
        const QString query = SearchQuery(LastSearchCriteria());
        if (query.isEmpty()) {
            // Only blanks, or a date box without a number above 0: nothing to look for.
            services_.dialogs.message(QStringLiteral("Please enter something to search for."),
                                      QStringLiteral("Search"), MsgButtons::OK,
                                      MsgIcon::Information);
            return;
        }
        // Compiled before the tree is touched: a query the document cannot run leaves the
        // tree as it was.
        const CatalogSearch search(LastSearchCriteria());
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SetRedraw(trv, false);
            // Also on a failure: the tree draws again and the pointer is back to normal.
            const auto restore = qScopeGuard([this] {
                SetRedraw(trv, true);
                QApplication::restoreOverrideCursor();
            });
            ClearTree();
            ShownCount = 0;
            ShowHideInfoFrame(false);
            LoadShowList(search.run(Document()));
            if (trv->topLevelNodeCount() > 0) {
                TreeNode* first = trv->topLevelNode(0);
                {
                    const QSignalBlocker quiet(trv);
                    trv->setCurrentNode(first);
                }
                trv_NodeClick(first);
            }
            UpdateCaption();
        }
        if (trv->topLevelNodeCount() == 0) {
            services_.dialogs.message(QStringLiteral("No matches were found."),
                                      QStringLiteral("No matches"), MsgButtons::OK,
                                      MsgIcon::Information);
            LoadShows();
        }
    });
}
