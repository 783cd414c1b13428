#include "app/frmMain.h"

#include <QAction>

#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"

namespace {
const char* const kModule = "frm";
const QString kSettings = QStringLiteral("Settings");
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

void frmMain::mnuEditShowYearTotals_Click() {}

void frmMain::mnuOptionsOpenMRUOnStartup_Click() {
    SettingsFile_->WriteBool(kSettings, QStringLiteral("OpenMRUOnStartup"),
                             mnuOptionsOpenMRUOnStartup->isChecked());
}
