#include "app/frmMain.h"

#include <QAction>

#include "formats/FormatRegistry.h"
#include "support/clsINI.h"
#include "tree/TreeBuilder.h"

namespace {
const QString kSettings = QStringLiteral("Settings");
}  // namespace

ViewFilter frmMain::TickedFilter() const {
    for (int i = 0; i < mnuViewFilter.size(); ++i)
        if (mnuViewFilter[i]->isChecked())
            return ViewFilter(i);
    return ViewFilter::All;
}

// Choosing the ticked entry again would untick it in the menu; exactly one stays ticked.
void frmMain::mnuViewFilter_Click(int index) {
    guarded("mnuViewFilter_Click", [&] {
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
    guarded("mnuEditShowYearTotals_Click", [&] {
        const bool on = mnuEditShowYearTotals->isChecked();
        SettingsFile_->WriteBool(kSettings, QStringLiteral("YearTotals"), on);
        builder_->showYearTotals(on);
    });
}

void frmMain::mnuOptionsOpenMRUOnStartup_Click() {
    SettingsFile_->WriteBool(kSettings, QStringLiteral("OpenMRUOnStartup"),
                             mnuOptionsOpenMRUOnStartup->isChecked());
}
