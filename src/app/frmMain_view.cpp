#include "app/frmMain.h"

void frmMain::mnuViewFilter_Click(int) {}
void frmMain::mnuEditShowWrongDate_Click() {}
void frmMain::mnuEditShowYearTotals_Click() {}
void frmMain::mnuOptionsOpenMRUOnStartup_Click() {}
