#include "app/frmMain.h"

void frmMain::mnuListType_Click(int) {}
void frmMain::mnuOptionsSetupTypes_Click() {}
void frmMain::mnuWebSourcesSetup_Click() {}
