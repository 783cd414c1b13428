#include "app/frmMain.h"

#include <QAction>
#include "tree/CatalogTree.h"

#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"

namespace {
const char* const kModule = "frm";
const QString kSettings = QStringLiteral("Settings");
// What AddYearCount puts between a group's name and its counts.
const QString kTotalsSeparator = QStringLiteral("       ");
}  // namespace

int frmMain::FilterIndex() const {
    for (int i = 0; i < mnuViewFilter.size(); ++i)
        if (mnuViewFilter[i]->isChecked())
            return i;
    return 0;
}

// Choosing the ticked entry again would untick it in the menu; exactly one stays ticked.
void frmMain::mnuViewFilter_Click(int index) {
    Guarded(services_.dialogs, kModule, "mnuViewFilter_Click", [&] {
        for (int i = 0; i < mnuViewFilter.size(); ++i)
            mnuViewFilter[i]->setChecked(i == index);
        LoadShows();
    });
}

// The three tick entries below: the menu has already inverted the tick when they run.

void frmMain::mnuEditShowWrongDate_Click() {
    SettingsFile_->WriteBool(kSettings, QStringLiteral("WrongDate"),
                             mnuEditShowWrongDate->isChecked());
    LoadShows();
}

// Only the group nodes' texts change; the tree is not rebuilt.
void frmMain::mnuEditShowYearTotals_Click() {
    Guarded(services_.dialogs, kModule, "mnuEditShowYearTotals_Click", [&] {
        const bool on = mnuEditShowYearTotals->isChecked();
        SettingsFile_->WriteBool(kSettings, QStringLiteral("YearTotals"), on);
        for (int i = 0; i < trv->topLevelNodeCount(); ++i) {
            TreeNode* group = trv->topLevelNode(i);
            if (on) {
                AddYearCount(group);
                continue;
            }
            const QString text = group->text();
            const int cut = text.indexOf(kTotalsSeparator);
            if (cut >= 0)
                SetNodeText(group, text.left(cut));
        }
    });
}

void frmMain::mnuOptionsOpenMRUOnStartup_Click() {
    SettingsFile_->WriteBool(kSettings, QStringLiteral("OpenMRUOnStartup"),
                             mnuOptionsOpenMRUOnStartup->isChecked());
}
